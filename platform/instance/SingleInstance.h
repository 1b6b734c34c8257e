#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace platform
{
/**
    One running instance of the application per user, and the hand-over of a
    later start's message (its project path) to that instance.

    The first start takes an advisory lock (flock) on "<id>.lock" and listens
    on a local stream socket "<id>.socket", both in a folder only this user
    can enter: $XDG_RUNTIME_DIR when it is usable (an absolute path to a
    folder of this user, not a link, mode 0700), else the user's own state
    folder (platform::stateFolder(), made 0700 in the home), which no other
    user can make first, unlike a name in a shared temporary folder. The
    kernel drops the lock when its holder ends, however it ends; two starts
    at the same moment cannot both win the lock. The lock file itself stays
    in the folder (removing it would let two starts lock two different
    files).

    Nothing at those paths that is not provably this program's own is ever
    removed or written to. The lock goes to the first of "<id>.lock",
    "<id>-2.lock", ... (up to maximumPlaces) that is missing or a plain file
    of this user; every start looks in the same order, so all meet at the
    same one. The socket goes to the first of "<id>.socket",
    "<id>-2.socket", ... that is missing or a socket of this user that
    nobody answers on (what an instance that ended without cleaning up
    left; it is replaced). A folder, a file, a link of any kind, a named
    pipe, another user's socket or a socket something still listens on is
    passed over and left as it is. The lock's holder writes the name of its
    socket into the lock file, and a later start connects to the socket
    named there.

    A later start finds the lock held, connects and sends one message: a
    4-byte big-endian length and that many bytes of UTF-8, at most
    maximumMessageBytes. The instance answers one byte once it has taken the
    message. A connection from another user (SO_PEERCRED), a length above the
    limit, bytes that are not UTF-8 (or hold a NUL) or a sender that has not
    sent its whole message within connectionTimeoutMs of connecting are
    dropped without an answer; the instance goes on listening. Connections
    are read side by side, so senders that stall (however many) never delay
    another one: each is dropped at its own deadline, and beyond
    maximumConnections open at once the oldest is dropped first.

    Threads: construct, call tryBecomePrimary and destroy on the message
    thread. A listener thread of this object's own accepts and reads the
    connections; each message that passes is posted to the message thread
    (juce::MessageManager::callAsync) and handed to onMessage there, unless
    this object is gone by then. sendToPrimary blocks for at most its
    timeout and may be called on any thread. The destructor stops and joins
    the listener and removes the socket file, if it is still the one this
    object made.
*/
class SingleInstance final
{
public:
    /** Largest message taken, in bytes of UTF-8. */
    static constexpr std::uint32_t maximumMessageBytes = 64 * 1024;

    /** How long the listener waits for one connection's message, in ms. */
    static constexpr int connectionTimeoutMs = 1000;

    /** Connections read at once; a further one drops the oldest. */
    static constexpr int maximumConnections = 64;

    /** Names tried for the lock and for the socket, the usual one first. */
    static constexpr int maximumPlaces = 8;

    /** applicationId names the files: letters, digits, '.', '-' and '_'.
        folder is where they go; an invalid juce::File picks the usual
        folder (see defaultFolder). */
    explicit SingleInstance (juce::String applicationId, juce::File folder = {});

    ~SingleInstance();

    /** Called on the message thread with each message a later start sends,
        while this object is the primary instance. Set before
        tryBecomePrimary. */
    std::function<void (const juce::String&)> onMessage;

    /** Takes the lock and starts listening. True when this object is (now
        or already) the primary instance; false when another live instance
        holds the lock, or when the folder, the lock or the socket cannot be
        set up (then isUsable is false as well). Message thread. */
    bool tryBecomePrimary();

    /** Sends message to the primary instance and waits for its answer.
        True when the primary took it within timeoutMs; false when there is
        no primary (returns at once), the message is too long, or no answer
        came in time. Any thread. */
    bool sendToPrimary (const juce::String& message, int timeoutMs) const;

    /** True after tryBecomePrimary succeeded. */
    bool isPrimary() const noexcept { return lockHandle >= 0; }

    /** False when the folder could not be used or a socket or lock could not
        be made; single-instance handling then stays out of the way. */
    bool isUsable() const noexcept { return usable; }

    /** Where the socket is: once this object is the primary instance, the
        one it listens on; before, the usual place ("<id>.socket"). */
    juce::File getSocketFile() const { return socketFile; }

    /** $XDG_RUNTIME_DIR when set to an absolute path of a folder owned by
        this user, not a link and with no access for others; else
        platform::stateFolder(), made (mode 0700) when missing. Any thread. */
    static juce::File defaultFolder();

private:
    //==============================================================================
    struct Delivery;
    struct Connection;

    void listen (const std::weak_ptr<Delivery>& target);
    void acceptWaiting (std::vector<Connection>& connections) const;
    static bool readFrom (Connection& connection, const std::weak_ptr<Delivery>& target);
    bool socketFileIsOurs() const;
    juce::File placeFor (int index, const char* extension) const;
    juce::File findLockFile (bool toMake) const;
    bool bindSocket (int socketHandle, int lockFileHandle);
    juce::File socketNamedIn (const juce::File& lock) const;

    juce::String applicationId;
    juce::File folder, socketFile;
    bool usable = true;

    int lockHandle = -1;
    int listenHandle = -1;
    int wakeHandle = -1; // an eventfd: the destructor's "stop" to the listener
    std::uint64_t socketDevice = 0, socketInode = 0;

    std::shared_ptr<Delivery> delivery;
    std::thread listener;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SingleInstance)
};
} // namespace platform
