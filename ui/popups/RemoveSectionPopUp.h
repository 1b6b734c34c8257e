#pragma once

#include "ui/popups/PopUpPanels.h"
#include "ui/widgets/IconTextButton.h"
#include "ui/widgets/PopUpBase.h"

#include <functional>

/**
    "Remove section ?": asks before a section is removed. "Cancel" keeps it,
    "Yes, remove" (a red button with a cross) and Return (with any
    modifiers) remove it through the opener's callbacks. Every other key,
    Escape included, goes on to the call-out box. The pop-up takes the
    keyboard focus itself.

    300 x 104 px: a title row and a button row. Message thread only.
*/
class RemoveSectionPopUp final : public PopUpBase
{
public:
    RemoveSectionPopUp();
    ~RemoveSectionPopUp() override;

    /** Keep the section (the opener closes the box). */
    std::function<void()> onCancel;

    /** Remove the section. */
    std::function<void()> onConfirm;

    /** The confirm button's red. */
    static const juce::Colour confirmColour;

    bool keyPressed (const juce::KeyPress& key) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    juce::TextButton cancelButton { "Cancel" };
    IconTextButton confirmButton { "Yes, remove", juce::DrawableButton::ImageFitted };

private:
    //==============================================================================
    void confirm();

    GroupedRowPanels rows { { 52, 52 } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RemoveSectionPopUp)
};
