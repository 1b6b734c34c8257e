#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    Draws a window anew, and tells the framework where the pointer really is,
    whenever the window comes back to the front: restored after being
    minimised, raised, or shown again.

    While a window is minimised its content never hears that the pointer
    left it: the framework takes the pointer for still being where it was
    last seen in the window (the window's bounds still hold that place), and
    a part that was under the pointer keeps its hover look after the window
    comes back, until the pointer moves over the window again, however far
    away the pointer is. On the window's return this asks the X server where
    the pointer is, and when the part under it is not the one the framework
    counts under the mouse, sends the framework a move to that place (the old
    part hears that the mouse left, the new one that it came), then repaints
    the whole window in its current state.

    A press brings a window to the front too: then nothing is done (the
    press itself tells the framework where the pointer is).

    It follows the top-level window of the component it is given, also when
    the component is put into a window later. Message thread only.
*/
namespace platform
{
class RefreshOnReturn final : private juce::ComponentListener
{
public:
    explicit RefreshOnReturn (juce::Component& content);
    ~RefreshOnReturn() override;

private:
    void componentParentHierarchyChanged (juce::Component&) override;
    void componentBroughtToFront (juce::Component&) override;

    /** Watches the content's top-level window, and only that one. */
    void followWindow();

    /** Runs once the window's return has been handled by the framework. */
    void refresh();

    juce::Component& content;
    juce::Component::SafePointer<juce::Component> window;

    JUCE_DECLARE_WEAK_REFERENCEABLE (RefreshOnReturn)
    JUCE_DECLARE_NON_COPYABLE (RefreshOnReturn)
};
} // namespace platform
