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
