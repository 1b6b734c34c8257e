#include "app/shell/JUCEVideoPlayerApplication.h"

#include "services/files/LogFile.h"

#include "support/BareXServer.h"
#include "support/LocalService.h"
#include "support/ProgramProcess.h"
#include "support/ShellTestSupport.h"
#include "support/SignInPagePixels.h"
#include "support/XStartWatch.h"
#include "support/XWindowTitles.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <map>
#include <memory>

namespace
{
MainComponent::Options quietOptions (Server& server)
{
    MainComponent::Options options;
    options.server = &server;
    options.openAudioDevice = false;
    return options;
}

struct ApplicationDisplay : public ::testing::Test
{
    void SetUp() override
    {
        if (! prepareBareXServer())
            GTEST_SKIP() << "needs an X display";
    }

    LocalService service;
};

/** Runs one test of this program in a child process (with a sandbox and X
    server of its own, below this test's temporary folder) and returns its
    sandbox's data folder. */
juce::File runChildTest (const juce::String& testName)
{
    const auto temporary = juce::File::getSpecialLocation (juce::File::tempDirectory);
    const auto before = temporary.findChildFiles (juce::File::findDirectories, false, "velmora-test-*");

    juce::ChildProcess child;
    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();

    if (! child.start (juce::StringArray { self, "--gtest_also_run_disabled_tests", "--gtest_filter=" + testName }, 0))
        return {};

    child.waitForProcessToFinish (60000);

    // Killed by the crash handler: the child's sandbox stays behind.
    for (const auto& folder : temporary.findChildFiles (juce::File::findDirectories, false, "velmora-test-*"))
        if (! before.contains (folder))
            return folder.getChildFile ("data");

    return {};
}

/** A crash after start-up, with or without the application's crash hook. */
void crashWithMainComponent (bool installCrashHook)
{
    LocalService service;
    Server server (service.getBaseUrl(), 2000);
    auto options = quietOptions (server);
    options.installCrashHook = installCrashHook;
    MainComponent main (options);
    std::raise (SIGSEGV);
}
} // namespace

TEST_F (ApplicationDisplay, TheWindowIsTitledCentredAndNoSmallerThan800By600)
{
    Server server (service.getBaseUrl(), 2000);
    const auto expectedBackground = juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
    JUCEVideoPlayerApplication::MainWindow window ("Velmora", quietOptions (server));

    EXPECT_EQ (window.getName(), "Velmora - v1.2.24");
    EXPECT_EQ (JUCEVideoPlayerApplication::windowTitle(), "Velmora - v1.2.24");
    EXPECT_TRUE (window.isUsingNativeTitleBar());
    EXPECT_TRUE (window.isResizable());
    EXPECT_TRUE (window.isVisible());
    EXPECT_EQ (window.getBackgroundColour(), expectedBackground);
    EXPECT_EQ (window.getContentComponent(), &window.getMainComponent());

    auto* constrainer = window.getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_EQ (constrainer->getMinimumWidth(), 800);
    EXPECT_EQ (constrainer->getMinimumHeight(), 600);

    window.setBoundsConstrained ({ 0, 0, 300, 200 });
    EXPECT_GE (window.getWidth(), 800);
    EXPECT_GE (window.getHeight(), 600);
}

TEST_F (ApplicationDisplay, TheProgramOpensItsTitledWindowAndAsksTheService)
{
    ProgramProcess program ({}, juce::File::getSpecialLocation (juce::File::tempDirectory),
                            { { "VELMORA_SERVICE_URL", service.getBaseUrl().toStdString() } });
    ASSERT_TRUE (program.wasStarted());

    const auto titled = shelltest::pumpUntil ([] { return topLevelWindowTitles().contains ("Velmora - v1.2.24"); }, 60000);
    EXPECT_TRUE (titled) << topLevelWindowTitles().joinIntoString (", ") << "\n" << program.getOutput();
    EXPECT_EQ (service.waitForRequests ("api/latest_version", 1).size(), 1u) << "the sign-in page asks for the latest version";
    EXPECT_TRUE (program.isRunning());

    // FFmpeg and the hundred-odd libraries it brings load when a video is
    // first read, not before the sign-in window can show.
    const auto mapped = juce::File ("/proc/" + juce::String (program.getProcessId()) + "/maps").loadFileAsString();
    EXPECT_TRUE (mapped.contains ("libc.so")) << "the program's memory map was read";
    for (const auto* library : { "libavformat", "libavcodec", "libavutil", "libswscale", "libswresample" })
        EXPECT_FALSE (mapped.contains (library)) << library << " is loaded at the start";

    program.end();
}

