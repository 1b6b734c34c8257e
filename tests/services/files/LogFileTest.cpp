/*
 * Checks where the application's folders are made, how the run log is opened and written, and how
 * a crash report gets from a dying run to the service. Opening a log first sends the previous
 * text, if there is a server and the text is long enough, and then replaces it with the banner. A
 * crash report goes into the same file, so the next run's opening sends it. The tests compare
 * exact bytes on disk and read the upload back from a local service, and several need a process in
 * which the shared log has not been opened yet.
 */
#include "services/files/LogFile.h"

#include "services/files/AppFolders.h"
#include "services/web/Server.h"
#include "support/LocalService.h"

#include "platform/files/UserFolders.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <thread>

namespace
{
// With its line end this is 20 characters, below the length at which a previous log is sent, so a
// run that logged nothing causes no upload.
const std::string bannerLine = "VELMORA - Log File\r\n";

// Reads raw bytes so that CR LF stays visible; a missing file gives an empty string.
std::string contentOf (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return bytes.toString().toStdString();
}

void writeBytes (const juce::File& file, const std::string& bytes)
{
    file.getParentDirectory().createDirectory();
    file.replaceWithData (bytes.data(), bytes.size());
}

/** The log texts that reached the service as crash logs. */
std::vector<std::string> crashLogsSent (const LocalService& service)
{
    std::vector<std::string> texts;

    for (const auto& request : service.getRequests ("api/private/push_crashlog"))
    {
        // The 9 skips "log_text=" itself, leaving the start of the value.
        const auto start = request.body.find ("log_text=") + 9;
        // When the field is the last one this is npos, and the oversized length makes substr run
        // to the end of the body.
        const auto end = request.body.find ('&', start);
        texts.push_back (juce::URL::removeEscapeChars (request.body.substr (start, end - start)).toStdString());
    }

    return texts;
}

std::string repeated (const std::string& text, int count)
{
    std::string result;

    for (int i = 0; i < count; ++i)
        result += text;

    return result;
}

// Has the signature sigaction asks for, so the report is written from inside a signal handler as
// in a real crash.
extern "C" void reportCrash (int)
{
    LogFile::writeCrashReport();
}
} // namespace

TEST (AppFolders, AssetsFolderLivesInTheDataFolderAndPathsAreKept)
{
    const auto data = platform::dataFolder();
    // The check below that asking for the assets makes this folder means something only if it does
    // not exist yet.
    ASSERT_FALSE (data.exists());

    auto& folders = AppFolders::getInstance();
    EXPECT_EQ (&folders, &AppFolders::getInstance());

    const auto assets = folders.getAssetsFolder();
    EXPECT_EQ (assets, data.getChildFile ("Assets").getFullPathName().toStdString());
    EXPECT_TRUE (data.isDirectory()) << "asking for the assets makes the application folder too";
    EXPECT_TRUE (data.getChildFile ("Assets").isDirectory());
    EXPECT_EQ (folders.getAppDataFolder(), data.getFullPathName().toStdString());
    EXPECT_EQ (folders.getAppDataDirectory(), data);

    // Worked out once per run: a folder deleted later is not made again.
    data.deleteRecursively();
    EXPECT_EQ (folders.getAssetsFolder(), assets);
    EXPECT_FALSE (data.exists());

    EXPECT_TRUE (ensureFolderExists (data.getChildFile ("a/b")));
    EXPECT_TRUE (data.getChildFile ("a/b").isDirectory());
    // An existing folder counts as success too, so callers need not check first.
    EXPECT_TRUE (ensureFolderExists (data.getChildFile ("a/b")));
}

