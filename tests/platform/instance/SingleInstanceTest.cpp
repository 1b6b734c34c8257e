/*
 * Checks that of several starts sharing a folder and an application id one becomes the primary,
 * and that the others can hand it a message over a Unix socket. The usual path is to attach an
 * Inbox to an instance, call tryBecomePrimary(), send from a second instance, then pump the
 * message loop until the Inbox holds the message. Raw-socket helpers go round the sending side to
 * feed broken or stalled frames: a four-byte big-endian length, then that many bytes of UTF-8,
 * answered with the single byte 1 when taken. Other tests put stale sockets, foreign files or
 * unsuitable folders in the way and check that what is not the instance's own stays untouched.
 */
#include "platform/instance/SingleInstance.h"
#include "platform/files/UserFolders.h"

#include "support/AssetTestSupport.h"
#include "support/PathState.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using platform::SingleInstance;

namespace
{
/** A fresh 0700 folder under the test's temporary folder. */
juce::File makePrivateFolder (const juce::String& name)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (name);
    // The umask applies to a newly created folder, so the mode is set explicitly afterwards; an
    // instance refuses a folder that is 0755.
    folder.createDirectory();
    ::chmod (folder.getFullPathName().toRawUTF8(), 0700);
    return folder;
}

/** Every message an instance receives, with whether it came on the message
    thread. */
struct Inbox
{
    void attach (SingleInstance& instance)
    {
        // The callback holds a pointer to this Inbox, so the Inbox must stay at its address for as
        // long as messages can still be delivered.
        instance.onMessage = [this] (const juce::String& message)
        {
            messages.add (message);
            // Once one message has arrived on another thread the flag stays false, so a later good
            // delivery cannot hide it.
            allOnMessageThread = allOnMessageThread && juce::MessageManager::getInstance()->isThisTheMessageThread();
        };
    }

    bool waitFor (int count) const
    {
        // Ends at count messages or more, so a surplus message passes here. Tests that care
        // compare the whole array or its size afterwards.
        return pumpUntil ([this, count] { return messages.size() >= count; }, 60000);
    }

    juce::StringArray messages;
    bool allOnMessageThread = true;
};

/** A client socket connected to the socket file, for writing raw bytes. */
int connectRaw (const juce::File& socketFile)
{
    const auto handle = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    // The address starts zeroed and one byte fewer than its size is copied, so the path stays
    // terminated. A longer path would be cut and name another place, so callers pass only paths
    // that fit.
    std::strncpy (address.sun_path, socketFile.getFullPathName().toRawUTF8(), sizeof (address.sun_path) - 1);

    if (::connect (handle, reinterpret_cast<const sockaddr*> (&address), sizeof (address)) != 0)
    {
        ::close (handle);
        // Callers also use -1 as a finding: it is how a test confirms that nobody listens on a
        // socket file.
        return -1;
    }

    return handle;
}

// The length prefix of a frame, highest byte first: header (10) gives the bytes 00 00 00 0a. The
// braces build the string from four separate characters, so zero bytes are kept instead of ending
// it.
std::string header (std::uint32_t size)
{
    return { static_cast<char> (size >> 24), static_cast<char> ((size >> 16) & 0xff),
             static_cast<char> ((size >> 8) & 0xff), static_cast<char> (size & 0xff) };
}

/** Sends raw bytes, ends the sending side and returns what came back before
    the instance closed the connection. */
std::string exchangeRaw (const juce::File& socketFile, const std::string& bytes)
{
    const auto handle = connectRaw (socketFile);

    // A text of its own keeps a failed connection apart from the empty answer that means a refused
    // message.
    if (handle < 0)
        return "not connected";

    // The instance may close the connection while bytes are still on their way, for instance after
    // reading too large a length. MSG_NOSIGNAL turns the SIGPIPE that would end the test process
    // into an error, which is ignored because callers judge the answer.
    [[maybe_unused]] const auto sent = ::send (handle, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    ::shutdown (handle, SHUT_WR);

    // Only the sending side is closed by now. The receiver can thus see that a short message has
    // ended, while an answer can still come back.
    std::string answer;
    char c = 0;

    // Reads byte by byte until recv returns 0 for a closed connection or -1 for an error such as a
    // reset; either one ends the answer.
    while (::recv (handle, &c, 1, 0) == 1)
        answer += c;

    ::close (handle);
    return answer;
}

struct SingleInstanceTest : public ::testing::Test
{
    juce::File folder = makePrivateFolder ("instances");
};
} // namespace