// The program makes one window and draws its sign-in page in it: no window
// is shown and taken away again first.
TEST_F (ApplicationDisplay, TheProgramShowsOneWindowWithItsSignInPageInIt)
{
    XStartWatch watch;
    ASSERT_TRUE (watch.isWatching());
    Server server (service.getBaseUrl(), 2000);
    std::map<std::pair<int, int>, std::unique_ptr<SignInPagePixels>> pages;
    const auto pageFor = [&] (juce::Point<int> size)
    {
        auto& page = pages[{ size.x, size.y }];

        if (page == nullptr)
            page = std::make_unique<SignInPagePixels> (server, size);

        return page.get();
    };

    watch.forgetEarlierEvents();
    const auto started = XStartWatch::Clock::now();
    ProgramProcess program ({}, juce::File::getSpecialLocation (juce::File::tempDirectory),
                            { { "VELMORA_SERVICE_URL", service.getBaseUrl().toStdString() } });
    ASSERT_TRUE (program.wasStarted());

    const auto times = watch.waitForWindow ("the program", started,
                                            [&] (const XStartWatch::Window& window) { return window.process == program.getProcessId(); },
                                            pageFor, 60000);
    juce::String log;

    for (const auto& line : watch.getLog())
        log << line << "\n";

    EXPECT_EQ (times.problem, "") << log;
    EXPECT_TRUE (times.shownMs.has_value()) << log << program.getOutput();
    EXPECT_TRUE (watch.isMapped (times.window));
    program.end();
}

TEST_F (ApplicationDisplay, AWritePastTheUsersFileSizeLimitCannotEndTheProgram)
{
    ProgramProcess program ({}, juce::File::getSpecialLocation (juce::File::tempDirectory),
                            { { "VELMORA_SERVICE_URL", service.getBaseUrl().toStdString() } });
    ASSERT_TRUE (program.wasStarted());
    ASSERT_TRUE (shelltest::pumpUntil ([] { return topLevelWindowTitles().contains ("Velmora - v1.2.24"); }, 60000))
        << program.getOutput();

    // The signals the running program ignores, as the kernel shows them.
    juce::StringArray status;
    juce::File ("/proc/" + juce::String (program.getProcessId()) + "/status").readLines (status);
    juce::int64 ignored = 0;

    for (const auto& line : status)
        if (line.startsWith ("SigIgn:"))
            ignored = line.fromFirstOccurrenceOf (":", false, false).trim().getHexValue64();

    EXPECT_NE (ignored & (juce::int64 (1) << (SIGXFSZ - 1)), 0) << status.joinIntoString ("\n");
    program.end();
}

TEST_F (ApplicationDisplay, TerminationSignalsPassThroughTheProgramsHandlersAndEndItAsBefore)
{
    // What removes a download's part file on these signals is tested with a
    // transfer of its own (UnfinishedFile); here, that the program has the
    // handlers in place and still ends as it did without them.
    for (const int signalNumber : { SIGTERM, SIGINT, SIGHUP })
    {
        SCOPED_TRACE (signalNumber);
        ProgramProcess program ({}, juce::File::getSpecialLocation (juce::File::tempDirectory),
                                { { "VELMORA_SERVICE_URL", service.getBaseUrl().toStdString() } });
        ASSERT_TRUE (program.wasStarted());
        ASSERT_TRUE (shelltest::pumpUntil ([] { return topLevelWindowTitles().contains ("Velmora - v1.2.24"); }, 60000))
            << program.getOutput();

        juce::StringArray status;
        juce::File ("/proc/" + juce::String (program.getProcessId()) + "/status").readLines (status);
        juce::int64 caught = 0;

        for (const auto& line : status)
            if (line.startsWith ("SigCgt:"))
                caught = line.fromFirstOccurrenceOf (":", false, false).trim().getHexValue64();

        EXPECT_NE (caught & (juce::int64 (1) << (signalNumber - 1)), 0) << status.joinIntoString ("\n");

        ASSERT_EQ (::kill (program.getProcessId(), signalNumber), 0);
        const auto ended = program.waitForExit (60000);
        ASSERT_TRUE (ended.has_value()) << "the program did not end";

        // SIGINT quits in order, as the framework has it; the others end the
        // program at once.
        EXPECT_EQ (*ended, signalNumber == SIGINT ? 0 : -signalNumber) << program.getOutput();
    }
}

// The crash tests need no display: the children are plain test processes.
TEST (ApplicationCrash, TheHookWritesTheBacktraceToTheLog)
{
    const auto hooked = runChildTest ("ApplicationCrash.DISABLED_WithTheHook");
    const auto log = hooked.getChildFile ("Velmora/Logs/Log.txt");
    ASSERT_TRUE (log.existsAsFile()) << log.getFullPathName();

    const auto text = log.loadFileAsString();
    EXPECT_TRUE (text.startsWith (LogFile::banner)) << text;
    EXPECT_TRUE (text.contains ("\r\n0: ")) << text;
    EXPECT_TRUE (text.endsWith ("\r\n\r\n"));

    // Without the hook (every main component a test makes), nothing is written.
    const auto plain = runChildTest ("ApplicationCrash.DISABLED_WithoutTheHook");
    ASSERT_TRUE (plain.getParentDirectory().isDirectory());
    EXPECT_FALSE (plain.getChildFile ("Velmora/Logs/Log.txt").exists());
}

TEST (ApplicationCrash, DISABLED_WithTheHook)
{
    crashWithMainComponent (true);
}

TEST (ApplicationCrash, DISABLED_WithoutTheHook)
{
    crashWithMainComponent (false);
}
