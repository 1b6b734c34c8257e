#pragma once

/**
    The file-size limit of the process (RLIMIT_FSIZE: a disk quota, or
    `ulimit -f` in the shell that started the program).

    By default the kernel ends a process with SIGXFSZ as soon as it writes
    past that limit, which would take the whole program, and the user's
    unsaved work, down with one export. Ignored, the signal turns into a
    write that fails with EFBIG, which every writer already reports like a
    full disk (the earlier file kept, its temporary removed).
*/
namespace platform
{
/** Ignores SIGXFSZ for the whole process (and the programs it starts, which
    keep an ignored signal ignored). Call once at the program's start. Any
    thread. */
void ignoreFileSizeSignal();
} // namespace platform
