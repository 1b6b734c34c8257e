#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

struct Section;

/**
    The round erase button in a section box's top right corner: a disc in the
    section's colour (a shade lighter under the mouse) with the cross icon.
    It never takes the keyboard focus, so a click on it leaves the focus
    where it was and Return cannot press it again.

    Message thread only.
*/
class EraseSectionButton : public juce::TextButton
{
public:
    /** The section (not owned) gives the colour; it must outlive the button
        or be null. */
    explicit EraseSectionButton (Section* section);
    ~EraseSectionButton() override = default;

    /** Draws the disc and the icon; the look-and-feel is not used. */
    void paint (juce::Graphics&) override;

    /** Hides the button when the pointer leaves it for a place outside its
        box (the box hides it when the pointer leaves the box itself). */
    void mouseExit (const juce::MouseEvent&) override;

private:
    Section* section;
    juce::Image closeIcon;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EraseSectionButton)
};
