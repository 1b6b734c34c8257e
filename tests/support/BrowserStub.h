#pragma once

#include <juce_core/juce_core.h>

/**
    Stands in for the desktop's browser while it lives: an executable
    "xdg-open" first on PATH that appends its argument, as one line, to a
    record file and exits 0 (a failing one would make the opener try the
    next browser of its list). PATH is restored when the stub goes.

    Opening a page starts the stub in a child process that nobody waits for,
    so tests wait for its record with waitForAddresses. Message thread.
*/
class BrowserStub
{
public:
    BrowserStub();
    ~BrowserStub();

    /** Every address recorded so far, oldest first. */
    juce::StringArray getAddresses() const;

    /** Runs the message loop until count addresses were recorded (or 5 s
        passed) and returns what was recorded. */
    juce::StringArray waitForAddresses (int count) const;

private:
    juce::TemporaryFile folder;
    juce::File record;
    juce::String previousPath;
    bool hadPath = false;

    JUCE_DECLARE_NON_COPYABLE (BrowserStub)
};
