/*
 * Tests the section settings pop-up and its type combo outside a box. SettingsProbe builds a
 * section, opens the pop-up's controls on it and writes every callback into one list, so the tests
 * can check both what was reported and in which order. Choosing a type first updates the other
 * controls and then reports, and the Sonic Logo type is the one that disables them. Clicks arrive
 * through the message loop and need pumping, whereas synchronous combo changes do not.
 */
#include "ui/popups/SectionSettingsPopUp.h"

#include "model/project/Section.h"

#include "support/AppLook.h"
#include "support/MessageLoop.h"
#include "support/Gallery.h"

#include <gtest/gtest.h>

namespace
{
/** A pop-up for a section, recording every report in order. */
struct SettingsProbe
{
    // The theme flag is set before the pop-up is built, since the toggle takes its first state
    // from the section. Pumping at the end, with the callbacks in place, would bring any belated
    // report of the initial state into the list. The callbacks capture this, so a probe must stay
    // where it was created.
    explicit SettingsProbe (ScorePartType type, bool usesTheme = false)
        : section (type)
    {
        section.usesTheme = usesTheme;
        popUp = std::make_unique<SectionSettingsPopUp> (section);
        popUp->setSize (300, 248);
        popUp->onReshuffle = [this] { calls.push_back ("reshuffle"); };
        popUp->onBrandMelodyChanged = [this] (bool on) { calls.push_back (on ? "brand on" : "brand off"); };
        popUp->onSectionTypeChanged = [this] (ScorePartType newType)
        {
            // The controls follow the new type before the opener hears of it.
            calls.push_back ("type " + juce::String ((int) newType) + (popUp->reshuffleButton.isEnabled() ? " enabled" : " disabled"));
        };
        pumpMessages (30);
    }

    // Declared before popUp, so it is built first and destroyed last, and the pop-up never
    // outlives the section it was made for.
    Section section;
    std::unique_ptr<SectionSettingsPopUp> popUp;
    std::vector<juce::String> calls;
};
} // namespace

TEST (SectionSettingsPopUp, ComboListsTheSixTypesWithIcons)
{
    DynamicComboBox combo;
    const char* names[] = { "Start", "Build Up", "Climax", "Build Down", "Sonic Logo", "Silence" };
    // Has to be fatal, because the loop uses the position of each item as a subscript into the six
    // names.
    ASSERT_EQ (combo.getNumItems(), 6);

    int index = 0;

    for (juce::PopupMenu::MenuItemIterator it (*combo.getRootMenu()); it.next(); ++index)
    {
        SCOPED_TRACE (index);
        const auto& item = it.getItem();
        EXPECT_EQ (item.itemID, index + 1);
        EXPECT_EQ (item.text, names[index]);
        EXPECT_TRUE (item.isEnabled);
        EXPECT_FALSE (item.isTicked);
        EXPECT_NE (item.image, nullptr);
    }

    // Filling the list selects nothing: 0 is JUCE's id for no selection, which is why the item ids
    // start at 1.
    EXPECT_EQ (combo.getSelectedId(), 0);
}

TEST (SectionSettingsPopUp, ControlsShowTheSectionAndSonicLogoDisablesTheRest)
{
    for (int type = 0; type < 6; ++type)
    {
        SCOPED_TRACE (type);
        // Only Climax gets the theme flag, so the toggle has to follow the section and cannot pass
        // with a fixed state. Sonic Logo, for example, is type 4: the combo shows id 5 and the
        // other controls are disabled.
        SettingsProbe probe ((ScorePartType) type, type == Climax);
        auto& popUp = *probe.popUp;
        const auto applies = type != SonicLogo;

        EXPECT_EQ (popUp.typeCombo.getSelectedId(), type + 1);
        EXPECT_EQ (popUp.typeCombo.getText(), juce::String (scorePartTypeName (type)));
        EXPECT_EQ (popUp.brandToggle.getToggleState(), type == Climax);
        EXPECT_EQ (popUp.brandToggle.isEnabled(), applies);
        EXPECT_EQ (popUp.brandIcon.isEnabled(), applies);
        EXPECT_EQ (popUp.reshuffleButton.isEnabled(), applies);
        EXPECT_TRUE (probe.calls.empty()); // the initial state reports nothing
    }
}

TEST (SectionSettingsPopUp, ChoosingATypeEnablesTheControlsBeforeReporting)
{
    SettingsProbe probe (SonicLogo);
    auto& combo = probe.popUp->typeCombo;

    // Synchronous notification runs the handler inside each call, so no pumping is needed. The
    // three steps cross the Sonic Logo boundary in both directions: enabled, disabled and enabled
    // again.
    combo.setSelectedId (BuildUp + 1, juce::sendNotificationSync);
    combo.setSelectedId (SonicLogo + 1, juce::sendNotificationSync);
    combo.setSelectedId (Silence + 1, juce::sendNotificationSync);

    EXPECT_EQ (probe.calls, (std::vector<juce::String> { "type 1 enabled", "type 4 disabled", "type 5 enabled" }));
}

TEST (SectionSettingsPopUp, ToggleAndReshuffleReportTheirClicks)
{
    SettingsProbe probe (Start);
    auto& popUp = *probe.popUp;

    // triggerClick only posts the click, so each one is pumped through before the next. The two
    // clicks on the toggle flip it on and then off again.
    popUp.brandToggle.triggerClick();
    pumpMessages (30);
    popUp.brandToggle.triggerClick();
    pumpMessages (30);
    popUp.reshuffleButton.triggerClick();
    pumpMessages (30);

    EXPECT_EQ (probe.calls, (std::vector<juce::String> { "brand on", "brand off", "reshuffle" }));
}

TEST (SectionSettingsPopUp, LayoutAtTheEditorSize)
{
    const ScopedAppLook appLook;
    SettingsProbe probe (Climax, true);
    auto& popUp = *probe.popUp;

    EXPECT_EQ (popUp.getTitleLabel().getText(), "Customize section");
    EXPECT_EQ (popUp.getTitleLabel().getBounds(), juce::Rectangle<int> (16, 6, 268, 40));
    EXPECT_EQ (popUp.typeCombo.getBounds(), juce::Rectangle<int> (16, 68, 268, 40));
    EXPECT_EQ (popUp.brandToggle.getBounds(), juce::Rectangle<int> (16, 130, 268, 40));
    EXPECT_EQ (popUp.reshuffleButton.getBounds(), juce::Rectangle<int> (16, 192, 268, 40));
    // The icon lies over the toggle, centred in its height: 130 + (40 - 20) / 2 = 140.
    EXPECT_EQ (popUp.brandIcon.getBounds(), juce::Rectangle<int> (156, 140, 20, 20));
    EXPECT_EQ (popUp.brandToggle.getButtonText(), "Add Brand Melody");
    EXPECT_EQ (popUp.reshuffleButton.getButtonText(), "Reshuffle");
    EXPECT_EQ (popUp.typeCombo.findColour (juce::ComboBox::textColourId), juce::Colours::white);

    gallery::saveComponent ("SectionSettingsPopUp", popUp);
}
