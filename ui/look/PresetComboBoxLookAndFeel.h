#pragma once

#include "ui/look/CustomLookAndFeel.h"

#include <utility>

/**
    The look of the section-type combo box of the section settings: the
    application's combo box with the icon of the chosen section type in a
    square 6 px inside its left end. Message thread only.
*/
class PresetComboBoxLookAndFeel : public CustomLookAndFeel
{
public:
    PresetComboBoxLookAndFeel() = default;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown,
                       int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;

    /** The embedded SVG {data, size} of the icon of a selected item index: 0
        to 4 the icons of Start, Build Up, Climax, Build Down and Sonic Logo;
        5 (Silence), -1 (nothing selected) and any other index the empty
        Silence icon. */
    static std::pair<const char*, int> iconFor (int selectedIndex);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetComboBoxLookAndFeel)
};
