/*
 * Drives a real VolumePopUp by calling its key, mouse and button handlers directly, then compares
 * the slider, the caller's gain and the recorded callbacks. VolumeProbe ties the pop-up to a float
 * that it writes into and collects what it reports. Opening can itself produce a report, so a test
 * clears the list, starts at 0 dB or counts that entry in what it expects. Messages are pumped
 * before the lists are compared, because a report may arrive later than the call that caused it.
 */
#include "ui/popups/VolumePopUp.h"

#include "support/AppLook.h"
#include "support/MessageLoop.h"
#include "support/Gallery.h"
#include "support/MouseEvents.h"

#include <gtest/gtest.h>

namespace
{
/** A volume pop-up on a gain, recording what it reports. */
struct VolumeProbe
{
    // The callbacks are attached once the pop-up exists, and the closing pump gives the opening
    // report time to reach them. Both lambdas capture this, so a probe must stay where it was
    // built; a moved one would leave them pointing at the old object.
    explicit VolumeProbe (float startDb)
        : gain (startDb)
    {
        popUp = std::make_unique<VolumePopUp> ("Sound Track Volume", gain);
        popUp->onVolumeChanged = [this] (float db) { changes.push_back (db); };
        popUp->onVolumeDragEnded = [this] { ++dragEnds; };
        popUp->setSize (300, 104);
        pumpMessages (30);
    }

    // Declared before the pop-up, which writes into it, so that it is destroyed after it.
    float gain;
    std::unique_ptr<VolumePopUp> popUp;
    std::vector<float> changes;
    int dragEnds = 0;
};
} // namespace

TEST (VolumePopUp, OpeningReportsTheStartingLevelOnlyWhenItMovesTheSlider)
{
    for (const float start : { -20.0f, 0.0f, -60.0f })
    {
        SCOPED_TRACE (start);
        VolumeProbe probe (start);
        EXPECT_EQ (probe.popUp->slider.getValue(), start);
        // The slider already rests at 0 dB, so opening there moves nothing; -20 and -60 each give
        // one report of the start value.
        EXPECT_EQ (probe.changes, start == 0.0f ? std::vector<float>() : std::vector<float> { start });
        EXPECT_EQ (probe.gain, start);
        EXPECT_EQ (probe.dragEnds, 0);
    }
}

TEST (VolumePopUp, ArrowKeysStepSixDecibelsWithinTheRange)
{
    // Each press moves 6 dB and is then held to -60..0: -3 + 6 = 3 becomes 0, and -57 - 6 = -63
    // becomes -60. A press at the limit it points to leaves the level unchanged and reports
    // nothing.
    const struct
    {
        float start;
        int key;
        float end;
        bool reported;
    } cases[] = {
        { -3.0f, juce::KeyPress::rightKey, 0.0f, true },
        { -57.0f, juce::KeyPress::leftKey, -60.0f, true },
        { -60.0f, juce::KeyPress::leftKey, -60.0f, false },
        { 0.0f, juce::KeyPress::rightKey, 0.0f, false },
        { -20.0f, juce::KeyPress::leftKey, -26.0f, true },
        { -20.0f, juce::KeyPress::rightKey, -14.0f, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.start) + (c.key == juce::KeyPress::leftKey ? " left" : " right"));
        VolumeProbe probe (c.start);
        // Drops the opening report, which a start of -20 produces and a start of 0 does not, so
        // that the list holds the key's effect alone.
        probe.changes.clear();

        // The key counts as used even at a limit, where the level cannot move.
        EXPECT_TRUE (probe.popUp->keyPressed (juce::KeyPress (c.key)));
        pumpMessages (30);
        EXPECT_FLOAT_EQ (probe.gain, c.end);
        EXPECT_EQ (probe.changes, c.reported ? std::vector<float> { c.end } : std::vector<float>());
        EXPECT_EQ (probe.dragEnds, 0);
    }
}

TEST (VolumePopUp, MuteAndSpeakerSetSilenceAndFullLevelWithoutADragEnd)
{
    VolumeProbe probe (-12.5f);
    probe.changes.clear();

    probe.popUp->muteButton.onClick();
    // Pumping after each press lets its report arrive before the next level is set, so both levels
    // show up in order.
    pumpMessages (30);
    EXPECT_EQ (probe.gain, -60.0f);

    probe.popUp->speakerButton.onClick();
    pumpMessages (30);
    EXPECT_EQ (probe.gain, 0.0f);
    EXPECT_EQ (probe.changes, (std::vector<float> { -60.0f, 0.0f }));
    EXPECT_EQ (probe.dragEnds, 0);
}

