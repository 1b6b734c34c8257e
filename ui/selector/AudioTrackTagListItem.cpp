/*
 * Shows one option of the tick model as a row and sends clicks back to it. A click on the row
 * itself flips the model's tick and then updates the check box, while a click on the check box
 * flips the box first and copies its state to the model. The model stays the authority: setIndex
 * reloads text and tick from it whenever the row is reused.
 */
#include "AudioTrackTagListItem.h"

#include "ui/look/AppFonts.h"
#include "ui/look/Palette.h"
#include "ui/selector/AudioTrackTagListBoxModel.h"

AudioTrackTagListItem::AudioTrackTagListItem (AudioTrackTagListBoxModel* modelToUse, int rowIndex)
    : model (modelToUse)
{
    label.setFont (getAppFont (6));
    label.setColour (juce::Label::textColourId, Palette::text);
    label.setJustificationType (juce::Justification::left);
    // Lets clicks on the text fall through to the row's mouseUp.
    label.setInterceptsMouseClicks (false, false);

    checkBox.setClickingTogglesState (true);
    checkBox.setWantsKeyboardFocus (false);
    checkBox.setLookAndFeel (&checkBoxLook);
    checkBox.addListener (this);

    addAndMakeVisible (label);
    addAndMakeVisible (checkBox);
    setIndex (rowIndex);
}

AudioTrackTagListItem::~AudioTrackTagListItem()
{
    checkBox.removeListener (this);
    // The look is declared after the check box and so destroyed before it; the box must let go of
    // it first.
    checkBox.setLookAndFeel (nullptr);
}

void AudioTrackTagListItem::setIndex (int rowIndex)
{
    index = rowIndex;
    label.setText (model != nullptr ? model->getOption (index) : juce::String(), juce::dontSendNotification);
    // Silent, because a notification would reach buttonClicked and write the tick back to the
    // model.
    checkBox.setToggleState (model != nullptr && model->isSelected (index), juce::dontSendNotification);
    repaint();
}

void AudioTrackTagListItem::mouseUp (const juce::MouseEvent&)
{
    if (model == nullptr)
        return;

    const auto ticked = ! model->isSelected (index);
    // The model's callback may delete this row, so members are touched afterwards only if the row
    // still exists. The tick is then read again, since the callback may have changed it too.
    const SafePointer<AudioTrackTagListItem> self (this);
    model->setSelected (index, ticked);

    if (self != nullptr)
        checkBox.setToggleState (model->isSelected (index), juce::dontSendNotification);
}

void AudioTrackTagListItem::resized()
{
    const auto h = static_cast<float> (getHeight());
    const auto x = h / 1.8f;
    const auto side = static_cast<int> (x);

    // A 44 px row gives x = 24.4, hence a 24 px box at y = 10, and the text starts at 12 + 24 + 12
    // = 48.
    checkBox.setBounds (12, static_cast<int> ((h - x) * 0.5f + 1.0f), side, side);
    label.setBounds (checkBox.getRight() + 12, 0, static_cast<int> (static_cast<float> (getWidth()) - x), getHeight());
}

void AudioTrackTagListItem::buttonClicked (juce::Button*)
{
    if (model != nullptr)
        model->setSelected (index, checkBox.getToggleState());
}
