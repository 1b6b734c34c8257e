/*
 * Collects log entries in memory, appends them to a file on request, and writes a backtrace when a
 * crash hook asks. Normal entries go through a LogFile object and its mutex, while the crash path
 * uses the two atomics below and raw descriptor calls. prepareCrashReport() has to run before that
 * path can write; getInstance() later swaps the descriptor, because opening the log puts a new
 * file in the old one's place.
 */
#include "LogFile.h"

#include "platform/files/UserFolders.h"
#include "services/files/AppFolders.h"
#include "services/web/Server.h"

#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace
{
// -1 while no descriptor is open. Atomic rather than guarded by a mutex, since a signal handler
// could interrupt the very thread that holds the lock and wait for ever.
std::atomic<int> crashDescriptor { -1 };
std::atomic<bool> runLogOpened { false };

int openForCrashReport (const juce::File& file)
{
    // Neither truncates nor appends by itself: the old text stays until writeCrashReport()
    // decides, and that method seeks before it writes.
    return ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
}

void writeAll (int fd, const char* text, size_t length) noexcept
{
    while (length > 0)
    {
        const auto written = ::write (fd, text, length);

        if (written <= 0)
            return;

        text += written;
        length -= static_cast<size_t> (written);
    }
}

void writeText (int fd, const char* text) noexcept
{
    writeAll (fd, text, std::strlen (text));
}

void writeDecimal (int fd, int value) noexcept
{
    char digits[16];
    int count = 0;

    // Digits come out lowest first (37 gives 7, then 3) and are reversed below. The do-while makes
    // 0 print as one digit; value must not be negative.
    do
    {
        digits[count++] = static_cast<char> ('0' + value % 10);
        value /= 10;
    } while (value > 0 && count < 16);

    char text[16];

    for (int i = 0; i < count; ++i)
        text[i] = digits[count - 1 - i];

    writeAll (fd, text, static_cast<size_t> (count));
}
} // namespace

//==============================================================================
LogFile& LogFile::getInstance (Server* server)
{
    static std::mutex creationLock;
    static LogFile* instance = nullptr;

    const std::lock_guard<std::mutex> guard (creationLock);

    if (instance == nullptr)
    {
        // Only this first call's server counts; later calls get the same object and their argument
        // is ignored.
        instance = new LogFile (server);

        // Opening replaced the file; a crash report must reach the new one
        // and append to it.
        if (crashDescriptor.load() >= 0)
        {
            const auto fresh = openForCrashReport (instance->file);
            const auto old = crashDescriptor.exchange (fresh);

            if (old >= 0)
                ::close (old);
        }

        runLogOpened = true;
    }

    return *instance;
}

juce::File LogFile::defaultLogFile()
{
    return AppFolders::getInstance().getAppDataDirectory().getChildFile ("Logs").getChildFile ("Log.txt");
}

LogFile::LogFile (Server* server)
    : file (defaultLogFile())
{
    open (server);
}

LogFile::LogFile (Server* server, const juce::File& logFile)
    : file (logFile)
{
    open (server);
}

void LogFile::open (Server* server)
{
    const auto folder = file.getParentDirectory();

    if (folder.getFullPathName().isEmpty() || ! folder.exists())
        platform::makePrivateFolder (folder);

    if (! file.existsAsFile())
    {
        if (! file.create().wasOk())
            return;
    }
    else
    {
        // Read before the replacement below discards it. A log with nothing but its banner is 18
        // characters plus CR LF, 20 in all, so it stays under the limit of 32 and is not sent.
        const auto previous = file.loadFileAsString();

        if (previous.length() > minimumCrashLogLength && server != nullptr)
            server->pushCrashLog (previous);
    }

    const auto text = withCrLf (std::string (banner) + "\n");
    juce::TemporaryFile temporary (file, juce::TemporaryFile::useHiddenFile);

    {
        // The inner block closes the stream, flushing its text, before the temporary file takes
        // the target's place.
        juce::FileOutputStream out (temporary.getFile());

        if (out.openedOk())
            out.write (text.data(), text.size());
    }

    temporary.overwriteTargetFileWithTemporary();
}

void LogFile::write (const juce::String& text)
{
    const std::lock_guard<std::mutex> guard (bufferLock);
    buffer << text.toStdString() << std::endl;
}

void LogFile::flush()
{
    // Held through the disk write, so an entry added meanwhile can't be lost when the buffer is
    // emptied.
    const std::lock_guard<std::mutex> guard (bufferLock);
    const auto text = withCrLf (buffer.str());

    {
        juce::FileOutputStream out (file, 16384);

        if (out.openedOk())
            out.write (text.data(), text.size());
    }

    buffer.str ({});
    buffer.clear();
}

juce::File LogFile::getFile() const
{
    return file;
}

std::string LogFile::withCrLf (const std::string& text)
{
    std::string converted;
    converted.reserve (text.size() + text.size() / 16);

    for (size_t i = 0; i < text.size(); ++i)
    {
        // For example, "a", LF, "b", CR LF becomes "a", CR LF, "b", CR LF. The test for i == 0
        // keeps a leading LF from looking before the start of the text.
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
            converted += '\r';

        converted += text[i];
    }

    return converted;
}

//==============================================================================
void LogFile::prepareCrashReport()
{
    const auto logFile = defaultLogFile();
    platform::makePrivateFolder (logFile.getParentDirectory());

    const auto fresh = openForCrashReport (logFile);
    const auto old = crashDescriptor.exchange (fresh);

    if (old >= 0)
        ::close (old);

    // The first backtrace() loads the unwinder, which allocates: do it now,
    // not in the signal handler.
    void* frames[2];
    ::backtrace (frames, 2);
}

void LogFile::writeCrashReport() noexcept
{
    const auto fd = crashDescriptor.load();

    if (fd < 0)
        return;

    // exchange() lets only the first report of a run that has not opened the log truncate it; a
    // second one finds true and appends.
    if (! runLogOpened.exchange (true))
    {
        // The log was not opened in this run: the previous one is replaced
        // unsent, as an opening without a server does.
        if (::ftruncate (fd, 0) != 0)
            return;

        ::lseek (fd, 0, SEEK_SET);
        writeText (fd, banner);
        writeText (fd, "\r\n");
    }
    else
    {
        ::lseek (fd, 0, SEEK_END);
    }

    // On the stack, as the heap may be unusable after a crash; frames beyond 64 are left out.
    void* frames[64];
    const auto count = ::backtrace (frames, 64);

    for (int i = 0; i < count; ++i)
    {
        writeDecimal (fd, i);
        writeText (fd, ": ");

        // The symbol line ends in LF; step back over it to end it in CR LF.
        ::backtrace_symbols_fd (frames + i, 1, fd);
        ::lseek (fd, -1, SEEK_CUR);
        writeText (fd, "\r\n");
    }

    writeText (fd, "\r\n");
}
