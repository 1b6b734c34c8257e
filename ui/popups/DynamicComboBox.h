#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The section-type combo box: the six section types in table order, each
    with its icon, as items 1 ... 6 (item id = section type + 1).
    Message thread only.
*/
class DynamicComboBox final : public juce::ComboBox
{
public:
    DynamicComboBox();
    ~DynamicComboBox() override;

    static constexpr int numTypes = 6;

    /** The icon of a section type, made fresh from the embedded drawing;
        the empty Silence drawing for any type outside the table. */
    static std::unique_ptr<juce::Drawable> createTypeIcon (int type);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DynamicComboBox)
};
