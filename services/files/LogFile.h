#pragma once

#include <juce_core/juce_core.h>

#include <mutex>
#include <sstream>

class Server;

/**
    The application's single log: "Log.txt" in the folder "Logs" of the
    application folder, UTF-8 with CR LF line ends.

    It is opened once per run, by the first successful sign-in (which hands
    it the Server, so that the previous run's log, when longer than 32
    characters, goes to the service as a crash log) or by the crash report.
    Opening rewrites the file with the banner line "VELMORA - Log File".
    Entries collect in memory (write) and reach the disk on flush.

    Crashes: on Linux the crash hook runs inside a signal handler, where
    nothing may allocate or lock. prepareCrashReport() opens a descriptor for
    the log beforehand, and writeCrashReport() writes the backtrace through
    it with async-signal-safe calls only.

    Threads: getInstance(), write() and flush() may be called from any thread
    (the instance is created once even when two threads ask at once; the
    buffer sits under bufferLock).
*/
class LogFile final
{
public:
    /** The process's log, created on first use (and never deleted) with the
        given Server, which may be null: then nothing is sent. */
    static LogFile& getInstance (Server* server);

    /** Opens the application's log, "Logs/Log.txt" of the application folder. */
    explicit LogFile (Server* server);

    /** Opens the log at the given file (the run's log uses the constructor
        above; this one serves tests and tools). */
    LogFile (Server* server, const juce::File& logFile);

    /** Appends the text and a line end to the buffer; nothing reaches the disk. */
    void write (const juce::String& text);

    /** Appends the buffer to the file (LF written as CR LF; CR LF and a lone
        CR unchanged) and empties it, whether or not the file opened. */
    void flush();

    /** The log file. */
    juce::File getFile() const;

    /** The log file of the run: "Log.txt" in "Logs" of the application folder. */
    static juce::File defaultLogFile();

    /** Opens the run's log for a later crash report and readies the stack
        walker. Call once at start-up, on the message thread, before the
        crash hook is installed. */
    static void prepareCrashReport();

    /** Writes the calling thread's backtrace (one line per frame, CR LF) and
        an empty line to the run's log. When the log was not opened yet in
        this run, the previous log is overwritten by the banner first, unsent.
        Async-signal-safe; does nothing without prepareCrashReport(). */
    static void writeCrashReport() noexcept;

    /** The first line of every log. */
    static constexpr const char* banner = "VELMORA - Log File";

    /** A previous log longer than this many characters is sent. */
    static constexpr int minimumCrashLogLength = 32;

    /** The text with every LF that has no CR before it turned into CR LF. */
    static std::string withCrLf (const std::string& text);

private:
    //==============================================================================
    void open (Server* server);

    juce::File file;
    std::mutex bufferLock;
    std::stringstream buffer;

    JUCE_DECLARE_NON_COPYABLE (LogFile)
};
