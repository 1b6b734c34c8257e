#pragma once

#include "ui/look/CustomLookAndFeel.h"

/** Makes the application's look the framework's default while it lives, as
    the main component does in the program, so that views and pop-ups under
    test (and their call-out boxes) draw as the user sees them. Message
    thread. */
class ScopedAppLook
{
public:
    ScopedAppLook()   { juce::LookAndFeel::setDefaultLookAndFeel (&look); }
    ~ScopedAppLook()  { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); }

    CustomLookAndFeel look;

private:
    JUCE_DECLARE_NON_COPYABLE (ScopedAppLook)
};