//==============================================================================
TEST_F (SingleInstanceTest, ALaterStartHandsItsMessageToThePrimaryOnTheMessageThread)
{
    SingleInstance first ("Velmora", folder);
    Inbox inbox;
    // Attached before the election, since messages can arrive as soon as the instance is primary.
    inbox.attach (first);
    ASSERT_TRUE (first.tryBecomePrimary());
    EXPECT_TRUE (first.tryBecomePrimary()) << "asking again changes nothing";
    EXPECT_TRUE (first.getSocketFile().exists());

    SingleInstance second ("Velmora", folder);
    // Both objects live in one process, so the election has to tell instances apart, not just
    // processes.
    EXPECT_FALSE (second.tryBecomePrimary());
    // Losing the election is not a failure: isUsable() separates it from a refused folder, where
    // tryBecomePrimary() returns false as well.
    EXPECT_TRUE (second.isUsable());
    EXPECT_FALSE (second.isPrimary());

    // The two non-ASCII characters take two and three bytes, so the text has three more bytes than
    // characters. A length counted in characters would cut the message short.
    const juce::String path = juce::CharPointer_UTF8 ("/home/ana/Canci\xc3\xb3n del mar/playa \xe2\x99\xab.zelq");
    // Both sends succeed before this thread pumps its message loop, so the answer to a sender does
    // not wait for onMessage to run.
    EXPECT_TRUE (second.sendToPrimary (path, 5000));
    EXPECT_TRUE (second.sendToPrimary ({}, 5000)) << "a start without a project still reaches the primary";

    ASSERT_TRUE (inbox.waitFor (2));
    // Comparing whole arrays also checks the order and that the empty message was delivered as a
    // message of its own.
    EXPECT_EQ (inbox.messages, juce::StringArray (path, juce::String()));
    EXPECT_TRUE (inbox.allOnMessageThread);

    // Another application id is another single instance.
    SingleInstance other ("Other", folder);
    EXPECT_TRUE (other.tryBecomePrimary());
}

TEST_F (SingleInstanceTest, WithoutAPrimaryNothingIsSentAndTheSenderDoesNotWait)
{
    const SingleInstance alone ("Velmora", folder);
    // One start time serves both checks below. Unsigned subtraction keeps the difference right
    // even if the counter wraps in between.
    const auto start = juce::Time::getMillisecondCounter();

    EXPECT_FALSE (alone.sendToPrimary ("/songs/a.zelq", 20000));
    EXPECT_LT (juce::Time::getMillisecondCounter() - start, 10000u) << "it must not wait out its time-out";

    {
        SingleInstance ended ("Velmora", folder);
        // The scope ends this primary again, so the second send finds what a finished instance
        // leaves behind instead of an empty folder.
        ASSERT_TRUE (ended.tryBecomePrimary());
    }

    EXPECT_FALSE (alone.sendToPrimary ("/songs/a.zelq", 20000)) << "the lock file stays, but nobody holds it";
    // The clock was not restarted, so both sends together must stay below half of a single 20000
    // ms time-out.
    EXPECT_LT (juce::Time::getMillisecondCounter() - start, 10000u);
}

