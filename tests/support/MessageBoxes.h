#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/**
    The program's questions and errors are asynchronous message boxes: alert
    windows of their own on the desktop, answered later. These helpers find
    them among the desktop's windows and answer them by their buttons, as a
    user would. Message thread (the test's thread).
*/
namespace messageBoxes
{
/** Every message box on the desktop now, oldest first. */
std::vector<juce::AlertWindow*> findAll();

/** A box's message (its title is its name). */
juce::String messageOf (const juce::AlertWindow& box);

/** The texts of a box's buttons, left to right. */
juce::StringArray buttonTexts (const juce::AlertWindow& box);

/** Pumps the message loop until a box whose message is exactly message
    shows, or timeoutMs passed; nullptr then. */
juce::AlertWindow* waitFor (const juce::String& message, int timeoutMs = 5000);

/** Clicks the box's button with that text (the click is handled on the
    message loop, which this pumps until the box is gone); false when the
    box has no such button or stays. */
bool press (juce::AlertWindow& box, const juce::String& buttonText, int timeoutMs = 5000);

/** waitFor, then press; false when either fails. */
bool answer (const juce::String& message, const juce::String& buttonText, int timeoutMs = 5000);

/** The messages of the boxes showing now, for failure messages. */
juce::StringArray showingMessages();
} // namespace messageBoxes
