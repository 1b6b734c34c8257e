#include "DynamicComboBox.h"

#include "BinaryData.h"
#include "model/arrangement/ScorePartTypes.h"

DynamicComboBox::DynamicComboBox()
{
    for (int type = 0; type < numTypes; ++type)
    {
        juce::PopupMenu::Item item (juce::String (scorePartTypeName (type)));
        item.itemID = type + 1;
        item.image = createTypeIcon (type);
        getRootMenu()->addItem (std::move (item));
    }
}

DynamicComboBox::~DynamicComboBox() = default;

std::unique_ptr<juce::Drawable> DynamicComboBox::createTypeIcon (int type)
{
    const auto make = [] (const char* data, int size) { return juce::Drawable::createFromImageData (data, (size_t) size); };

    switch (type)
    {
        case Start:     return make (BinaryData::preset_start_svg, BinaryData::preset_start_svgSize);
        case BuildUp:   return make (BinaryData::preset_build_up_svg, BinaryData::preset_build_up_svgSize);
        case Climax:    return make (BinaryData::climaxIcon_svg, BinaryData::climaxIcon_svgSize);
        case BuildDown: return make (BinaryData::preset_build_down_svg, BinaryData::preset_build_down_svgSize);
        case SonicLogo: return make (BinaryData::sonicLogoIcon_svg, BinaryData::sonicLogoIcon_svgSize);
        default:        return make (BinaryData::silenceIcon_svg, BinaryData::silenceIcon_svgSize);
    }
}
