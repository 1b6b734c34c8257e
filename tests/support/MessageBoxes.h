#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/**
    The message boxes on the desktop, as a user sees them: find one by its
    title and answer it by a button's text or a key. Display suites only.
    Message thread (the test's thread).
*/
namespace messageboxes
{
/** The alert windows on the desktop, oldest first. */
std::vector<juce::AlertWindow*> openBoxes();

/** The titles of the open boxes, oldest first. */
juce::StringArray openTitles();

/** The open box with that title, or null. */
juce::AlertWindow* find (const juce::String& title);

/** Pumps the message loop until a box with that title is open (at most
    timeoutMs); returns it, or null. */
juce::AlertWindow* waitFor (const juce::String& title, int timeoutMs = 60000);

/** Clicks the box's button of that text; false when it has none. */
bool press (juce::AlertWindow& box, const juce::String& buttonText);

/** The box's message (without the title that its description starts with). */
juce::String message (juce::AlertWindow& box);

/** Sends a key to the box as its window would (a button's shortcut, Escape). */
bool pressKey (juce::AlertWindow& box, const juce::KeyPress& key);

/** The button texts of a box, in order. */
juce::StringArray buttonTexts (juce::AlertWindow& box);

/** A picture of the window that holds component, with every open box
    drawn over it where it stands on the screen (for the gallery). */
juce::Image snapshotWithBoxes (juce::Component& component);

/** Closes every open box (as if dismissed) and pumps until they are gone. */
void closeAll();
} // namespace messageboxes
