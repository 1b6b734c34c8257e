#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/**
    Helpers for the tests of the application shell and its pages: keys
    delivered as the system delivers them, and a stand-in web browser.
    Display suites only. Message thread (the test's thread).
*/
namespace shelltest
{
/** Delivers a key press to the window of component as the system does: to
    the focused component first, then up through its parents and their key
    listeners. True when some component used it. */
bool pressKey (juce::Component& inWindow, const juce::KeyPress& key);

/** Types text into the focused component, one key press per character.
    Like a user who waits for the caret, each key waits (up to a second) until
    the component that had the focus when typing began has it again: a late
    focus event from the X server may take it to the window for a moment. */
void type (juce::Component& inWindow, const juce::String& text);

/** Runs the message loop until the condition holds or the time is up;
    returns the condition. */
bool pumpUntil (const std::function<bool()>& condition, int timeoutMs = 60000);

/**
    Puts a stand-in "xdg-open" first on PATH while it lives, which records
    the address it is asked to open instead of starting a browser: the
    framework opens web pages through it.
*/
class BrowserStub
{
public:
    BrowserStub();
    ~BrowserStub();

    /** The addresses opened so far, oldest first. */
    juce::StringArray openedAddresses() const;

    /** Pumps until count addresses were opened (at most timeoutMs). */
    juce::StringArray waitForAddresses (int count, int timeoutMs = 60000) const;

private:
    juce::File folder;
    juce::File record;
    juce::String previousPath;

    JUCE_DECLARE_NON_COPYABLE (BrowserStub)
};

/**
    Leaves PATH with nothing that opens web pages while it lives (one empty
    folder), as on a machine without a browser. No PATH hides the system's
    chosen browser (/etc/alternatives/x-www-browser): where it exists,
    isPossible() is false and the test should skip.
*/
class NoBrowser
{
public:
    NoBrowser();
    ~NoBrowser();

    static bool isPossible();

private:
    juce::File folder;
    juce::String previousPath;

    JUCE_DECLARE_NON_COPYABLE (NoBrowser)
};
} // namespace shelltest
