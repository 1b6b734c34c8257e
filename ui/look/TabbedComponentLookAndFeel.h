#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The look of the history pop-up's tabs: the front tab filled with the
    accent inside a white 2-px frame, white text; the other tabs only their
    text, white at alpha 0x99. Message thread only.
*/
class TabbedComponentLookAndFeel : public juce::LookAndFeel_V4
{
public:
    TabbedComponentLookAndFeel() = default;

    void drawTabButton (juce::TabBarButton&, juce::Graphics&, bool isMouseOver, bool isMouseDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TabbedComponentLookAndFeel)
};