TEST_F (SingleInstanceTest, ASocketLeftByACrashedInstanceIsTakenOver)
{
    // What a killed instance leaves: a socket file nobody listens on (the
    // kernel dropped its lock).
    const auto stale = folder.getChildFile ("Velmora.socket");
    {
        const auto handle = ::socket (AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        std::strncpy (address.sun_path, stale.getFullPathName().toRawUTF8(), sizeof (address.sun_path) - 1);
        // bind creates the socket file and fails if the name is already taken, so the folder must
        // not hold a Velmora.socket at this point.
        ASSERT_EQ (::bind (handle, reinterpret_cast<const sockaddr*> (&address), sizeof (address)), 0);
        ::close (handle);
    }
    ASSERT_TRUE (stale.exists());
    // Proves the setup: the file exists, yet connecting to it is refused, so the socket really is
    // stale.
    ASSERT_EQ (connectRaw (stale), -1);

    SingleInstance next ("Velmora", folder);
    Inbox inbox;
    inbox.attach (next);
    ASSERT_TRUE (next.tryBecomePrimary());
    // Getting the same name back shows that the stale file was replaced, not avoided by moving to
    // another name.
    EXPECT_EQ (next.getSocketFile(), stale) << "this user's socket that nobody listened on was replaced";

    const SingleInstance later ("Velmora", folder);
    EXPECT_TRUE (later.sendToPrimary ("/songs/b.zelq", 5000));
    ASSERT_TRUE (inbox.waitFor (1));
    EXPECT_EQ (inbox.messages[0], "/songs/b.zelq");
}

TEST_F (SingleInstanceTest, BadMessagesAreDroppedAndTheListenerGoesOn)
{
    SingleInstance primary ("Velmora", folder);
    Inbox inbox;
    inbox.attach (primary);
    ASSERT_TRUE (primary.tryBecomePrimary());

    const auto limit = SingleInstance::maximumMessageBytes;
    const struct
    {
        const char* what;
        // A std::string can carry zero bytes, but a bare literal would be cut at the first one.
        // Rows with a NUL in their text therefore give the length: std::string ("ab\0cd", 5) keeps
        // all five bytes.
        std::string bytes;
    } badMessages[] = {
        { "longer than the limit", header (limit + 1) + std::string (limit + 1, 'a') },
        { "a length near 4 GiB", header (0xffffffffu) + "abc" },
        { "not UTF-8", header (4) + "\xff\xfe\xfd\xfc" },
        { "a cut UTF-8 sequence", header (3) + "ab\xc3" },
        { "a NUL inside", header (5) + std::string ("ab\0cd", 5) },
        { "shorter than its length", header (10) + "abc" },
        { "a cut header", std::string ("\0\0", 2) },
        { "nothing at all", "" },
    };

    for (const auto& bad : badMessages)
    {
        SCOPED_TRACE (bad.what);
        // An empty answer also proves that the connection was made, since exchangeRaw returns a
        // text when it was not. One primary serves the whole loop, so each row after the first
        // shows that the listener outlived the one before.
        EXPECT_EQ (exchangeRaw (primary.getSocketFile(), bad.bytes), "") << "no answer: the message was not taken";
    }

    // The limit itself is allowed; one byte more is refused before sending.
    const SingleInstance sender ("Velmora", folder);
    // The letter b is one byte in UTF-8, so here the number of characters equals the number of
    // bytes the limit counts.
    EXPECT_FALSE (sender.sendToPrimary (juce::String::repeatedString ("b", static_cast<int> (limit) + 1), 5000));
    EXPECT_TRUE (sender.sendToPrimary (juce::String::repeatedString ("b", static_cast<int> (limit)), 5000));
    // The smallest complete exchange: the bytes 00 00 00 02 and then "ok" are answered with a
    // single byte of value 1.
    EXPECT_EQ (exchangeRaw (primary.getSocketFile(), header (2) + "ok"), "\x01");

    ASSERT_TRUE (inbox.waitFor (2));
    // waitFor returns at the second message, so this extra pumping gives a wrongly accepted one
    // the chance to show up before the size is checked.
    pumpMessages (50);
    ASSERT_EQ (inbox.messages.size(), 2);
    EXPECT_EQ (inbox.messages[0].length(), static_cast<int> (limit));
    EXPECT_EQ (inbox.messages[1], "ok");
}

TEST_F (SingleInstanceTest, ASenderThatStallsIsDroppedAfterItsTimeOut)
{
    SingleInstance primary ("Velmora", folder);
    Inbox inbox;
    inbox.attach (primary);
    ASSERT_TRUE (primary.tryBecomePrimary());

    const auto stalled = connectRaw (primary.getSocketFile());
    ASSERT_GE (stalled, 0);
    // Promises eight bytes but sends three, and the connection stays open. The receiver sees
    // neither the rest nor an end, so only its own time-out can finish this connection.
    const auto half = header (8) + "abc";
    [[maybe_unused]] const auto sent = ::send (stalled, half.data(), half.size(), MSG_NOSIGNAL);

    const SingleInstance sender ("Velmora", folder);
    // The sender may wait 4000 ms longer than one connection's time-out, so it succeeds even if
    // the stalled connection has to be dropped first. StalledSendersNeverDelayAHandOver asks for
    // more.
    EXPECT_TRUE (sender.sendToPrimary ("/songs/c.zelq", SingleInstance::connectionTimeoutMs + 4000));
    ASSERT_TRUE (inbox.waitFor (1));
    EXPECT_EQ (inbox.messages, juce::StringArray ("/songs/c.zelq"));
    ::close (stalled);
}

TEST_F (SingleInstanceTest, DestructionStopsTheListenerAndRemovesOnlyItsOwnSocket)
{
    // A connected, silent client does not hold the destructor up.
    auto primary = std::make_unique<SingleInstance> ("Velmora", folder);
    ASSERT_TRUE (primary->tryBecomePrimary());
    const auto socketFile = primary->getSocketFile();
    const auto silent = connectRaw (socketFile);
    ASSERT_GE (silent, 0);
    // The client's end is closed only after this, so the destructor has to finish while the
    // connection is still open.
    primary.reset();
    ::close (silent);
    EXPECT_FALSE (socketFile.exists());

    // A message taken but not yet delivered is dropped with its receiver.
    auto receiver = std::make_unique<SingleInstance> ("Velmora", folder);
    // The counter is shared with the callback, so it can still be read after the receiver and its
    // onMessage are gone.
    auto delivered = std::make_shared<int> (0);
    receiver->onMessage = [delivered] (const juce::String&) { ++*delivered; };
    ASSERT_TRUE (receiver->tryBecomePrimary());
    // True means that the listener took the message. This thread has not pumped since, so the
    // delivery is still pending when the receiver is destroyed.
    ASSERT_TRUE (SingleInstance ("Velmora", folder).sendToPrimary ("/songs/d.zelq", 5000));
    receiver.reset();
    // Runs whatever is still queued: a delivery that outlived its receiver would raise the counter
    // here.
    pumpMessages (100);
    EXPECT_EQ (*delivered, 0);

    // A file that replaced the socket is someone else's: it stays.
    auto replaced = std::make_unique<SingleInstance> ("Velmora", folder);
    ASSERT_TRUE (replaced->tryBecomePrimary());
    ASSERT_EQ (::unlink (socketFile.getFullPathName().toRawUTF8()), 0); // juce::File takes a socket for a folder
    ASSERT_TRUE (socketFile.replaceWithText ("not ours"));
    replaced.reset();
    EXPECT_EQ (socketFile.loadFileAsString(), "not ours");

    SingleInstance after ("Velmora", folder);
    // The foreign text file still occupies the socket's usual name, so this start also has to cope
    // with a taken place.
    EXPECT_TRUE (after.tryBecomePrimary()) << "the lock went with the destroyed instance";
}

TEST_F (SingleInstanceTest, SimultaneousStartsElectExactlyOnePrimary)
{
    constexpr int rounds = 20, starts = 6;

    for (int round = 0; round < rounds; ++round)
    {
        // The instances live until the round ends, so the winner holds its lock through all six
        // attempts. If one were destroyed early, a second could rightly win and the count would
        // mean nothing.
        std::vector<std::unique_ptr<SingleInstance>> instances;

        for (int i = 0; i < starts; ++i)
            instances.push_back (std::make_unique<SingleInstance> ("Velmora", folder));

        std::atomic<int> ready { 0 }, winners { 0 };
        std::vector<std::thread> threads;

        // Each thread keeps a reference to its element of the vector, which must not change until
        // the threads are joined.
        for (auto& instance : instances)
            threads.emplace_back ([&ready, &winners, &instance]
            {
                ++ready;

                // A starting gate: every thread counts itself in and spins until all six are
                // there, so the calls to tryBecomePrimary() overlap as closely as possible.
                while (ready.load() < starts)
                    std::this_thread::yield();

                if (instance->tryBecomePrimary())
                    ++winners;
            });

        for (auto& thread : threads)
            thread.join();

        // Asserted only after the joins, because a failed ASSERT returns from the test and
        // destroying a joinable thread ends the process.
        ASSERT_EQ (winners.load(), 1) << "round " << round;
    }
}

TEST_F (SingleInstanceTest, AFolderOthersCouldReachIsNotUsed)
{
    const auto wide = makePrivateFolder ("wide");
    ::chmod (wide.getFullPathName().toRawUTF8(), 0755);
    const auto link = folder.getSiblingFile ("link");
    // The link leads to the fixture's private 0700 folder, so a refusal below is due to the link
    // itself and not to its target.
    ASSERT_TRUE (folder.createSymbolicLink (link, true));

    for (const auto& unsafe : { wide, link, folder.getSiblingFile ("missing") })
    {
        SCOPED_TRACE (unsafe.getFullPathName());
        SingleInstance instance ("Velmora", unsafe);
        EXPECT_FALSE (instance.tryBecomePrimary());
        EXPECT_FALSE (instance.isUsable());
        EXPECT_FALSE (instance.sendToPrimary ("/songs/a.zelq", 1000));
    }

    // Refusing must come before creating: neither the socket nor the lock may be left in a folder
    // that was turned down.
    EXPECT_FALSE (wide.getChildFile ("Velmora.socket").exists());
    EXPECT_FALSE (wide.getChildFile ("Velmora.lock").exists());
}

TEST_F (SingleInstanceTest, TheRuntimeFolderIsUsedOnlyWhenPrivate)
{
    const auto wide = makePrivateFolder ("wide-runtime");
    ::chmod (wide.getFullPathName().toRawUTF8(), 0755);
    ::unsetenv ("XDG_STATE_HOME"); // the test's home, never the user's

    // The first row names a private folder, which is taken as it is. A 0755 folder, a relative
    // path and an unset variable each lead to stateFolder().
    const struct
    {
        juce::String value; // empty: unset
        juce::File expected;
    } cases[] = {
        { folder.getFullPathName(), folder },
        { wide.getFullPathName(), platform::stateFolder() },
        { "relative/runtime", platform::stateFolder() },
        { {}, platform::stateFolder() },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value);

        if (c.value.isNotEmpty())
            ::setenv ("XDG_RUNTIME_DIR", c.value.toRawUTF8(), 1);
        else
            ::unsetenv ("XDG_RUNTIME_DIR");

        EXPECT_EQ (SingleInstance::defaultFolder(), c.expected);
        EXPECT_TRUE (platform::isPrivateFolder (c.expected));
    }
}

