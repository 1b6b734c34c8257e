/*
 * Adds an icon to the application's combo box drawing. Each paint maps the box's selected index to
 * embedded SVG data, fetches the shared parsed drawable for it and fits that into a square at the
 * left.
 */
#include "PresetComboBoxLookAndFeel.h"

#include "BinaryData.h"
#include "ui/look/Icons.h"
#include "ui/look/LookDrawing.h"

std::pair<const char*, int> PresetComboBoxLookAndFeel::iconFor (int selectedIndex)
{
    // The cases follow the item's position in the list, not its id, so reordering the combo box's
    // items means reordering these too.
    switch (selectedIndex)
    {
        case 0: return { BinaryData::preset_start_svg, BinaryData::preset_start_svgSize };
        case 1: return { BinaryData::preset_build_up_svg, BinaryData::preset_build_up_svgSize };
        case 2: return { BinaryData::climaxIcon_svg, BinaryData::climaxIcon_svgSize };
        case 3: return { BinaryData::preset_build_down_svg, BinaryData::preset_build_down_svgSize };
        case 4: return { BinaryData::sonicLogoIcon_svg, BinaryData::sonicLogoIcon_svgSize };
        default: return { BinaryData::silenceIcon_svg, BinaryData::silenceIcon_svgSize };
    }
}

void PresetComboBoxLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown,
                                              int buttonX, int buttonY, int buttonW, int buttonH,
                                              juce::ComboBox& comboBox)
{
    // The base drawing goes first so that it cannot paint over the icon.
    CustomLookAndFeel::drawComboBox (g, width, height, isButtonDown, buttonX, buttonY, buttonW, buttonH, comboBox);

    const auto [data, size] = iconFor (comboBox.getSelectedItemIndex());
    // Leaves 6 px above and below: a height of 30 gives an 18-px square from 6 to 24. Below a
    // height of 12 this is negative, and box raises it to 0.
    const auto side = (float) height - 12.0f;

    if (const auto* icon = icons::getDrawable (data, size))
        icons::drawFitted (g, *icon, lookDrawing::box (6.0f, 6.0f, side, side));
}
