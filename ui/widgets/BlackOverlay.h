#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The veil that dims the editor page while the package selector is open:
    the page background at alpha 0x99 over the whole component. It has no
    state of its own; its owner shows and hides it.

    Message thread only.
*/
class BlackOverlay : public juce::Component
{
public:
    BlackOverlay() = default;
    ~BlackOverlay() override = default;

    /** The colour of the veil. */
    static juce::Colour colour();

    void paint (juce::Graphics&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BlackOverlay)
};
