/*
 * Fills the combo box's menu once, at construction, pairing each type's name with its icon.
 */
#include "DynamicComboBox.h"

#include "model/arrangement/ScorePartTypes.h"
#include "ui/look/Icons.h"
#include "ui/look/PresetComboBoxLookAndFeel.h"

DynamicComboBox::DynamicComboBox()
{
    for (int type = 0; type < numTypes; ++type)
    {
        juce::PopupMenu::Item item (juce::String (scorePartTypeName (type)));
        // Ids start at 1 because a combo box reads id 0 as no selection: type 0 gets id 1, type 5
        // id 6.
        item.itemID = type + 1;
        item.image = createTypeIcon (type);
        getRootMenu()->addItem (std::move (item));
    }
}

DynamicComboBox::~DynamicComboBox() = default;

std::unique_ptr<juce::Drawable> DynamicComboBox::createTypeIcon (int type)
{
    const auto [data, size] = PresetComboBoxLookAndFeel::iconFor (type);
    return icons::createDrawable (data, size);
}