TEST_F (SingleInstanceTest, WithoutARuntimeFolderEveryStartMeetsInTheUsersOwnFolder)
{
    // What another user can do first on a shared machine: take the name the
    // program would use in the shared temporary folder.
    const auto taken = juce::File (juce::String::fromUTF8 (std::getenv ("TMPDIR")))
                           .getChildFile ("velmora-" + juce::String (static_cast<int> (::getuid())));
    ASSERT_TRUE (taken.createDirectory());

    // Root can really give the folder away. Other users cannot, so for them a folder open to
    // everybody stands in for a foreign one.
    if (::getuid() == 0)
        ASSERT_EQ (::chown (taken.getFullPathName().toRawUTF8(), 65534, 65534), 0); // nobody's
    else
        ASSERT_EQ (::chmod (taken.getFullPathName().toRawUTF8(), 0777), 0);

    ::unsetenv ("XDG_RUNTIME_DIR");
    ::unsetenv ("XDG_STATE_HOME"); // the test's home, never the user's

    // The folder does not depend on which start asks (a fresh name per
    // process would let each start become the running instance), and no one
    // else can make it: it lies in the user's home, 0700.
    const auto chosen = SingleInstance::defaultFolder();
    EXPECT_EQ (chosen, platform::stateFolder());
    EXPECT_TRUE (chosen.isAChildOf (platform::homeFolder()));
    EXPECT_TRUE (platform::isPrivateFolder (chosen));

    // Neither instance is given a folder, so both have to arrive at the same default on their own
    // in order to meet.
    SingleInstance first ("Velmora");
    Inbox inbox;
    inbox.attach (first);
    ASSERT_TRUE (first.tryBecomePrimary());

    SingleInstance second ("Velmora");
    EXPECT_FALSE (second.tryBecomePrimary());
    EXPECT_TRUE (second.sendToPrimary ("/songs/f.zelq", 5000));
    ASSERT_TRUE (inbox.waitFor (1));
    EXPECT_EQ (inbox.messages[0], "/songs/f.zelq");
    // The prepared folder must still be empty, which shows that no lock or socket was put there on
    // the way to the chosen one.
    EXPECT_TRUE (taken.findChildFiles (juce::File::findFilesAndDirectories, false).isEmpty());
}

