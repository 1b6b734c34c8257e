/*
 * Drives the export pop-up through its public parts: key presses, the buttons' click handlers, and
 * its layout and painting at a fixed size. Keys and buttons lead to the same two callbacks, so the
 * tests plug in counters or a call list and look at what was run. The pop-up is not inside a
 * call-out box here, so a key that closes it has no visible effect beyond being reported as used.
 */
#include "ui/popups/ExportPopUp.h"

#include "support/AppLook.h"
#include "support/Gallery.h"
#include "support/PixelChecks.h"

#include <gtest/gtest.h>

TEST (ExportPopUp, KeysRunTheExportsOrPassOn)
{
    ExportPopUp popUp;
    int audio = 0, video = 0;
    popUp.onExportAudio = [&] { ++audio; };
    popUp.onExportVideo = [&] { ++video; };

    const auto shift = juce::ModifierKeys::shiftModifier;
    const auto ctrl = juce::ModifierKeys::ctrlModifier;

    // The modifiers decide, not the letter's case: 'A' without a modifier runs the audio export,
    // while shift + a is passed on.
    const struct
    {
        juce::KeyPress key;
        // The value keyPressed returns; with false, JUCE offers the key to the parent component
        // next.
        bool used;
        int audio, video;
    } cases[] = {
        { juce::KeyPress ('a'), true, 1, 0 },
        { juce::KeyPress ('A'), true, 1, 0 },
        { juce::KeyPress ('v'), true, 0, 1 },
        { juce::KeyPress ('V'), true, 0, 1 },
        { juce::KeyPress ('a', shift, 'A'), false, 0, 0 },
        { juce::KeyPress ('a', ctrl, 0), false, 0, 0 },
        { juce::KeyPress ('v', juce::ModifierKeys::altModifier, 0), false, 0, 0 },
        { juce::KeyPress ('e', ctrl, 0), true, 0, 0 }, // closes (nothing to close here)
        { juce::KeyPress ('e'), false, 0, 0 },
        { juce::KeyPress (juce::KeyPress::returnKey), false, 0, 0 },
        { juce::KeyPress (juce::KeyPress::escapeKey), false, 0, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.key.getTextDescription());
        // Clearing both counters makes each case expect at most one call, whatever the earlier
        // keys did.
        audio = video = 0;
        EXPECT_EQ (popUp.keyPressed (c.key), c.used);
        EXPECT_EQ (audio, c.audio);
        EXPECT_EQ (video, c.video);
    }

    EXPECT_TRUE (popUp.getWantsKeyboardFocus());
}

TEST (ExportPopUp, ButtonsRunTheirExportAndNothingElse)
{
    ExportPopUp popUp;
    std::vector<juce::String> calls;
    popUp.onExportAudio = [&] { calls.push_back ("audio"); };
    popUp.onExportVideo = [&] { calls.push_back ("video"); };

    // Calling onClick directly skips mouse events and the message loop, so the result is there as
    // soon as it returns. Video goes first, so the list also shows that the two buttons are not
    // swapped.
    popUp.videoButton.onClick();
    popUp.audioButton.onClick();
    EXPECT_EQ (calls, (std::vector<juce::String> { "video", "audio" }));

    // Unset callbacks are skipped, not thrown.
    ExportPopUp bare;
    // Calling an empty std::function throws std::bad_function_call, so the pop-up has to test its
    // callbacks before it runs them.
    EXPECT_NO_THROW (bare.audioButton.onClick());
    EXPECT_NO_THROW (bare.keyPressed (juce::KeyPress ('v')));
}

TEST (ExportPopUp, LayoutAndPanelsAtTheEditorSize)
{
    // Declared before the pop-up, so it is destroyed after it and covers the pop-up's whole life.
    const ScopedAppLook appLook;
    ExportPopUp popUp;
    popUp.setSize (300, 104);

    EXPECT_EQ (popUp.getTitleLabel().getBounds(), juce::Rectangle<int> (16, 6, 268, 40));
    EXPECT_EQ (popUp.getTitleLabel().getText(), "Export");
    EXPECT_EQ (popUp.audioButton.getBounds(), juce::Rectangle<int> (16, 58, 128, 40));
    // The widths add up to the whole: 16 + 128 + 12 + 128 + 16 = 300.
    EXPECT_EQ (popUp.videoButton.getBounds(), juce::Rectangle<int> (156, 58, 128, 40));
    EXPECT_EQ (popUp.audioButton.getButtonText(), "Audio");
    EXPECT_EQ (popUp.videoButton.getButtonText(), "Video");

    // Between the buttons only the two panels show: 51 px each, 1 px apart.
    const auto image = gallery::saveComponent ("ExportPopUp", popUp);
    // The panel is translucent: 0xe6 is 230 of 255, about 90 %.
    const auto panel = juce::Colour (0xe6161827);

    // x = 150 is in the 12 px gap between the buttons, from 144 to 156. The rows are the edges of
    // the panels: 0 to 50 for the upper one and 52 to 102 for the lower.
    for (const int y : { 1, 50, 52, 102 })
        EXPECT_TRUE (isNearColour (image.getPixelAt (150, y), panel)) << y;

    // Row 51 separates the panels and row 103 is left below the second: 51 + 1 + 51 + 1 = 104.
    for (const int y : { 51, 103 })
        EXPECT_EQ (image.getPixelAt (150, y).getAlpha(), 0) << y;
}
