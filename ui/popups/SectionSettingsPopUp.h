#pragma once

#include "model/arrangement/ScorePartTypes.h"
#include "ui/look/PresetComboBoxLookAndFeel.h"
#include "ui/popups/DynamicComboBox.h"
#include "ui/popups/PopUpPanels.h"
#include "ui/widgets/IconTextButton.h"
#include "ui/widgets/PopUpBase.h"

#include <functional>

struct Section;

/**
    "Customize section": the three edits of one section, each reported to
    the opener, which performs it: its type (a combo box of the six types),
    the brand melody ("Add Brand Melody") and a new random fill
    ("Reshuffle"). The brand melody and Reshuffle do not apply to a Sonic
    Logo section and are disabled while that type is chosen.

    The controls show the section as it was when the pop-up was made; the
    section is read only by the constructor, never kept. The initial state
    reports nothing.

    300 x 248 px: a title row and three control rows. Message thread only.
*/
class SectionSettingsPopUp final : public PopUpBase
{
public:
    explicit SectionSettingsPopUp (const Section& section);
    ~SectionSettingsPopUp() override;

    /** Fill the section anew. */
    std::function<void()> onReshuffle;

    /** Add (true) or remove (false) the brand melody. */
    std::function<void (bool on)> onBrandMelodyChanged;

    /** Change the section's type. */
    std::function<void (ScorePartType type)> onSectionTypeChanged;

    /** Enables the brand melody and Reshuffle for every type but Sonic Logo. */
    void updateEnablement();

    void paint (juce::Graphics& g) override;
    void resized() override;

    DynamicComboBox typeCombo;
    juce::ToggleButton brandToggle { "Add Brand Melody" };
    juce::ImageComponent brandIcon;
    IconTextButton reshuffleButton { "Reshuffle", juce::DrawableButton::ImageFitted };

private:
    //==============================================================================
    PresetComboBoxLookAndFeel comboLookAndFeel;
    GroupedRowPanels rows { { 52, 72, 52, 72 } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SectionSettingsPopUp)
};
