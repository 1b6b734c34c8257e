/*
 * Edits a gain in decibels held elsewhere, with the slider as the single route to it. The buttons
 * and arrow keys only set the slider's value; its change handler writes the gain and then reports
 * it. Those settings notify asynchronously, so the gain follows on a later message, not within the
 * click or key press.
 */
#include "VolumePopUp.h"

VolumePopUp::VolumePopUp (const juce::String& title, float& gainToEdit)
    : PopUpBase (title)
    , gain (gainToEdit)
{
    speakerLookAndFeel.drawBackground = false;
    speakerLookAndFeel.muted = false;
    muteLookAndFeel.drawBackground = false;
    muteLookAndFeel.muted = true;
    speakerButton.setLookAndFeel (&speakerLookAndFeel);
    muteButton.setLookAndFeel (&muteLookAndFeel);

    for (auto* button : { &speakerButton, &muteButton })
        button->setWantsKeyboardFocus (false);

    addAndMakeVisible ({ &speakerButton, &muteButton });

    slider.setRange (minimumDb, maximumDb, 0.0);
    // The notification arrives after the constructor has finished, so the handler assigned below
    // still receives it. The slider clamps to its range: a gain of -70 would be written back as
    // -60.
    slider.setValue (gain, juce::sendNotificationAsync);
    slider.setLookAndFeel (&sliderLookAndFeel);
    slider.setWantsKeyboardFocus (false);
    addAndMakeVisible (slider);

    slider.onValueChange = [this]
    {
        const auto value = slider.getValue();
        // Written before the callback, so an opener that reads the project's gain there sees the
        // new level.
        gain = (float) value;

        if (onVolumeChanged)
            onVolumeChanged ((float) value);
    };

    slider.onDragEnd = [this]
    {
        if (onVolumeDragEnded)
            onVolumeDragEnded();
    };

    muteButton.onClick = [this] { slider.setValue (minimumDb, juce::sendNotificationAsync); };
    speakerButton.onClick = [this] { slider.setValue (maximumDb, juce::sendNotificationAsync); };

    setWantsKeyboardFocus (true);
}

VolumePopUp::~VolumePopUp()
{
    // These look-and-feels are declared after the controls and are destroyed first, so each
    // control is detached here.
    slider.setLookAndFeel (nullptr);
    speakerButton.setLookAndFeel (nullptr);
    muteButton.setLookAndFeel (nullptr);
}

bool VolumePopUp::keyPressed (const juce::KeyPress& key)
{
    // This comparison includes the modifiers, so only a plain Return closes; the arrow test below
    // looks at the key code alone.
    if (key == juce::KeyPress (juce::KeyPress::returnKey))
    {
        close();
        return true;
    }

    if (key.isKeyCode (juce::KeyPress::leftKey) || key.isKeyCode (juce::KeyPress::rightKey))
    {
        const auto step = key.isKeyCode (juce::KeyPress::leftKey) ? -keyStepDb : keyStepDb;
        // From -57 dB the left key asks for -63 and gets -60. At the end of the range the key
        // still counts as handled.
        slider.setValue (juce::jlimit (minimumDb, maximumDb, slider.getValue() + step), juce::sendNotificationAsync);
        return true;
    }

    // Escape and the command keys belong to the box around the pop-up: it
    // closes on Escape, and a command closes it before it runs.
    return false;
}

void VolumePopUp::paint (juce::Graphics& g)
{
    rows.paint (g);
}

void VolumePopUp::resized()
{
    PopUpBase::resized();
    rows.layout (getWidth());
    titleLabel->setBounds (rows.getControlBounds (0, getWidth()));

    const auto sliderRow = rows.getControlBounds (1, getWidth());
    const auto buttonSize = 36;
    const auto buttonY = sliderRow.getCentreY() - buttonSize / 2;
    // At a width of 300 the slider runs from 52 to 248, with Mute from 16 to 52 and Speaker from
    // 248 to 284, touching it on either side.
    slider.setBounds (52, sliderRow.getY(), juce::jmax (getWidth() - 104, 0), GroupedRowPanels::controlHeight);
    muteButton.setBounds (16, buttonY, buttonSize, buttonSize);
    speakerButton.setBounds (slider.getRight(), buttonY, buttonSize, buttonSize);
}
