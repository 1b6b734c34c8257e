// The end-to-end tests answer the program's asynchronous message boxes by
// their buttons: these checks pin that the answer reaches the box's owner.

#include "support/BareXServer.h"
#include "support/MessageBoxes.h"

#include <gtest/gtest.h>

// Opens the same three-button box once for each answer and checks the number its callback
// receives.
TEST (MessageBoxesDisplay, FindsABoxByItsMessageAndPressesAButtonByItsText)
{
    if (! prepareBareXServer())
        GTEST_SKIP() << "no X display";

    struct Case
    {
        const char* button;
        int result;
    };

    // JUCE numbers the buttons from 1 and gives the last one 0, so Cancel reads as a dismissal.
    for (const auto& [button, expected] : { Case{ "Save", 1 }, Case{ "Don't Save", 2 }, Case{ "Cancel", 0 } })
    {
        SCOPED_TRACE (button);
        // No button gives -1, so a callback that never ran cannot pass for an answer. The callback
        // refers to this local and has to run within this turn.
        int result = -1;
        juce::AlertWindow::showAsync (juce::MessageBoxOptions()
                                          .withTitle ("Velmora")
                                          .withMessage ("Save changes before closing?")
                                          .withButton ("Save")
                                          .withButton ("Don't Save")
                                          .withButton ("Cancel"),
                                      [&result] (int chosen)
                                      { result = chosen; });

        auto* box = messageBoxes::waitFor ("Save changes before closing?");
        ASSERT_NE (box, nullptr);
        EXPECT_EQ (messageBoxes::buttonTexts (*box), (juce::StringArray{ "Save", "Don't Save", "Cancel" }));
        // A text that no button has must fail and leave the box open for the press below.
        EXPECT_FALSE (messageBoxes::press (*box, "Maybe", 100));
        ASSERT_TRUE (messageBoxes::press (*box, button));
        EXPECT_EQ (result, expected);
        // A box left open would be found by the next turn's waitFor in place of the new one.
        EXPECT_TRUE (messageBoxes::findAll().empty());
    }

    // The wait is meant to run out, so it is kept short.
    EXPECT_EQ (messageBoxes::waitFor ("Save changes before closing?", 50), nullptr);
}
