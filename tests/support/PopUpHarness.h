#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/**
    A window on the test's virtual display with a button to point at, and
    pop-ups launched from it in call-out boxes the way the editor page
    launches them: asynchronous, modal, owning their content, 300 px wide
    with an arrow of 10. Display suites only (call prepareBareXServer()
    first). Message thread.
*/
class PopUpHarness
{
public:
    PopUpHarness();
    ~PopUpHarness();

    /** Sizes the pop-up (300 x height), shows it in a call-out box pointing
        at the anchor and waits until the box is on screen with the keyboard
        focus inside it. Returns the box, or null when it never showed. */
    juce::CallOutBox* open (std::unique_ptr<juce::Component> popUp, int height);

    /** The box opened last while it is still alive. */
    juce::CallOutBox* getBox() const   { return box.getComponent(); }

    /** Delivers a key press to the box's window as the system does: to the
        focused component first, then up through its parents and the box
        (with any key listeners attached to them). True when it was used. */
    bool pressKey (const juce::KeyPress& key);

    /** Types text, one key press per character, as pressKey. */
    void type (const juce::String& text);

    /** A left click through the window's own peer at a point of the window
        away from the box: what dismisses a call-out box. */
    void clickOutside();

    /** A left click through the peer of a control's window, at the
        control's centre or at a point of the control. */
    static void click (juce::Component& control);
    static void click (juce::Component& control, juce::Point<int> position);

    /** Runs the message loop until the condition holds or the time is up;
        returns the condition. */
    static bool waitUntil (const std::function<bool()>& condition, int timeoutMs = 60000);

    /** Runs the message loop for a while. */
    static void pump (int milliseconds);

    /** The number of call-out boxes on the desktop. */
    static int countOpenBoxes();

    juce::Component window;
    juce::TextButton anchor { "Anchor" };
    juce::Component::SafePointer<juce::CallOutBox> box;

private:
    JUCE_DECLARE_NON_COPYABLE (PopUpHarness)
};

/** Records the description of every key that reaches it and uses them all:
    stands for the application's command keys, which the editor attaches to
    its call-out boxes. */
struct RecordingKeyListener : public juce::KeyListener
{
    bool keyPressed (const juce::KeyPress& key, juce::Component*) override
    {
        keys.add (key.getTextDescription());
        return true;
    }

    juce::StringArray keys;
};
