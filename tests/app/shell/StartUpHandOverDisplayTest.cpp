// The program started twice by the same user: the later start hands its
// project to the running one and ends, also when the running one had been
// killed and left its socket behind, or something else lies where its
// socket usually goes.

#include "support/BareXServer.h"
#include "support/PathState.h"
#include "support/ProgramProcess.h"
#include "support/XWindowWatch.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>

namespace
{
constexpr int startTimeoutMs = 30000;

/** A loopback port that nothing answers while this object lives: the
    program's service address, so that it never reaches a real service. */
class UnusedPort
{
public:
    UnusedPort()
    {
        handle = ::socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
        socklen_t size = sizeof (address);

        if (::bind (handle, reinterpret_cast<sockaddr*> (&address), size) == 0
            && ::getsockname (handle, reinterpret_cast<sockaddr*> (&address), &size) == 0)
            port = ntohs (address.sin_port);
    }

    ~UnusedPort()   { ::close (handle); }

    std::string url() const   { return "http://127.0.0.1:" + std::to_string (port) + "/"; }

private:
    int handle = -1;
    int port = 0;
};

juce::File folderNamed (const char* name)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (name);
    folder.createDirectory();
    return folder;
}

juce::File socketFile()
{
    return juce::File (juce::String::fromUTF8 (std::getenv ("XDG_RUNTIME_DIR"))).getChildFile ("Velmora.socket");
}

struct StartUpHandOverDisplay : public ::testing::Test
{
    void SetUp() override
    {
        if (! prepareBareXServer() || ! watch.isWatching())
            GTEST_SKIP() << "no display";
    }

    /** Starts the program without a project and waits for its window. */
    std::unique_ptr<ProgramProcess> startFirst()
    {
        auto program = std::make_unique<ProgramProcess> (std::vector<std::string> {}, folderNamed ("first-place"), environment);
        EXPECT_TRUE (watch.waitForWindowOf (program->getProcessId(), startTimeoutMs)) << program->getOutput();
        EXPECT_TRUE (socketFile().exists());
        return program;
    }

    /** Starts the program again with a relative project path from another
        working folder; checks that it ends at once with status 0 and shows
        nothing, and that the running program receives the absolute path. */
    void startAgainWith (const std::string& argument, const juce::File& expectedProject, ProgramProcess& running)
    {
        const auto folder = folderNamed ("second-place");
        ProgramProcess second ({ argument }, folder, environment);

        EXPECT_EQ (second.waitForExit (startTimeoutMs), std::optional<int> (0)) << second.getOutput();
        // Only the running program may have shown a window meanwhile; a
        // window already gone again, its owner unknown, counts against.
        for (const auto owner : watch.takeShownWindows())
            EXPECT_EQ (owner, running.getProcessId()) << "a window the running program did not show";

        EXPECT_TRUE (running.waitForOutput ("started again with the project " + expectedProject.getFullPathName(), startTimeoutMs))
            << running.getOutput();
        EXPECT_TRUE (running.isRunning());
    }

    XWindowWatch watch;
    UnusedPort port;
    ProgramProcess::Environment environment { { "VELMORA_SERVICE_URL", port.url() } };
};
} // namespace

TEST_F (StartUpHandOverDisplay, ALaterStartHandsItsProjectToTheRunningProgramAndEnds)
{
    const auto first = startFirst();
    ASSERT_TRUE (first->isRunning()) << first->getOutput();

    // The argument holds a space: the framework quotes it when it joins the
    // command line, and the path is read relative to the later start's folder.
    startAgainWith ("songs/beach day.zelq", folderNamed ("second-place").getChildFile ("songs/beach day.zelq"), *first);
}

TEST_F (StartUpHandOverDisplay, AfterTheRunningProgramWasKilledTheNextStartTakesOver)
{
    auto killed = startFirst();
    killed->kill();
    ASSERT_TRUE (socketFile().exists()) << "a killed program leaves its socket";

    const auto next = startFirst();
    ASSERT_TRUE (next->isRunning()) << next->getOutput();

    startAgainWith ("../songs/OLD.XZQ", folderNamed ("songs").getChildFile ("OLD.XZQ"), *next);
}

TEST_F (StartUpHandOverDisplay, AFolderAtTheSocketsPlaceStaysAndTheStartsStillMeet)
{
    // What the user keeps where the socket usually goes: the program
    // listens beside it and removes nothing.
    ASSERT_TRUE (socketFile().createDirectory().wasOk());
    ASSERT_TRUE (socketFile().getChildFile ("notes.txt").replaceWithText ("kept"));
    const auto before = describePath (socketFile());

    const auto first = startFirst();
    ASSERT_TRUE (first->isRunning()) << first->getOutput();
    EXPECT_EQ (describePath (socketFile()), before);

    startAgainWith ("beach day.zelq", folderNamed ("second-place").getChildFile ("beach day.zelq"), *first);
    EXPECT_EQ (describePath (socketFile()), before);
}
