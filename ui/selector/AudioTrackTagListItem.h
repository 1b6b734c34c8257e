#pragma once

#include "ui/look/CheckBoxLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

class AudioTrackTagListBoxModel;

/**
    One row of a filter drop-down: a check box and the option's text. A click
    anywhere on the row, or on the check box, flips the option's tick in the
    model, which then runs its onChange.

    Message thread only.
*/
class AudioTrackTagListItem final : public juce::Component
    , private juce::Button::Listener
{
public:
    AudioTrackTagListItem (AudioTrackTagListBoxModel* model, int index);
    ~AudioTrackTagListItem() override;

    /** Shows option index of the model: its text and its tick. */
    void setIndex (int index);
    int getIndex() const noexcept { return index; }

    const juce::Label& getLabel() const noexcept { return label; }
    juce::ToggleButton& getCheckBox() noexcept { return checkBox; }

    //==============================================================================
    void mouseUp (const juce::MouseEvent&) override;
    void resized() override;

private:
    void buttonClicked (juce::Button*) override;

    AudioTrackTagListBoxModel* model = nullptr;
    int index = 0;
    juce::Label label;
    juce::ToggleButton checkBox;
    CheckBoxLookAndFeel checkBoxLook;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioTrackTagListItem)
};
