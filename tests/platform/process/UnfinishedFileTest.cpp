// A download's part file does not outlive the program ended by a signal from
// outside: each case runs a transfer in a child test process (a signal's
// default action ends the whole process) and ends it as a user would.

#include "platform/process/UnfinishedFile.h"

#include "services/assets/AssetTransfer.h"

#include "support/ChildProcesses.h"
#include "support/LocalService.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <iostream>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace
{
const char* const partMark = "part file: ";

std::atomic<int> earlierHandlerCalls { 0 };

void earlierHandler (int)
{
    ++earlierHandlerCalls;
}

/** How the child's process is set up before the program's handlers go in,
    and what it then does. */
enum class Before
{
    nothing,         ///< the default actions
    frameworkStyle,  ///< a handler of its own for the signal (the framework's for SIGINT)
    ignored          ///< the signal ignored (a start under nohup)
};

/** Child: a transfer that has written part of its file and waits; then the
    signal. Returns only when the signal did not end the process. */
void signalDuringATransfer (int signalNumber, Before before)
{
    if (before == Before::frameworkStyle)
        std::signal (signalNumber, earlierHandler);
    else if (before == Before::ignored)
        std::signal (signalNumber, SIG_IGN);

    platform::UnfinishedFile::installSignalHandlers();

    const auto root = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("served");
    juce::MemoryBlock bytes (100000, true);
    ASSERT_TRUE (root.getChildFile ("files").createDirectory());
    ASSERT_TRUE (root.getChildFile ("files/tone.bin").replaceWithData (bytes.getData(), bytes.getSize()));

    LocalService::Options options;
    options.catalogueFolder = root;
    LocalService service (options);
    service.script ({ { "path", "files/tone.bin" }, { "partial", 1000 }, { "stall", 60 } });

    const auto store = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("store");
    ASSERT_TRUE (store.createDirectory());
    const auto part = store.getChildFile (".tone.bin.part");

    AssetTransfer transfer (60000);
    ASSERT_TRUE (transfer.start (service.getBaseUrl() + "files/tone.bin", store.getChildFile ("tone.bin"), {}, {}));

    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds (30);

    while (part.getSize() < 1000 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for (std::chrono::milliseconds (5));

    ASSERT_EQ (part.getSize(), 1000);
    std::cout << partMark << part.getFullPathName() << std::endl;

    std::raise (signalNumber);

    // Still here: the signal did not end the process.
    EXPECT_EQ (earlierHandlerCalls.load(), before == Before::frameworkStyle ? 1 : 0) << "the earlier handler has the signal too";
    EXPECT_EQ (part.existsAsFile(), before == Before::ignored) << "an ignored signal changes nothing";
    EXPECT_TRUE (transfer.cancel());
    EXPECT_FALSE (part.exists());
}

/** The part file the child reported. */
juce::File reportedPart (const std::string& output)
{
    const auto at = output.find (partMark);

    if (at == std::string::npos)
        return {};

    const auto start = at + std::string (partMark).size();
    return juce::File (juce::String (output.substr (start, output.find ('\n', start) - start)));
}
} // namespace

TEST (UnfinishedFile, ASignalFromOutsideRemovesTheDownloadsPartFile)
{
    const struct
    {
        const char* test;
        int signalNumber;
        bool ends; // the signal ends the child
    } cases[] = {
        { "UnfinishedFile.DISABLED_Terminate", SIGTERM, true },
        { "UnfinishedFile.DISABLED_HangUp", SIGHUP, true },
        { "UnfinishedFile.DISABLED_InterruptWithDefaultAction", SIGINT, true },
        { "UnfinishedFile.DISABLED_InterruptHandledByTheFramework", SIGINT, false },
        { "UnfinishedFile.DISABLED_HangUpIgnored", SIGHUP, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.test);
        const auto result = childprocesses::runTestInChild (c.test);
        ASSERT_TRUE (result.status.has_value()) << result.output;

        const auto part = reportedPart (result.output);
        ASSERT_NE (part, juce::File()) << result.output;
        EXPECT_FALSE (part.exists()) << result.output;

        if (c.ends)
        {
            EXPECT_EQ (*result.status, -c.signalNumber) << "it ends as it always did\n" << result.output;
        }
        else
        {
            EXPECT_EQ (*result.status, 0) << result.output;
            EXPECT_NE (result.output.find ("[  PASSED  ] 1 test"), std::string::npos) << result.output;
        }
    }
}

// The child processes of the test above.
TEST (UnfinishedFile, DISABLED_Terminate)
{
    signalDuringATransfer (SIGTERM, Before::nothing);
}

TEST (UnfinishedFile, DISABLED_HangUp)
{
    signalDuringATransfer (SIGHUP, Before::nothing);
}

TEST (UnfinishedFile, DISABLED_InterruptWithDefaultAction)
{
    signalDuringATransfer (SIGINT, Before::nothing);
}

TEST (UnfinishedFile, DISABLED_InterruptHandledByTheFramework)
{
    signalDuringATransfer (SIGINT, Before::frameworkStyle);
}

TEST (UnfinishedFile, DISABLED_HangUpIgnored)
{
    signalDuringATransfer (SIGHUP, Before::ignored);
}

// A signal that comes while the program is inside a call that must not be
// cut off half-way (the sound server's library opening its shared database)
// waits until the call is over, then ends the program as it always did and
// takes the part files with it.
TEST (UnfinishedFile, ATerminationWaitsWhileItIsHeld)
{
    for (const int signalNumber : { SIGTERM, SIGHUP })
    {
        SCOPED_TRACE (signalNumber);
        const auto result = childprocesses::runTestInChild (signalNumber == SIGTERM ? "UnfinishedFile.DISABLED_TerminateWhileHeld"
                                                                                     : "UnfinishedFile.DISABLED_HangUpWhileHeld");
        ASSERT_TRUE (result.status.has_value()) << result.output;
        EXPECT_EQ (*result.status, -signalNumber) << result.output;
        EXPECT_NE (result.output.find ("still running while held"), std::string::npos) << result.output;
        EXPECT_EQ (result.output.find ("still running after"), std::string::npos) << result.output;

        const auto part = reportedPart (result.output);
        ASSERT_NE (part, juce::File()) << result.output;
        EXPECT_FALSE (part.exists()) << result.output;
    }
}

namespace
{
/** Child: a registered part file, the signal raised twice while held, then
    the hold let go. */
void signalWhileHeld (int signalNumber)
{
    platform::UnfinishedFile::installSignalHandlers();

    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory);
    const auto part = folder.getChildFile (".held.bin.part");
    ASSERT_TRUE (part.replaceWithText ("partial"));
    const auto folderDescriptor = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE (folderDescriptor, 0);
    const platform::UnfinishedFile unfinished (folderDescriptor, ".held.bin.part");
    std::cout << partMark << part.getFullPathName() << std::endl;

    {
        const platform::UnfinishedFile::HeldTermination outer;
        {
            const platform::UnfinishedFile::HeldTermination inner;
            std::raise (signalNumber);
        }

        std::raise (signalNumber);
        std::cout << "still running while held" << std::endl;
        EXPECT_TRUE (part.existsAsFile());
    }

    std::cout << "still running after the hold" << std::endl;
}
} // namespace

TEST (UnfinishedFile, DISABLED_TerminateWhileHeld)
{
    signalWhileHeld (SIGTERM);
}

TEST (UnfinishedFile, DISABLED_HangUpWhileHeld)
{
    signalWhileHeld (SIGHUP);
}
