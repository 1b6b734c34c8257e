/*
 * Shows a section's type and brand melody setting and turns each edit into a callback. The section
 * is read once, in the constructor; from then on the controls hold the state. A combo box id is
 * the type's value plus one, a shift that the constructor, the change handler and
 * updateEnablement() must all apply alike.
 */
#include "SectionSettingsPopUp.h"

#include "BinaryData.h"
#include "model/project/Section.h"
#include "ui/look/Icons.h"
#include "ui/look/Palette.h"

SectionSettingsPopUp::SectionSettingsPopUp (const Section& section)
    : PopUpBase ("Customize section")
{
    addAndMakeVisible ({ &typeCombo, &brandToggle, &brandIcon, &reshuffleButton });

    brandIcon.setImage (icons::getImage (BinaryData::brandMelodyIcon_png, BinaryData::brandMelodyIcon_pngSize),
                        juce::RectanglePlacement::centred);

    const juce::DrawableImage reshuffleIcon (icons::getImage (BinaryData::reshuffleIcon_png, BinaryData::reshuffleIcon_pngSize));
    reshuffleButton.setButtonText ("Reshuffle");
    reshuffleButton.setImages (&reshuffleIcon);

    brandToggle.onClick = [this]
    {
        if (onBrandMelodyChanged)
            onBrandMelodyChanged (brandToggle.getToggleState());
    };

    reshuffleButton.onClick = [this]
    {
        if (onReshuffle)
            onReshuffle();
    };

    typeCombo.setLookAndFeel (&comboLookAndFeel);
    typeCombo.setColour (juce::ComboBox::textColourId, Palette::dimText);
    typeCombo.onChange = [this]
    {
        updateEnablement();

        if (onSectionTypeChanged)
            onSectionTypeChanged (static_cast<ScorePartType> (typeCombo.getSelectedId() - 1));
    };

    // ComboBox keeps id 0 for "nothing selected", so type value 0 has to become id 1. Setting it
    // silently skips onChange, which is why updateEnablement() is called by hand below.
    typeCombo.setSelectedId (section.type + 1, juce::dontSendNotification);
    brandToggle.setToggleState (section.usesTheme, juce::dontSendNotification);
    updateEnablement();
}

SectionSettingsPopUp::~SectionSettingsPopUp()
{
    // The look-and-feel is declared after the combo box and so is destroyed before it; the box
    // must let go of it first.
    typeCombo.setLookAndFeel (nullptr);
}

void SectionSettingsPopUp::updateEnablement()
{
    const auto applies = typeCombo.getSelectedId() != SonicLogo + 1;

    brandToggle.setEnabled (applies);
    reshuffleButton.setEnabled (applies);
    brandIcon.setEnabled (applies);
}

void SectionSettingsPopUp::paint (juce::Graphics& g)
{
    rows.paint (g);
}

void SectionSettingsPopUp::resized()
{
    PopUpBase::resized();
    typeCombo.setColour (juce::ComboBox::textColourId, Palette::text);
    rows.layout (getWidth());

    juce::Component* const controls[] = { titleLabel.get(), &typeCombo, &brandToggle, &reshuffleButton };

    for (size_t row = 0; row < std::size (controls); ++row)
        controls[row]->setBounds (rows.getControlBounds (row, getWidth()));

    // Reads the toggle's position, so it has to come after the loop that places the toggle.
    brandIcon.setBounds (156, brandToggle.getY() + 10, 20, 20);
}
