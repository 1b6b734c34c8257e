/*
 * Puts one question to the user and turns the answer into one of two callbacks. A click on the
 * confirm button and the Return key share a single route, confirm(), and neither answer calls
 * close() here.
 */
#include "RemoveSectionPopUp.h"

#include "BinaryData.h"
#include "ui/look/Icons.h"

const juce::Colour RemoveSectionPopUp::confirmColour { 0xffba2e0b };

RemoveSectionPopUp::RemoveSectionPopUp()
    : PopUpBase ("Remove section ?")
{
    addAndMakeVisible ({ &cancelButton, &confirmButton });

    const juce::DrawableImage cross (icons::getImage (BinaryData::closeIcon_png, BinaryData::closeIcon_pngSize));
    confirmButton.setImages (&cross);
    confirmButton.setColour (juce::DrawableButton::backgroundColourId, confirmColour);

    cancelButton.onClick = [this]
    {
        if (onCancel)
            onCancel();
    };

    confirmButton.onClick = [this] { confirm(); };
    setWantsKeyboardFocus (true);
}

RemoveSectionPopUp::~RemoveSectionPopUp() = default;

bool RemoveSectionPopUp::keyPressed (const juce::KeyPress& key)
{
    // Compares the key code alone, so Shift+Return confirms as well; comparing whole KeyPress
    // objects would take the modifiers into account.
    if (key.getKeyCode() != juce::KeyPress::returnKey)
        return false;

    confirm();
    return true;
}

void RemoveSectionPopUp::paint (juce::Graphics& g)
{
    rows.paint (g);
}

void RemoveSectionPopUp::resized()
{
    PopUpBase::resized();
    rows.layout (getWidth());
    layoutTitleAndButtonPair (rows, getWidth(), *titleLabel, cancelButton, confirmButton);
}

void RemoveSectionPopUp::confirm()
{
    if (onConfirm)
        onConfirm();
}
