#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A left-button mouse event at a position of a component, for calling its
    mouse handlers directly (no window needed). Message thread. */
inline juce::MouseEvent mouseEventAt (juce::Component& component, juce::Point<float> position)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    return { source, position, juce::ModifierKeys::leftButtonModifier, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
             &component, &component, now, position, now, 1, false };
}

/** Hands a mouse event to a window's peer as the framework's X event handler
    does: the framework's current modifiers take the event's buttons first.
    While a button is held the framework ignores the X server's own crossing
    events (a window mapped or a grab taken elsewhere), which would otherwise
    move the mouse to another window and end a drag made of such events in
    the middle. Message thread. */
inline void sendToPeer (juce::ComponentPeer& peer, juce::Point<float> position, juce::ModifierKeys modifiers, juce::int64 time)
{
    juce::ModifierKeys::currentModifiers = modifiers;
    peer.handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, modifiers,
                           juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time);
}
