/*
 * Checks the confirmation pop-up without a display, by calling keyPressed and the buttons' onClick
 * directly, so the callbacks have run by the time each call returns. Return and the confirm button
 * lead to onConfirm and the cancel button to onCancel, while other keys are declined so that
 * whatever holds the pop-up can use them.
 */
#include "ui/popups/RemoveSectionPopUp.h"

#include "support/AppLook.h"
#include "support/Gallery.h"

#include <gtest/gtest.h>

TEST (RemoveSectionPopUp, ReturnConfirmsWhateverTheModifiersAndOtherKeysPassOn)
{
    RemoveSectionPopUp popUp;
    int confirmed = 0, cancelled = 0;
    popUp.onConfirm = [&] { ++confirmed; };
    popUp.onCancel = [&] { ++cancelled; };

    using M = juce::ModifierKeys;
    const struct
    {
        juce::KeyPress key;
        bool confirms;
    } cases[] = {
        { juce::KeyPress (juce::KeyPress::returnKey), true },
        { juce::KeyPress (juce::KeyPress::returnKey, M::shiftModifier, 0), true },
        { juce::KeyPress (juce::KeyPress::returnKey, M::ctrlModifier, 0), true },
        { juce::KeyPress (juce::KeyPress::returnKey, M::altModifier, 0), true },
        { juce::KeyPress (juce::KeyPress::escapeKey), false },
        { juce::KeyPress (juce::KeyPress::spaceKey), false },
        { juce::KeyPress ('y'), false },
        { juce::KeyPress (juce::KeyPress::deleteKey), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.key.getTextDescription());
        // Reset for every key, so that the count tells what this key alone did. The cancel count
        // is left to add up, and the check after the loop thus covers all keys, Escape included.
        confirmed = 0;
        EXPECT_EQ (popUp.keyPressed (c.key), c.confirms);
        EXPECT_EQ (confirmed, c.confirms ? 1 : 0);
    }

    EXPECT_EQ (cancelled, 0);
    EXPECT_TRUE (popUp.getWantsKeyboardFocus());
}

TEST (RemoveSectionPopUp, ButtonsAndUnsetCallbacks)
{
    RemoveSectionPopUp popUp;
    std::vector<juce::String> calls;
    popUp.onConfirm = [&] { calls.push_back ("confirm"); };
    popUp.onCancel = [&] { calls.push_back ("cancel"); };
    popUp.cancelButton.onClick();
    popUp.confirmButton.onClick();
    EXPECT_EQ (calls, (std::vector<juce::String> { "cancel", "confirm" }));

    // Calling an empty std::function throws, so the pop-up has to test its callbacks before using
    // them. Return still counts as handled here, although there is nothing to call.
    RemoveSectionPopUp bare;
    EXPECT_NO_THROW (bare.cancelButton.onClick());
    EXPECT_NO_THROW (bare.confirmButton.onClick());
    EXPECT_TRUE (bare.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
}

TEST (RemoveSectionPopUp, RedConfirmButtonWithItsCrossAndLayout)
{
    // Declared before the pop-up, so that the look is in place when the pop-up is built and is
    // released only after it.
    const ScopedAppLook appLook;
    RemoveSectionPopUp popUp;
    popUp.setSize (300, 104);

    EXPECT_EQ (popUp.getTitleLabel().getText(), "Remove section ?");
    // Two rows of 52 px with controls 40 high: the title sits at 6 and the buttons at 52 + 6 = 58.
    // Each button gets (268 - 12) / 2 = 128 px.
    EXPECT_EQ (popUp.getTitleLabel().getBounds(), juce::Rectangle<int> (16, 6, 268, 40));
    EXPECT_EQ (popUp.cancelButton.getBounds(), juce::Rectangle<int> (16, 58, 128, 40));
    EXPECT_EQ (popUp.confirmButton.getBounds(), juce::Rectangle<int> (156, 58, 128, 40));
    EXPECT_EQ (popUp.cancelButton.getButtonText(), "Cancel");
    EXPECT_EQ (popUp.confirmButton.getButtonText(), "Yes, remove");
    EXPECT_EQ (popUp.confirmButton.findColour (juce::DrawableButton::backgroundColourId), juce::Colour (0xffba2e0b));
    EXPECT_NE (popUp.confirmButton.getNormalImage(), nullptr);

    gallery::saveComponent ("RemoveSectionPopUp", popUp);
}
