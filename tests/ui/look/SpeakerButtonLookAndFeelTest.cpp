/*
 * Paints the speaker button with and without its pill and in its muted form, and checks the
 * colours, the round ends and clipped repaints. Where the state colour goes depends on the look's
 * drawBackground member: with the pill it fills the pill and the icon stays white, without it the
 * icon itself takes the colour. The muted member swaps the icon. Both are read from the look, so
 * the tests set them before they paint.
 */
#include "ui/look/SpeakerButtonLookAndFeel.h"

#include "support/LookTestSupport.h"
#include "ui/look/Palette.h"

#include <gtest/gtest.h>

using looktest::colourNear;
using looktest::countPixels;
using looktest::isNear;
using looktest::paint;

namespace
{
// The image takes the button's own size, so the tests choose the geometry with setSize alone. The
// look is not const and keeps the settings of earlier calls.
juce::Image drawSpeaker (SpeakerButtonLookAndFeel& look, juce::DrawableButton& button, bool highlighted, bool down)
{
    return paint (button.getWidth(), button.getHeight(),
                  [&] (juce::Graphics& g) { look.drawDrawableButton (g, button, highlighted, down); });
}
} // namespace

TEST (SpeakerButtonLookAndFeel, PillColoursFollowTheState)
{
    SpeakerButtonLookAndFeel look;
    juce::DrawableButton button ("Speaker", juce::DrawableButton::ImageFitted);
    button.setSize (40, 24);

    const looktest::StateCase cases[] = {
        { "at rest", false, false, 0xff262945 },
        { "under the mouse", true, false, 0xff4d4f66 },
        { "pressed", true, true, 0xff161827 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto image = drawSpeaker (look, button, c.highlighted, c.down);
        // (38, 12) is at the right end of the pill at half height, clear of the icon in the
        // middle.
        EXPECT_TRUE (colourNear (image.getPixelAt (38, 12), juce::Colour (c.colour), 0));
        // The icon keeps its white on the pill.
        EXPECT_GT (countPixels (image, image.getBounds(), isNear (juce::Colours::white, 0)), 10);
        // Corner w / 2 = 20 (clamped to the height): round ends.
        EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);
        // (39, 23) is the last pixel of the 40 x 24 image, the corner diagonally opposite the one
        // above.
        EXPECT_EQ (image.getPixelAt (39, 23).getAlpha(), 0);
    }
}

TEST (SpeakerButtonLookAndFeel, BareIconTakesTheStateColour)
{
    SpeakerButtonLookAndFeel look;
    // Without the pill the button is nothing but the icon, so the corner of the image must stay
    // transparent in each state.
    look.drawBackground = false;
    juce::DrawableButton button ("Speaker", juce::DrawableButton::ImageFitted);
    button.setSize (24, 24);

    const looktest::StateCase cases[] = {
        { "at rest", false, false, 0xffffffff },
        { "under the mouse", true, false, 0xff4d4f66 },
        { "pressed", true, true, 0xff959abd },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto image = drawSpeaker (look, button, c.highlighted, c.down);
        // Antialiased edges are partly transparent and are left out, as their stored colour may be
        // rounded.
        const auto solid = [] (juce::Colour p) { return p.getAlpha() == 0xff; };
        const auto solidPixels = countPixels (image, image.getBounds(), solid);
        EXPECT_GT (solidPixels, 10);
        // Equal counts mean that no solid pixel has another colour; the check above keeps this
        // from passing on an empty image.
        EXPECT_EQ (countPixels (image, image.getBounds(), isNear (juce::Colour (c.colour), 0)), solidPixels);
        EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);
    }
}

TEST (SpeakerButtonLookAndFeel, MutedShowsTheOtherIconAndPartialPaintsMatch)
{
    SpeakerButtonLookAndFeel look;
    juce::DrawableButton button ("Speaker", juce::DrawableButton::ImageFitted);
    button.setSize (40, 40);

    const auto speaker = drawSpeaker (look, button, false, false);
    // Size and mouse state stay the same for both images, so any difference comes from this flag.
    look.muted = true;
    const auto muted = drawSpeaker (look, button, false, false);

    int differing = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            differing += speaker.getPixelAt (x, y) != muted.getPixelAt (x, y) ? 1 : 0;
    // More than 20 of the 1600 pixels must differ, so a few stray edge pixels are not enough.
    EXPECT_GT (differing, 20);

    // A repaint of the left half only draws the same pixels there: the corner
    // is half the button's width, not half the clip's.
    const auto left = paint (40, 40, [&] (juce::Graphics& g)
    {
        // The clip has to be set before the look draws. A corner taken from it would be 12 / 2 = 6
        // instead of 40 / 2 = 20, and the round left end would come out different.
        g.reduceClipRegion (0, 0, 12, 40);
        look.drawDrawableButton (g, button, false, false);
    });

    // Just the 12 clipped columns are compared, with a tolerance of 4 for small differences in
    // edge blending. The first mismatch ends the test, which avoids hundreds of messages.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 12; ++x)
            ASSERT_TRUE (colourNear (left.getPixelAt (x, y), muted.getPixelAt (x, y), 4)) << x << ", " << y;
}