TEST (VolumePopUp, OnlyReturnAndTheArrowsAreUsedAndNoOtherKeyChangesTheLevel)
{
    VolumeProbe probe (-30.0f);

    // Escape closes the box around the pop-up and the command keys reach
    // the application's commands only when the pop-up passes them on.
    const std::pair<juce::KeyPress, bool> keys[] = {
        { juce::KeyPress (juce::KeyPress::escapeKey), false },
        { juce::KeyPress ('m'), false },
        { juce::KeyPress (juce::KeyPress::spaceKey), false },
        { juce::KeyPress (juce::KeyPress::upKey), false },
        { juce::KeyPress ('s', juce::ModifierKeys::shiftModifier, 0), false },
        { juce::KeyPress ('z', juce::ModifierKeys::ctrlModifier, 0), false },
        { juce::KeyPress (juce::KeyPress::returnKey, juce::ModifierKeys::shiftModifier, 0), false },
        { juce::KeyPress (juce::KeyPress::returnKey), true },
    };

    // Plain Return is used but Shift with Return is passed on, so the match takes modifiers into
    // account.
    for (const auto& [key, used] : keys)
        EXPECT_EQ (probe.popUp->keyPressed (key), used) << key.getTextDescription();

    pumpMessages (30);
    EXPECT_EQ (probe.gain, -30.0f);
    // The single entry is the opening report at -30; none of the presses added another.
    EXPECT_EQ (probe.changes, (std::vector<float> { -30.0f }));
}

TEST (VolumePopUp, ADragWritesEveryStepAndEndsOnce)
{
    VolumeProbe probe (0.0f);
    auto& slider = probe.popUp->slider;

    // The slider's track runs across its bounds; drag from the right end
    // to the left end.
    slider.mouseDown (mouseEventAt (slider, { 190.0f, 20.0f }));

    // x takes 170, 130, 90, 50 and 10; the next value, -30, ends the loop.
    for (float x = 170.0f; x >= 0.0f; x -= 40.0f)
    {
        slider.mouseDrag (mouseEventAt (slider, { x, 20.0f }));
        // Checked before any messages are pumped, so the gain has to be written inside mouseDrag
        // itself.
        EXPECT_EQ (probe.gain, (float) slider.getValue()) << "written at once, at " << x;
    }

    // Released where the last step left off, so the release adds no movement.
    slider.mouseUp (mouseEventAt (slider, { 10.0f, 20.0f }));
    pumpMessages (30);

    EXPECT_GE (probe.changes.size(), 4u);
    // The slider is 196 px wide at this size; if the range filled all of it, x = 10 would be about
    // -60 + 60 * 10 / 196 = -56.9 dB.
    EXPECT_LT (probe.gain, -50.0f);
    EXPECT_EQ (probe.changes.back(), probe.gain);
    EXPECT_EQ (probe.dragEnds, 1);
}

TEST (VolumePopUp, LayoutAtTheEditorSizeAndFocus)
{
    const ScopedAppLook appLook;
    VolumeProbe probe (-20.0f);
    auto& popUp = *probe.popUp;

    EXPECT_EQ (popUp.getTitleLabel().getText(), "Sound Track Volume");
    // The parts fill 300 px between 16 px margins: mute from 16 to 52, slider from 52 to 248,
    // speaker from 248 to 284.
    EXPECT_EQ (popUp.getTitleLabel().getBounds(), juce::Rectangle<int> (16, 6, 268, 40));
    EXPECT_EQ (popUp.slider.getBounds(), juce::Rectangle<int> (52, 58, 196, 40));
    EXPECT_EQ (popUp.muteButton.getBounds(), juce::Rectangle<int> (16, 60, 36, 36));
    EXPECT_EQ (popUp.speakerButton.getBounds(), juce::Rectangle<int> (248, 60, 36, 36));
    EXPECT_EQ (popUp.slider.getMinimum(), -60.0);
    EXPECT_EQ (popUp.slider.getMaximum(), 0.0);
    // An interval of 0 leaves the slider continuous, so a level such as -12.5 is not snapped to a
    // step.
    EXPECT_EQ (popUp.slider.getInterval(), 0.0);
    EXPECT_EQ (popUp.slider.getTextBoxPosition(), juce::Slider::NoTextBox);

    // The pop-up holds the keys; its controls never take them.
    EXPECT_TRUE (popUp.getWantsKeyboardFocus());
    EXPECT_FALSE (popUp.muteButton.getWantsKeyboardFocus());
    EXPECT_FALSE (popUp.speakerButton.getWantsKeyboardFocus());
    EXPECT_FALSE (popUp.slider.getWantsKeyboardFocus());

    gallery::saveComponent ("VolumePopUp", popUp);
}
