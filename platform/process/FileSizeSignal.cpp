/*
 * Sets SIGXFSZ to ignored through sigaction, with an empty mask and no flags.
 */
#include "FileSizeSignal.h"

#include <csignal>

namespace platform
{
void ignoreFileSizeSignal()
{
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset (&ignore.sa_mask);
    ::sigaction (SIGXFSZ, &ignore, nullptr);
}
} // namespace platform
