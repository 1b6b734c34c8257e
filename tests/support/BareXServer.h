#pragma once

/**
    Display tests run under a bare X server (xvfb-run, no window manager).
    Such a server lacks the window-manager atoms that JUCE looks up without
    creating them, and JUCE then sends requests naming atom 0, which ends the
    process. Call this before the test's first window: it creates those atoms
    through a connection of its own that stays open until the process ends
    (so the server does not reset and drop them).

    Returns false when there is no display to work with (DISPLAY unset, no
    libX11 or no connection); the test should then be skipped.
*/
bool prepareBareXServer();
