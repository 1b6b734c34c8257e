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

/** Waits until handle is ready for events, the deadline passes or (when
    wakeHandle is given) the wake descriptor is signalled. */
bool waitFor (int handle, short events, Clock::time_point deadline, int wakeHandle = -1)
{
    for (;;)
    {
        std::array<pollfd, 2> fds { { { handle, events, 0 }, { wakeHandle, POLLIN, 0 } } };
        const auto count = wakeHandle >= 0 ? 2u : 1u;
        const auto result = ::poll (fds.data(), count, millisecondsUntil (deadline));

        if (result < 0 && errno == EINTR)
            continue;

        if (result <= 0 || (count == 2 && fds[1].revents != 0))
            return false;

        return (fds[0].revents & (events | POLLHUP | POLLERR)) != 0;
    }
}

bool readExactly (int handle, void* destination, size_t size, Clock::time_point deadline, int wakeHandle = -1)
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

        if (! waitFor (handle, POLLIN, deadline, wakeHandle))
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

/** True while some process holds the lock file's lock. */
bool lockIsHeld (const juce::File& lockFile)
{
    const ScopedHandle handle (::open (lockFile.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));

    if (handle.handle < 0)
        return false;

    if (::flock (handle.handle, LOCK_SH | LOCK_NB) == 0)
    {
        ::flock (handle.handle, LOCK_UN);
        return false;
    }

    return errno == EWOULDBLOCK;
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

SingleInstance::SingleInstance (juce::String id, juce::File folderToUse)
    : applicationId (fileNameStem (id))
    , folder (folderToUse != juce::File() ? folderToUse : defaultFolder())
{
    usable = isPrivateFolder (folder);
    socketFile = folder.getChildFile (applicationId + ".socket");
    lockFile = folder.getChildFile (applicationId + ".lock");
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

    return privateTemporaryFolder();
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

    ScopedHandle lock (::open (lockFile.getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));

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

    // The lock is ours, so whatever socket file is left belongs to an
    // instance that has ended.
    const auto socketPath = socketFile.getFullPathName();
    struct stat existing {};

    if (::lstat (socketPath.toRawUTF8(), &existing) == 0 && ! S_ISDIR (existing.st_mode))
        ::unlink (socketPath.toRawUTF8());

    const SocketAddress address (folder, socketFile.getFileName());
    ScopedHandle socket (::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    ScopedHandle wake (::eventfd (0, EFD_CLOEXEC | EFD_NONBLOCK));
    struct stat bound {};

    if (! address.isValid() || socket.handle < 0 || wake.handle < 0
        || ::bind (socket.handle, address.get(), address.length) != 0
        || ::lstat (socketPath.toRawUTF8(), &bound) != 0
        || ::listen (socket.handle, 16) != 0)
    {
        usable = false;
        return false;
    }

    ::chmod (socketPath.toRawUTF8(), 0600);
    socketDevice = static_cast<std::uint64_t> (bound.st_dev);
    socketInode = static_cast<std::uint64_t> (bound.st_ino);

    lockHandle = lock.release();
    listenHandle = socket.release();
    wakeHandle = wake.release();
    delivery = std::make_shared<Delivery> (Delivery { this });
    listener = std::thread ([this, target = std::weak_ptr<Delivery> (delivery)] { listen (target); });
    return true;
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
        if (! lockIsHeld (lockFile))
            return false;

        const SocketAddress address (folder, socketFile.getFileName());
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

        // The holder of the lock may still be setting up its socket, or its
        // backlog is full for a moment: try again until the deadline.
        const auto error = errno;

        if (error != ENOENT && error != ECONNREFUSED && error != EAGAIN && error != EINTR)
            return false;

        if (Clock::now() + std::chrono::milliseconds (10) >= deadline)
            return false;

        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }
}

//==============================================================================
void SingleInstance::listen (const std::weak_ptr<Delivery>& target)
{
    for (;;)
    {
        std::array<pollfd, 2> fds { { { listenHandle, POLLIN, 0 }, { wakeHandle, POLLIN, 0 } } };

        if (::poll (fds.data(), fds.size(), -1) < 0)
        {
            if (errno == EINTR)
                continue;

            return;
        }

        if (fds[1].revents != 0 || (fds[0].revents & (POLLERR | POLLNVAL)) != 0)
            return;

        if ((fds[0].revents & POLLIN) == 0)
            continue;

        const ScopedHandle connection (::accept4 (listenHandle, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));

        if (connection.handle >= 0)
            serve (connection.handle, target);
    }
}

void SingleInstance::serve (int connection, const std::weak_ptr<Delivery>& target)
{
    if (! peerIsThisUser (connection))
        return;

    const auto deadline = Clock::now() + std::chrono::milliseconds (connectionTimeoutMs);
    unsigned char header[4] {};

    if (! readExactly (connection, header, sizeof (header), deadline, wakeHandle))
        return;

    const auto size = (std::uint32_t (header[0]) << 24) | (std::uint32_t (header[1]) << 16)
                    | (std::uint32_t (header[2]) << 8) | std::uint32_t (header[3]);

    if (size > maximumMessageBytes)
        return;

    std::vector<char> text (size + 1); // never empty: an empty message has a valid buffer too

    if (! readExactly (connection, text.data(), size, deadline, wakeHandle))
        return;

    if (std::memchr (text.data(), 0, size) != nullptr
        || ! juce::CharPointer_UTF8::isValidString (text.data(), static_cast<int> (size)))
        return;

    const char taken = 1;
    writeExactly (connection, &taken, 1, deadline);

    auto message = juce::String::fromUTF8 (text.data(), static_cast<int> (size));

    juce::MessageManager::callAsync ([target, message]
    {
        if (const auto receiver = target.lock())
            if (auto callback = receiver->owner->onMessage)
                callback (message);
    });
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