TEST_F (SingleInstanceTest, StalledSendersNeverDelayAHandOver)
{
    SingleInstance primary ("Velmora", folder);
    Inbox inbox;
    inbox.attach (primary);
    ASSERT_TRUE (primary.tryBecomePrimary());

    // More stalled connections than a listen backlog usually holds, each
    // stuck at another point: silent, in the length, in the message.
    const std::string stalls[] = { "", std::string ("\0\0", 2), header (8) + "abc" };
    std::vector<int> stalled;

    for (int i = 0; i < 40; ++i)
    {
        // A blocking connect waits while the listen queue is full, so a listener that finished one
        // connection before accepting the next could hold this loop up.
        const auto handle = connectRaw (primary.getSocketFile());
        ASSERT_GE (handle, 0) << "connection " << i;
        // Cycles through the three stalls: connection 0 is silent, 1 stops inside the length, 2
        // stops inside the message, 3 is silent again.
        const auto& bytes = stalls[static_cast<size_t> (i) % std::size (stalls)];
        [[maybe_unused]] const auto sent = ::send (handle, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        stalled.push_back (handle);
    }

    // A real start hands over within its usual deadline, which is shorter
    // than a single stalled sender's.
    std::atomic<bool> handedOver { false }, done { false };
    // Sending blocks, so it gets a thread of its own while this one keeps pumping messages.
    std::thread later ([&]
    {
        handedOver = SingleInstance ("Velmora", folder).sendToPrimary ("/songs/g.zelq", 5000);
        done = true;
    });

    // EXPECT rather than ASSERT, so that a time-out still reaches the join below; returning with
    // the thread unjoined would end the process.
    EXPECT_TRUE (pumpUntil ([&done] { return done.load(); }, 60000));
    later.join();
    EXPECT_TRUE (handedOver);
    ASSERT_TRUE (inbox.waitFor (1));
    EXPECT_EQ (inbox.messages[0], "/songs/g.zelq");

    // Each stalled sender is dropped at its own deadline, unanswered.
    for (const auto handle : stalled)
    {
        pollfd fd { handle, POLLIN, 0 };
        // poll also reports a closed connection as readable, so it returns 1 once the primary
        // hangs up; 0 would mean that 20 seconds passed without that.
        ASSERT_EQ (::poll (&fd, 1, 20000), 1);
        char c = 0;
        // 0 means closed without a byte. An answer would give 1, and an error -1.
        EXPECT_EQ (::recv (handle, &c, 1, MSG_DONTWAIT), 0) << "a stalled sender got an answer";
        ::close (handle);
    }
}

namespace
{
/** A stream socket bound at file; listening when asked, else what a process
    that ended without removing its socket leaves. */
int bindSocketAt (const juce::File& file, bool listening)
{
    // Non-blocking, so that the accept4 loop at the end of the next test stops when its queue is
    // empty instead of waiting for another connection.
    const auto handle = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::strncpy (address.sun_path, file.getFullPathName().toRawUTF8(), sizeof (address.sun_path) - 1);

    if (::bind (handle, reinterpret_cast<const sockaddr*> (&address), sizeof (address)) != 0
        || (listening && ::listen (handle, 8) != 0))
    {
        ::close (handle);
        return -1;
    }

    if (listening)
        return handle;

    ::close (handle);
    // Here 0 only reports success, since the socket is already closed. Only a result asked for
    // with listening set is a descriptor that the caller must close.
    return 0;
}

bool isSocket (const juce::File& file)
{
    // lstat looks at the entry itself, so a symbolic link that leads to a socket does not count as
    // one.
    struct stat status {};
    return ::lstat (file.getFullPathName().toRawUTF8(), &status) == 0 && S_ISSOCK (status.st_mode);
}
} // namespace

TEST_F (SingleInstanceTest, NothingAtTheLockOrSocketPlaceIsRemovedAndLaterStartsStillMeetThePrimary)
{
    // This file and the stale socket after it lie outside the instances' folders and serve as link
    // targets, to show that nothing is changed through a link.
    const auto target = folder.getSiblingFile ("target.txt");
    ASSERT_TRUE (target.replaceWithText ("a file of the user's"));
    const auto staleElsewhere = folder.getSiblingFile ("elsewhere.socket");
    ASSERT_EQ (bindSocketAt (staleElsewhere, false), 0);
    std::vector<int> listeners; // sockets some other program of this user listens on

    const auto symlinkTo = [] (const juce::String& to, const juce::File& at)
    { return ::symlink (to.toRawUTF8(), at.getFullPathName().toRawUTF8()) == 0; };

    struct Case
    {
        const char* what;
        std::vector<const char*> names; // the places it fills, in the instance's folder
        // Called once for each name with the full path to fill; false means that the obstacle
        // could not be set up and ends the test.
        std::function<bool (const juce::File&)> make;
        bool rootOnly = false;
    };

    const std::vector<Case> cases {
        { "a folder with a file in it", { "Velmora.socket" }, [] (const juce::File& at) { return at.createDirectory().wasOk() && at.getChildFile ("inside").replaceWithText ("kept"); } },
        { "a plain file", { "Velmora.socket" }, [] (const juce::File& at) { return at.replaceWithText ("not a socket"); } },
        { "a named pipe", { "Velmora.socket" }, [] (const juce::File& at) { return ::mkfifo (at.getFullPathName().toRawUTF8(), 0600) == 0; } },
        { "a link to nowhere", { "Velmora.socket" }, [&] (const juce::File& at) { return symlinkTo ("/nonexistent/socket", at); } },
        { "a link to a file", { "Velmora.socket" }, [&] (const juce::File& at) { return symlinkTo (target.getFullPathName(), at); } },
        { "a link to a socket nobody listens on", { "Velmora.socket" }, [&] (const juce::File& at) { return symlinkTo (staleElsewhere.getFullPathName(), at); } },
        { "a socket another program listens on", { "Velmora.socket" }, [&] (const juce::File& at)
          {
              // The descriptor stays open until the test ends, so this place is in live use
              // through both rounds; closing it would turn it into a stale socket.
              listeners.push_back (bindSocketAt (at, true));
              return listeners.back() >= 0;
          } },
        { "another user's socket that nobody listens on", { "Velmora.socket" }, [] (const juce::File& at)
          { return bindSocketAt (at, false) == 0 && ::chown (at.getFullPathName().toRawUTF8(), 65534, 65534) == 0; }, true },
        { "both first places taken", { "Velmora.socket", "Velmora-2.socket" }, [] (const juce::File& at) { return at.replaceWithText ("taken"); } },
        { "a folder at the lock's place", { "Velmora.lock" }, [] (const juce::File& at) { return at.createDirectory().wasOk() && at.getChildFile ("inside").replaceWithText ("kept"); } },
        { "a named pipe at the lock's place", { "Velmora.lock" }, [] (const juce::File& at) { return ::mkfifo (at.getFullPathName().toRawUTF8(), 0600) == 0; } },
        { "a link to a file at the lock's place", { "Velmora.lock" }, [&] (const juce::File& at) { return symlinkTo (target.getFullPathName(), at); } },
        { "another user's file at the lock's place", { "Velmora.lock" }, [] (const juce::File& at)
          { return at.replaceWithText ("theirs") && ::chown (at.getFullPathName().toRawUTF8(), 65534, 65534) == 0; }, true },
    };

    int number = 0;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        if (c.rootOnly && ::geteuid() != 0)
            continue; // only root can give a file to another user

        const auto place = makePrivateFolder ("case-" + juce::String (++number));
        std::vector<std::pair<juce::File, std::string>> leftovers;

        for (const auto* name : c.names)
        {
            ASSERT_TRUE (c.make (place.getChildFile (name)));
            // Recorded before any instance has run in this folder, then compared while a primary
            // runs and again after it has ended.
            leftovers.emplace_back (place.getChildFile (name), describePath (place.getChildFile (name)));
        }

        const auto targetBefore = describePath (target) + describePath (staleElsewhere);

        for (int round = 0; round < 2; ++round) // the second after the first primary ended
        {
            SingleInstance primary ("Velmora", place);
            Inbox inbox;
            inbox.attach (primary);
            ASSERT_TRUE (primary.tryBecomePrimary());
            // The usual name may be taken, so the primary's own getSocketFile() is asked where it
            // listens; the place must be a real socket inside the folder.
            EXPECT_TRUE (isSocket (primary.getSocketFile()));
            EXPECT_TRUE (primary.getSocketFile().isAChildOf (place));

            const auto project = "/songs/round " + juce::String (round) + ".zelq";
            SingleInstance later ("Velmora", place);
            EXPECT_FALSE (later.tryBecomePrimary());
            EXPECT_TRUE (later.isUsable());
            // The sender is told nothing about a changed place, so it has to find by itself where
            // the primary listens.
            EXPECT_TRUE (later.sendToPrimary (project, 5000));
            ASSERT_TRUE (inbox.waitFor (1));
            EXPECT_EQ (inbox.messages, juce::StringArray (project));

            for (const auto& [file, before] : leftovers)
                EXPECT_EQ (describePath (file), before) << file.getFileName() << " while the primary runs";
        }

        for (const auto& [file, before] : leftovers)
            EXPECT_EQ (describePath (file), before) << file.getFileName();

        EXPECT_EQ (describePath (target) + describePath (staleElsewhere), targetBefore);
        // In the case with a foreign listener a connection could still be made at the usual name,
        // and that must not count as a hand-over.
        EXPECT_FALSE (SingleInstance ("Velmora", place).sendToPrimary ("/songs/late.zelq", 5000)) << "no primary is left";
    }

    // The other program's listener was asked nothing: at most a probe that
    // hung up without a byte.
    for (const auto handle : listeners)
    {
        // Empties the queue of waiting connections; accept4 returns -1 when none is left, since
        // the listening socket is non-blocking.
        for (int connection; (connection = ::accept4 (handle, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;)
        {
            char c = 0;
            // 0 means that the other side hung up without sending. A connection still open would
            // give -1 and a sent byte 1, so both fail the check.
            EXPECT_EQ (::recv (connection, &c, 1, MSG_DONTWAIT), 0);
            ::close (connection);
        }

        ::close (handle);
    }
}

TEST_F (SingleInstanceTest, AFolderPathTooLongForASocketAddressStillWorks)
{
    auto deep = folder;

    // Each level is 3 * 17 + 1 = 52 characters and a separator, so four levels add 212 bytes, well
    // over the 108 that sun_path holds on Linux.
    for (int i = 0; i < 4; ++i)
        deep = deep.getChildFile (juce::String::repeatedString ("long-folder-name-", 3) + juce::String (i));

    ASSERT_TRUE (deep.createDirectory());
    ::chmod (deep.getFullPathName().toRawUTF8(), 0700);
    ASSERT_GT (deep.getChildFile ("Velmora.socket").getFullPathName().getNumBytesAsUTF8(), sizeof (sockaddr_un::sun_path));

    SingleInstance primary ("Velmora", deep);
    Inbox inbox;
    inbox.attach (primary);
    ASSERT_TRUE (primary.tryBecomePrimary());
    EXPECT_TRUE (primary.getSocketFile().exists());

    EXPECT_TRUE (SingleInstance ("Velmora", deep).sendToPrimary ("/songs/e.zelq", 5000));
    ASSERT_TRUE (inbox.waitFor (1));
    EXPECT_EQ (inbox.messages[0], "/songs/e.zelq");
}
