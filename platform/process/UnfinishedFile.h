#pragma once

#include <juce_core/juce_core.h>

/**
    Files being written that must not outlive the program when it is ended
    from outside: a download's partial file, for one, would otherwise stay on
    disk, however large it had grown, when the user ends the program with
    SIGTERM, SIGINT (Ctrl+C in its terminal) or SIGHUP (its terminal closed).

    A writer registers its file, by its folder's open descriptor and its name
    in that folder, for as long as the file may be unfinished
    (UnfinishedFile). The handlers that installSignalHandlers() puts in place
    remove every registered file, then pass the signal on to what handled it
    before: the framework's own handler for SIGINT, which quits the program
    in order, and for the others the default action, which ends the program
    as it always did. A crash handler can call removeAll() itself. What
    neither reaches (SIGKILL, a power cut) is left to the writers to clear at
    the next start.

    Threads: any. Registering and removing take no lock and make no call
    that could block, so the signal handlers may run at any moment, on any
    thread, even while the registrations change.
*/
namespace platform
{
class UnfinishedFile final
{
public:
    /** Registers the file name in the folder open as folderDescriptor, which
        must stay open until this object goes. When every place is taken
        (more files at once than the program ever writes), the file is not
        registered; nothing else changes. */
    UnfinishedFile (int folderDescriptor, const char* name) noexcept;

    /** Ends the registration; the file itself stays as it is. */
    ~UnfinishedFile();

    /** The most files registered at once. */
    static constexpr int capacity = 16;

    /** Removes every registered file (their registrations stay).
        Async-signal-safe. */
    static void removeAll() noexcept;

    /** Installs the handlers for SIGTERM, SIGINT and SIGHUP, keeping what
        handled each before to pass it on to. Call once at the program's
        start, after the framework has set up its own handlers; later calls
        do nothing. */
    static void installSignalHandlers();

    /**
        Holds back the signals the handlers catch while it lives: a call into
        a library that keeps a lock in shared memory across processes (the
        sound server's client library does, opening its metadata database)
        must not be cut off half-way, or every later program of the user that
        opens that library waits for the lock for ever. A signal that comes
        meanwhile is kept (the first, if several come) and raised again as
        soon as the last of these objects goes; then it takes its usual
        course. Nothing is held before installSignalHandlers() has run. Only
        SIGKILL ends the program inside such a call.

        Threads: any; the handlers read its count without a lock.
    */
    class HeldTermination final
    {
    public:
        HeldTermination() noexcept;
        ~HeldTermination();

        JUCE_DECLARE_NON_COPYABLE (HeldTermination)
    };

private:
    int slot = -1;

    JUCE_DECLARE_NON_COPYABLE (UnfinishedFile)
};
} // namespace platform
