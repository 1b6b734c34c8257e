#include "NamedPipe.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>

NamedPipe::NamedPipe (const juce::File& path)
    : file (path)
{
    valid = ::mkfifo (file.getFullPathName().toRawUTF8(), 0600) == 0;

    if (valid)
        watchdog = std::thread ([this] { watch(); });
}

NamedPipe::~NamedPipe()
{
    stopping = true;

    if (watchdog.joinable())
        watchdog.join();

    if (valid)
        ::unlink (file.getFullPathName().toRawUTF8());
}

void NamedPipe::watch()
{
    while (! stopping)
    {
        // A non-blocking open for writing succeeds only while a reader has
        // the pipe open (or is blocked opening it); closing at once gives
        // that reader the end of the stream.
        const int fd = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);

        if (fd >= 0)
        {
            opened = true;
            ::close (fd);
        }

        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
}