TEST (LogFile, PreviousLogIsSentOnlyWhenLongerThan32Characters)
{
    LocalService service;

    struct Case
    {
        const char* name;
        std::optional<std::string> previous;
        bool withServer;
        bool sent;
    };

    // 26 letters and 3 digits. With CR LF and "x" that makes 32 characters, which is not sent;
    // "xy" makes 33, which is.
    const std::string twentyNine = "abcdefghijklmnopqrstuvwxyz012";
    // The limit counts characters, not bytes: 32 two-byte letters fill 64 bytes and still stay
    // unsent.
    const std::vector<Case> cases {
        { "no file", std::nullopt, true, false },
        { "32 characters", twentyNine + "\r\nx", true, false },
        { "33 characters", twentyNine + "\r\nxy", true, true },
        { "32 two-byte characters", repeated ("\xc3\xa9", 32), true, false },
        { "33 two-byte characters", repeated ("\xc3\xa9", 33), true, true },
        { "banner only", bannerLine, true, false },
        { "banner and a backtrace", bannerLine + "0: ./velmora(+0x1234) [0x5555]\r\n\r\n", true, true },
        { "long, but no server", std::string (100, 'z'), false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        service.reset();

        // Each case gets a file of its own, such as "32-characters.txt", so no text is carried
        // from one case to the next.
        const auto file = platform::dataFolder().getChildFile ("Logs").getChildFile (juce::String (c.name).replaceCharacter (' ', '-') + ".txt");

        if (c.previous)
            writeBytes (file, *c.previous);

        {
            Server server (service.getBaseUrl());
            // With the token still empty, the cases that send show that the upload does not wait
            // for one.
            ASSERT_EQ (server.getToken(), "");
            LogFile log (c.withServer ? &server : nullptr, file);
            EXPECT_EQ (log.getFile(), file);
        }

        // The server and the log are already destroyed here, so neither can send anything after
        // the count.
        const auto sent = crashLogsSent (service);
        ASSERT_EQ (sent.size(), c.sent ? 1u : 0u);

        if (c.sent)
        {
            EXPECT_EQ (sent[0], *c.previous);
        }

        EXPECT_EQ (contentOf (file), bannerLine) << "the previous text is replaced by the banner";
    }
}

TEST (LogFile, FlushWritesCrLfLineEnds)
{
    const auto file = platform::dataFolder().getChildFile ("Logs/Log.txt");
    LogFile log (nullptr, file);

    log.write ("first\nsecond");
    log.write ("windows\r\nline");
    log.write ("lone\rcarriage");
    log.write (juce::String::fromUTF8 ("caf\xc3\xa9"));
    log.flush();
    log.flush(); // the buffer was emptied: nothing more

    // Each write ends in CR LF. A bare LF inside the text is turned into CR LF, an existing CR LF
    // is not doubled, and a lone CR is left as it is.
    EXPECT_EQ (contentOf (file), bannerLine + "first\r\nsecond\r\n" + "windows\r\nline\r\n" + "lone\rcarriage\r\n" + "caf\xc3\xa9\r\n");
    // Read as LF, CR LF, CR, CR LF, LF: the first and last gain a CR and the three between stay
    // unchanged.
    EXPECT_EQ (LogFile::withCrLf ("\n\r\n\r\r\n\n"), "\r\n\r\n\r\r\n\r\n");
}

TEST (LogFile, TheRunLogIsCreatedOnceWhenTwoThreadsAskAtOnce)
{
    LocalService service;
    writeBytes (LogFile::defaultLogFile(), "a previous run's log, long enough to send\r\n");

    {
        Server server (service.getBaseUrl());
        // Each thread fills its own slot and both are joined before the slots are read, so the
        // test itself adds no race.
        LogFile* seen[2] {};
        std::thread first ([&] { seen[0] = &LogFile::getInstance (&server); });
        std::thread second ([&] { seen[1] = &LogFile::getInstance (&server); });
        first.join();
        second.join();

        EXPECT_EQ (seen[0], seen[1]);
        // Once the log exists the server argument has no effect, and even a null one returns the
        // same instance.
        EXPECT_EQ (seen[0], &LogFile::getInstance (nullptr));
        EXPECT_EQ (seen[0]->getFile(), platform::dataFolder().getChildFile ("Logs/Log.txt"));
    }

    EXPECT_EQ (crashLogsSent (service).size(), 1u);
}

TEST (LogFile, CrashBeforeSignInReplacesTheLogUnsentAndTheNextRunSendsIt)
{
    const auto file = LogFile::defaultLogFile();
    writeBytes (file, "the previous run's log, which nobody will see\r\n");

    LogFile::prepareCrashReport();

    // SIGUSR1 stands in for a crash because its handler can return, which lets the test go on and
    // read the report.
    struct sigaction action {};
    action.sa_handler = reportCrash;
    ::sigemptyset (&action.sa_mask);
    struct sigaction previous {};
    ASSERT_EQ (::sigaction (SIGUSR1, &action, &previous), 0);
    ::raise (SIGUSR1);
    ::sigaction (SIGUSR1, &previous, nullptr);

    const auto text = contentOf (file);
    // Searching backwards from position 0 can match only at the start, so this is a "starts with"
    // test.
    ASSERT_EQ (text.rfind (bannerLine, 0), 0u) << text;
    EXPECT_EQ (text.find ("previous run"), std::string::npos);
    EXPECT_EQ (text.substr (bannerLine.size(), 3), "0: ");
    ASSERT_GE (text.size(), 4u);
    EXPECT_EQ (text.substr (text.size() - 4), "\r\n\r\n");

    juce::StringArray lines;
    lines.addTokens (juce::String (text), "\n", {});

    // The text ends in LF, so the last token is empty and is left out of the check.
    for (int i = 0; i < lines.size() - 1; ++i)
        EXPECT_TRUE (lines[i].endsWith ("\r")) << "line " << i << " ends in CR LF";

    // The next run signs in and sends banner and backtrace together.
    LocalService service;
    {
        Server server (service.getBaseUrl());
        LogFile next (&server, file);
    }

    const auto sent = crashLogsSent (service);
    ASSERT_EQ (sent.size(), 1u);
    EXPECT_EQ (sent[0], text);
}

TEST (LogFile, CrashAfterSignInAppendsToTheOpenedLog)
{
    const auto file = LogFile::defaultLogFile();
    writeBytes (file, "old\r\n");

    // Prepared before the run's log is opened: the opening replaces the file,
    // and the report must still reach the new one.
    LogFile::prepareCrashReport();
    // This has to be the first request for the shared log in the process, as a later one would
    // return the open log without replacing the old file. The null server keeps the old text from
    // being sent.
    auto& log = LogFile::getInstance (nullptr);
    log.write ("signed in");
    log.flush();

    LogFile::writeCrashReport();

    const auto text = contentOf (file);
    EXPECT_EQ (text.rfind (bannerLine + "signed in\r\n0: ", 0), 0u) << text;
    EXPECT_EQ (text.substr (text.size() - 4), "\r\n\r\n");
}
