#include "UnfinishedFile.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <iterator>

#include <fcntl.h>
#include <unistd.h>

namespace platform
{
namespace
{
enum SlotState : int
{
    freeSlot,
    changing, ///< being filled or emptied: the handlers leave it alone
    armed
};

struct Slot
{
    std::atomic<int> state { freeSlot };
    int folder = -1;
    char name[NAME_MAX + 1] {};
};

static_assert (std::atomic<int>::is_always_lock_free, "the handlers read the slots' states");

Slot slots[UnfinishedFile::capacity];

constexpr int handledSignals[] = { SIGTERM, SIGINT, SIGHUP };
struct sigaction previousActions[std::size (handledSignals)];
std::atomic<bool> installed { false };

// HeldTermination: how many hold the signals back now, and the first signal
// that came meanwhile (0: none).
std::atomic<int> holding { 0 };
std::atomic<int> heldSignal { 0 };

void passOn (int signalNumber, siginfo_t* info, void* context)
{
    for (size_t i = 0; i < std::size (handledSignals); ++i)
    {
        if (handledSignals[i] != signalNumber)
            continue;

        const auto& previous = previousActions[i];

        if ((previous.sa_flags & SA_SIGINFO) != 0 && previous.sa_sigaction != nullptr)
        {
            previous.sa_sigaction (signalNumber, info, context);
        }
        else if (previous.sa_handler == SIG_DFL)
        {
            // The default action, as if no handler had been there: blocked
            // while this handler runs, it follows as soon as it returns.
            struct sigaction fallback {};
            fallback.sa_handler = SIG_DFL;
            sigemptyset (&fallback.sa_mask);
            ::sigaction (signalNumber, &fallback, nullptr);
            ::raise (signalNumber);
        }
        else if (previous.sa_handler != SIG_IGN && previous.sa_handler != nullptr)
        {
            previous.sa_handler (signalNumber);
        }

        return;
    }
}

void onSignal (int signalNumber, siginfo_t* info, void* context)
{
    const auto savedErrno = errno;

    if (holding.load() > 0)
    {
        int none = 0;
        heldSignal.compare_exchange_strong (none, signalNumber);
        errno = savedErrno;
        return;
    }

    UnfinishedFile::removeAll();
    passOn (signalNumber, info, context);
    errno = savedErrno;
}
} // namespace

UnfinishedFile::UnfinishedFile (int folderDescriptor, const char* name) noexcept
{
    if (folderDescriptor < 0 || name == nullptr || std::strlen (name) > NAME_MAX)
        return;

    for (int i = 0; i < capacity; ++i)
    {
        int expected = freeSlot;

        if (! slots[i].state.compare_exchange_strong (expected, changing))
            continue;

        slots[i].folder = folderDescriptor;
        std::strcpy (slots[i].name, name);
        slots[i].state.store (armed);
        slot = i;
        return;
    }
}

UnfinishedFile::~UnfinishedFile()
{
    if (slot < 0)
        return;

    slots[slot].state.store (changing);
    slots[slot].folder = -1;
    slots[slot].name[0] = '\0';
    slots[slot].state.store (freeSlot);
}

UnfinishedFile::HeldTermination::HeldTermination() noexcept
{
    holding.fetch_add (1);
}

UnfinishedFile::HeldTermination::~HeldTermination()
{
    // A signal that comes after the count fell to nothing takes its usual
    // course at once; one kept before is raised here, on this thread.
    if (holding.fetch_sub (1) == 1)
        if (const auto signalNumber = heldSignal.exchange (0); signalNumber != 0)
            ::raise (signalNumber);
}

void UnfinishedFile::removeAll() noexcept
{
    for (auto& entry : slots)
        if (entry.state.load() == armed)
            ::unlinkat (entry.folder, entry.name, 0);
}

void UnfinishedFile::installSignalHandlers()
{
    if (installed.exchange (true))
        return;

    for (size_t i = 0; i < std::size (handledSignals); ++i)
    {
        // A signal the program was started to ignore (SIGHUP under nohup)
        // stays ignored: it ends nothing, so no file has to go.
        if (::sigaction (handledSignals[i], nullptr, &previousActions[i]) != 0
            || ((previousActions[i].sa_flags & SA_SIGINFO) == 0 && previousActions[i].sa_handler == SIG_IGN))
            continue;

        struct sigaction action {};
        action.sa_sigaction = onSignal;
        action.sa_flags = SA_SIGINFO;
        sigemptyset (&action.sa_mask);

        // All three wait while one runs, so the files go once and the
        // earlier handler is never entered twice at once.
        for (const auto other : handledSignals)
            sigaddset (&action.sa_mask, other);

        ::sigaction (handledSignals[i], &action, &previousActions[i]);
    }
}
} // namespace platform
