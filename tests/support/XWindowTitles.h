#pragma once

#include <juce_core/juce_core.h>

/** The titles (WM_NAME) of the windows directly below the root window of
    the X display that DISPLAY names, as another program sees them: with no
    window manager these are the top-level windows of every client. Empty
    when there is no display. Any thread. */
juce::StringArray topLevelWindowTitles();
