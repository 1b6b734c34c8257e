#include "SingleInstance.h"

#include "platform/files/UserFolders.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace platform
{
namespace
{
using Clock = std::chrono::steady_clock;

/** Closes a descriptor when it goes out of scope. */
struct ScopedHandle
{
    explicit ScopedHandle (int h) noexcept : handle (h) {}
    ~ScopedHandle()
    {
        if (handle >= 0)
            ::close (handle);
    }

    ScopedHandle (const ScopedHandle&) = delete;
    ScopedHandle& operator= (const ScopedHandle&) = delete;

    int release() noexcept { return std::exchange (handle, -1); }

    int handle;
};

/** A socket's address in the folder. A path longer than sockaddr_un holds
    goes through the folder's descriptor under /proc/self/fd, which stays
    open as long as this object. */
struct SocketAddress
{
    SocketAddress (const juce::File& folder, const juce::String& name)
    {
        auto path = folder.getChildFile (name).getFullPathName().toStdString();

        if (path.size() >= sizeof (address.sun_path))
        {
            folderHandle = ::open (folder.getFullPathName().toRawUTF8(), O_PATH | O_DIRECTORY | O_CLOEXEC);

            if (folderHandle < 0)
                return;

            path = "/proc/self/fd/" + std::to_string (folderHandle) + "/" + name.toStdString();

            if (path.size() >= sizeof (address.sun_path))
                return;
        }

        address.sun_family = AF_UNIX;
        std::memcpy (address.sun_path, path.c_str(), path.size() + 1);
        length = static_cast<socklen_t> (offsetof (sockaddr_un, sun_path) + path.size() + 1);
    }

    ~SocketAddress()
    {
        if (folderHandle >= 0)
            ::close (folderHandle);
    }

    bool isValid() const noexcept { return length > 0; }
    const sockaddr* get() const { return reinterpret_cast<const sockaddr*> (&address); }

    sockaddr_un address {};
    socklen_t length = 0;
    int folderHandle = -1;

    SocketAddress (const SocketAddress&) = delete;
    SocketAddress& operator= (const SocketAddress&) = delete;
};

int millisecondsUntil (Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds> (deadline - Clock::now()).count();
    return left > 0 ? static_cast<int> (left) : 0;
}

/** Waits until handle is ready for events or the deadline passes. */
bool waitFor (int handle, short events, Clock::time_point deadline)
{
    for (;;)
    {
        pollfd fd { handle, events, 0 };
        const auto result = ::poll (&fd, 1, millisecondsUntil (deadline));

        if (result < 0 && errno == EINTR)
            continue;

        return result > 0 && (fd.revents & (events | POLLHUP | POLLERR)) != 0;
    }
}

bool readExactly (int handle, void* destination, size_t size, Clock::time_point deadline)
{
    auto* bytes = static_cast<char*> (destination);

    while (size > 0)
    {
        const auto got = ::recv (handle, bytes, size, MSG_DONTWAIT);

        if (got > 0)
        {
            bytes += got;
            size -= static_cast<size_t> (got);
            continue;
        }

        if (got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
            return false;

        if (! waitFor (handle, POLLIN, deadline))
            return false;
    }

    return true;
}

bool writeExactly (int handle, const void* source, size_t size, Clock::time_point deadline)
{
    const auto* bytes = static_cast<const char*> (source);

    while (size > 0)
    {
        const auto sent = ::send (handle, bytes, size, MSG_DONTWAIT | MSG_NOSIGNAL);

        if (sent > 0)
        {
            bytes += sent;
            size -= static_cast<size_t> (sent);
            continue;
        }

        if (sent == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
            return false;

        if (! waitFor (handle, POLLOUT, deadline))
            return false;
    }

    return true;
}

bool peerIsThisUser (int handle)
{
    ucred credentials {};
    socklen_t size = sizeof (credentials);

    return ::getsockopt (handle, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0
        && credentials.uid == ::geteuid();
}

/** What lies at file, the link itself rather than what it points to;
    false when nothing does. */
bool lookAt (const juce::File& file, struct stat& status)
{
    return ::lstat (file.getFullPathName().toRawUTF8(), &status) == 0;
}

bool isOwnPlainFile (const struct stat& status)
{
    return S_ISREG (status.st_mode) && status.st_uid == ::geteuid();
}

/** Opens a plain file of this user (made when flags hold O_CREAT), never
    through a link, nor a pipe or a device that opening could block on or
    disturb; -1 for anything else. */
int openOwnPlainFile (const juce::File& file, int flags)
{
    struct stat status {};

    if (lookAt (file, status) && ! isOwnPlainFile (status))
        return -1;

    // Looked at again once open: something may have come in its place.
    ScopedHandle handle (::open (file.getFullPathName().toRawUTF8(), flags | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600));

    if (handle.handle < 0 || ::fstat (handle.handle, &status) != 0 || ! isOwnPlainFile (status))
        return -1;

    return handle.release();
}

/** True while some process holds the lock file's lock. */
bool lockIsHeld (const juce::File& lockFile)
{
    const ScopedHandle handle (openOwnPlainFile (lockFile, O_RDONLY));

    if (handle.handle < 0)
        return false;

    if (::flock (handle.handle, LOCK_SH | LOCK_NB) == 0)
    {
        ::flock (handle.handle, LOCK_UN);
        return false;
    }

    return errno == EWOULDBLOCK;
}

/** True unless connecting proves that nobody listens on the socket at file:
    a socket still in use, or one of another kind, is never taken for a
    leftover. */
bool socketMayBeInUse (const juce::File& file)
{
    const SocketAddress address (file.getParentDirectory(), file.getFileName());
    const ScopedHandle probe (::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));

    if (! address.isValid() || probe.handle < 0)
        return true;

    return ::connect (probe.handle, address.get(), address.length) == 0 || errno != ECONNREFUSED;
}

juce::String fileNameStem (const juce::String& applicationId)
{
    const auto stem = applicationId.retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-_")
                          .trimCharactersAtStart (".");
    return stem.isNotEmpty() ? stem : juce::String ("application");
}
} // namespace

//==============================================================================
struct SingleInstance::Delivery
{
    SingleInstance* owner;
};

/** One sender's connection as the listener reads it: what has arrived so
    far, and when it will be dropped. */
struct SingleInstance::Connection
{
    explicit Connection (int h) : handle (h), deadline (Clock::now() + std::chrono::milliseconds (connectionTimeoutMs)) {}

    Connection (Connection&& other) noexcept
        : handle (std::exchange (other.handle, -1)), deadline (other.deadline), bytes (std::move (other.bytes))
    {
    }

    Connection& operator= (Connection&& other) noexcept
    {
        std::swap (handle, other.handle);
        deadline = other.deadline;
        bytes = std::move (other.bytes);
        return *this;
    }

    ~Connection()
    {
        if (handle >= 0)
            ::close (handle);
    }

    int handle;
    Clock::time_point deadline;
    std::vector<char> bytes; ///< the 4-byte length, then the message
};

SingleInstance::SingleInstance (juce::String id, juce::File folderToUse)
    : applicationId (fileNameStem (id))
    , folder (folderToUse != juce::File() ? folderToUse : defaultFolder())
{
    usable = isPrivateFolder (folder);
    socketFile = placeFor (0, ".socket");
}

SingleInstance::~SingleInstance()
{
    delivery.reset();

    if (listener.joinable())
    {
        const std::uint64_t stop = 1;
        [[maybe_unused]] const auto written = ::write (wakeHandle, &stop, sizeof (stop));
        listener.join();
    }

    if (listenHandle >= 0)
    {
        if (socketFileIsOurs())
            ::unlink (socketFile.getFullPathName().toRawUTF8());

        ::close (listenHandle);
    }

    if (wakeHandle >= 0)
        ::close (wakeHandle);

    if (lockHandle >= 0)
        ::close (lockHandle); // releases the lock, after the socket is gone
}

juce::File SingleInstance::defaultFolder()
{
    if (const auto* runtime = std::getenv ("XDG_RUNTIME_DIR"))
    {
        const auto path = juce::String::fromUTF8 (runtime);

        if (juce::File::isAbsolutePath (path) && isPrivateFolder (juce::File (path)))
            return juce::File (path);
    }

    // Never a name in a shared temporary folder: another user could make it
    // first and so split this user's starts between folders of their own.
    const auto fallback = stateFolder();
    makePrivateFolder (fallback);
    return fallback;
}

bool SingleInstance::tryBecomePrimary()
{
    if (isPrimary())
        return true;

    if (! usable || ! isPrivateFolder (folder))
    {
        usable = false;
        return false;
    }

    const auto lockFile = findLockFile (true);
    ScopedHandle lock (lockFile != juce::File() ? openOwnPlainFile (lockFile, O_RDWR | O_CREAT) : -1);

    if (lock.handle < 0)
    {
        usable = false;
        return false;
    }

    if (::flock (lock.handle, LOCK_EX | LOCK_NB) != 0)
    {
        usable = (errno == EWOULDBLOCK);
        return false;
    }

    // A place passed over may have been freed since another instance took
    // a later one: that one is still the primary.
    for (int index = 0; index < maximumPlaces; ++index)
        if (const auto other = placeFor (index, ".lock"); other != lockFile && lockIsHeld (other))
            return false;

    // The name of the previous holder's socket goes at once: a later start
    // reading it now waits for the new one.
    if (::ftruncate (lock.handle, 0) != 0)
    {
        usable = false;
        return false;
    }

    ScopedHandle socket (::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    ScopedHandle wake (::eventfd (0, EFD_CLOEXEC | EFD_NONBLOCK));

    if (socket.handle < 0 || wake.handle < 0 || ! bindSocket (socket.handle, lock.handle))
    {
        usable = false;
        return false;
    }

    lockHandle = lock.release();
    listenHandle = socket.release();
    wakeHandle = wake.release();
    delivery = std::make_shared<Delivery> (Delivery { this });
    listener = std::thread ([this, target = std::weak_ptr<Delivery> (delivery)] { listen (target); });
    return true;
}

juce::File SingleInstance::placeFor (int index, const char* extension) const
{
    return folder.getChildFile (applicationId + (index > 0 ? "-" + juce::String (index + 1) : juce::String()) + extension);
}

juce::File SingleInstance::findLockFile (bool toMake) const
{
    for (int index = 0; index < maximumPlaces; ++index)
    {
        const auto place = placeFor (index, ".lock");
        struct stat status {};

        if (lookAt (place, status) ? isOwnPlainFile (status) && (toMake || lockIsHeld (place)) : toMake)
            return place;
    }

    return {};
}

bool SingleInstance::bindSocket (int socketHandle, int lockFileHandle)
{
    for (int index = 0; index < maximumPlaces; ++index)
    {
        const auto place = placeFor (index, ".socket");
        const auto path = place.getFullPathName();
        struct stat existing {};

        if (lookAt (place, existing))
        {
            // Only this user's socket that nobody listens on is a leftover
            // of an instance that has ended; anything else stays.
            struct stat again {};

            if (! S_ISSOCK (existing.st_mode) || existing.st_uid != ::geteuid() || socketMayBeInUse (place)
                || ! lookAt (place, again) || again.st_dev != existing.st_dev || again.st_ino != existing.st_ino
                || ::unlink (path.toRawUTF8()) != 0)
                continue;
        }

        const SocketAddress address (folder, place.getFileName());
        struct stat bound {};

        if (! address.isValid())
            return false;

        if (::bind (socketHandle, address.get(), address.length) != 0)
        {
            if (errno == EADDRINUSE)
                continue; // something came to this place meanwhile

            return false;
        }

        const auto line = (place.getFileName() + "\n").toStdString();

        if (! lookAt (place, bound) || ::listen (socketHandle, SOMAXCONN) != 0
            || ::pwrite (lockFileHandle, line.data(), line.size(), 0) != static_cast<ssize_t> (line.size()))
        {
            ::unlink (path.toRawUTF8());
            return false;
        }

        ::chmod (path.toRawUTF8(), 0600);
        socketFile = place;
        socketDevice = static_cast<std::uint64_t> (bound.st_dev);
        socketInode = static_cast<std::uint64_t> (bound.st_ino);
        return true;
    }

    return false;
}

juce::File SingleInstance::socketNamedIn (const juce::File& lock) const
{
    const ScopedHandle handle (openOwnPlainFile (lock, O_RDONLY));
    std::array<char, 256> text {};
    const auto size = handle.handle >= 0 ? ::pread (handle.handle, text.data(), text.size(), 0) : -1;
    const auto* end = size > 0 ? static_cast<const char*> (std::memchr (text.data(), '\n', static_cast<size_t> (size))) : nullptr;

    // Only a whole line naming one of the socket's places counts: an empty
    // or half-written one means the holder is still setting up.
    if (end == nullptr)
        return {};

    const auto name = juce::String::fromUTF8 (text.data(), static_cast<int> (end - text.data()));

    for (int index = 0; index < maximumPlaces; ++index)
        if (placeFor (index, ".socket").getFileName() == name)
            return placeFor (index, ".socket");

    return {};
}

bool SingleInstance::sendToPrimary (const juce::String& message, int timeoutMs) const
{
    const auto size = message.getNumBytesAsUTF8();

    if (! usable || size > maximumMessageBytes)
        return false;

    const auto deadline = Clock::now() + std::chrono::milliseconds (juce::jmax (0, timeoutMs));

    std::vector<char> packet (4 + size);
    const auto length = static_cast<std::uint32_t> (size);
    packet[0] = static_cast<char> ((length >> 24) & 0xff);
    packet[1] = static_cast<char> ((length >> 16) & 0xff);
    packet[2] = static_cast<char> ((length >> 8) & 0xff);
    packet[3] = static_cast<char> (length & 0xff);
    std::memcpy (packet.data() + 4, message.toRawUTF8(), size);

    for (;;)
    {
        // Without a lock holder nobody will ever listen: say so at once.
        const auto lockFile = findLockFile (false);

        if (lockFile == juce::File())
            return false;

        // The holder of the lock may still be setting up its socket, or its
        // backlog is full for a moment: try again until the deadline.
        if (const auto socketPlace = socketNamedIn (lockFile); socketPlace != juce::File())
        {
            const SocketAddress address (folder, socketPlace.getFileName());
            ScopedHandle socket (::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));

            if (! address.isValid() || socket.handle < 0)
                return false;

            if (::connect (socket.handle, address.get(), address.length) == 0)
            {
                char answer = 0;

                return peerIsThisUser (socket.handle)
                    && writeExactly (socket.handle, packet.data(), packet.size(), deadline)
                    && readExactly (socket.handle, &answer, 1, deadline)
                    && answer == 1;
            }

            const auto error = errno;

            if (error != ENOENT && error != ECONNREFUSED && error != EAGAIN && error != EINTR)
                return false;
        }

        if (Clock::now() + std::chrono::milliseconds (10) >= deadline)
            return false;

        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }
}

//==============================================================================
void SingleInstance::listen (const std::weak_ptr<Delivery>& target)
{
    std::vector<Connection> connections;
    std::vector<pollfd> fds;

    for (;;)
    {
        fds.assign ({ { listenHandle, POLLIN, 0 }, { wakeHandle, POLLIN, 0 } });
        auto nextDeadline = Clock::time_point::max();

        for (const auto& connection : connections)
        {
            fds.push_back ({ connection.handle, POLLIN, 0 });
            nextDeadline = std::min (nextDeadline, connection.deadline);
        }

        const auto timeout = connections.empty() ? -1 : juce::jmax (1, millisecondsUntil (nextDeadline));

        if (::poll (fds.data(), fds.size(), timeout) < 0)
        {
            if (errno == EINTR)
                continue;

            return;
        }

        if (fds[1].revents != 0 || (fds[0].revents & (POLLERR | POLLNVAL)) != 0)
            return;

        // Read what has arrived; a connection is done once it has its whole
        // message (taken or refused), has ended or failed.
        std::vector<bool> done (connections.size(), false);

        for (size_t i = 0; i < connections.size(); ++i)
            if (fds[i + 2].revents != 0)
                done[i] = readFrom (connections[i], target);

        const auto now = Clock::now();

        for (size_t i = connections.size(); i-- > 0;)
            if (done[i] || connections[i].deadline <= now)
                connections.erase (connections.begin() + static_cast<std::ptrdiff_t> (i));

        if ((fds[0].revents & POLLIN) != 0)
            acceptWaiting (connections);
    }
}

void SingleInstance::acceptWaiting (std::vector<Connection>& connections) const
{
    for (;;)
    {
        Connection connection (::accept4 (listenHandle, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));

        if (connection.handle < 0)
        {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;

            return; // EAGAIN: nobody else waits (or descriptors ran out: try on the next round)
        }

        if (! peerIsThisUser (connection.handle))
            continue;

        // The oldest connection has been waiting longest: it goes first.
        if (connections.size() >= static_cast<size_t> (maximumConnections))
            connections.erase (connections.begin());

        connections.push_back (std::move (connection));
    }
}

bool SingleInstance::readFrom (Connection& connection, const std::weak_ptr<Delivery>& target)
{
    constexpr size_t headerBytes = 4;
    auto& bytes = connection.bytes;

    for (;;)
    {
        auto wanted = headerBytes;

        if (bytes.size() >= headerBytes)
        {
            const auto* header = reinterpret_cast<const unsigned char*> (bytes.data());
            const auto size = (std::uint32_t (header[0]) << 24) | (std::uint32_t (header[1]) << 16)
                            | (std::uint32_t (header[2]) << 8) | std::uint32_t (header[3]);

            if (size > maximumMessageBytes)
                return true;

            wanted = headerBytes + size;

            if (bytes.size() == wanted)
                break;
        }

        const auto offset = bytes.size();
        bytes.resize (wanted);
        const auto got = ::recv (connection.handle, bytes.data() + offset, wanted - offset, MSG_DONTWAIT);
        bytes.resize (offset + static_cast<size_t> (juce::jmax<ssize_t> (0, got)));

        // Nothing more for now: the next round goes on. An end or an error
        // before the whole message: done.
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            return false;

        if (got <= 0)
            return true;
    }

    const auto* text = bytes.data() + headerBytes;
    const auto size = bytes.size() - headerBytes;

    if (std::memchr (text, 0, size) != nullptr || ! juce::CharPointer_UTF8::isValidString (text, static_cast<int> (size)))
        return true;

    const char taken = 1;
    [[maybe_unused]] const auto sent = ::send (connection.handle, &taken, 1, MSG_DONTWAIT | MSG_NOSIGNAL);

    auto message = juce::String::fromUTF8 (text, static_cast<int> (size));

    juce::MessageManager::callAsync ([target, message]
    {
        if (const auto receiver = target.lock())
            if (auto callback = receiver->owner->onMessage)
                callback (message);
    });

    return true;
}

bool SingleInstance::socketFileIsOurs() const
{
    struct stat now {};

    return ::lstat (socketFile.getFullPathName().toRawUTF8(), &now) == 0
        && S_ISSOCK (now.st_mode)
        && static_cast<std::uint64_t> (now.st_dev) == socketDevice
        && static_cast<std::uint64_t> (now.st_ino) == socketInode;
}
} // namespace platform
