/*
 * Paints the play and stop buttons at 40 x 40 in several mouse states and probes pixels chosen to
 * tell the icons apart. Both looks share the same frame and the same three fills. The play look
 * also carries a playing flag, which picks the icon independently of the mouse state, while the
 * stop look has one fixed icon.
 */
#include "ui/look/PlayButtonLookAndFeel.h"
#include "ui/look/StopButtonLookAndFeel.h"

#include "support/LookTestSupport.h"
#include "ui/look/Palette.h"

#include <gtest/gtest.h>

using looktest::colourNear;
using looktest::paint;

TEST (PlayButtonLookAndFeel, FrameFollowsTheStateAndTheIconThePlayingFlag)
{
    PlayButtonLookAndFeel look;
    juce::DrawableButton button ("Play", juce::DrawableButton::ImageFitted);
    button.setSize (40, 40);

    const struct
    {
        const char* name;
        bool playing, highlighted, down;
        juce::uint32 inner;
    } cases[] = {
        { "play at rest", false, false, false, 0xff161827 },
        { "play under the mouse", false, true, false, 0xff262945 },
        { "pause pressed", true, true, true, 0xff191b2e },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The flag lives in the look and not in the button, so it must be set before the paint.
        // One look serves all cases, and each case overwrites what the last one left.
        look.playing = c.playing;
        const auto image = paint (40, 40, [&] (juce::Graphics& g) { look.drawDrawableButton (g, button, c.highlighted, c.down); });

        EXPECT_TRUE (colourNear (image.getPixelAt (0, 20), Palette::outline, 0));
        // x = 3 is inside the frame but well left of the icon, which begins at x = 10.
        EXPECT_TRUE (colourNear (image.getPixelAt (3, 20), juce::Colour (c.inner), 0));

        // The triangle covers the middle; the pause bars leave a gap there, and
        // the left one covers x = 16, left of the triangle (a 20 x 20 icon
        // centred in 40 x 40).
        EXPECT_EQ ((bool) colourNear (image.getPixelAt (20, 20), juce::Colours::white, 0), ! c.playing);
        // Together the two probes tell the icons apart: play is white at 20 and not at 16, pause
        // the other way round.
        EXPECT_EQ ((bool) colourNear (image.getPixelAt (16, 20), juce::Colours::white, 0), c.playing);
    }
}

TEST (StopButtonLookAndFeel, TwelvePixelSquareWhateverTheState)
{
    StopButtonLookAndFeel look;
    juce::DrawableButton button ("Stop", juce::DrawableButton::ImageFitted);
    button.setSize (40, 40);

    // The pressed case has both flags set, as a button is under the mouse while it is held down.
    for (const auto& [highlighted, down] : { std::pair (false, false), std::pair (true, false), std::pair (true, true) })
    {
        SCOPED_TRACE (juce::String (highlighted ? "hover " : "") + (down ? "down" : ""));
        const auto image = paint (40, 40, [&] (juce::Graphics& g) { look.drawDrawableButton (g, button, highlighted, down); });

        // The square (14, 14, 12, 12), corner 3.
        EXPECT_TRUE (colourNear (image.getPixelAt (20, 20), juce::Colours::white, 0));
        // The square covers x = 14 to 25, so 14 and 25 are its first and last white columns, and
        // 13 and 26 are the first ones outside.
        EXPECT_TRUE (colourNear (image.getPixelAt (14, 20), juce::Colours::white, 0));
        EXPECT_TRUE (colourNear (image.getPixelAt (25, 20), juce::Colours::white, 0));
        EXPECT_FALSE (colourNear (image.getPixelAt (13, 20), juce::Colours::white, 60));
        EXPECT_FALSE (colourNear (image.getPixelAt (26, 20), juce::Colours::white, 60));
        // The rounded corner cuts this pixel away, although it lies within the square's bounds.
        EXPECT_FALSE (colourNear (image.getPixelAt (14, 14), juce::Colours::white, 60));
        EXPECT_TRUE (colourNear (image.getPixelAt (0, 20), Palette::outline, 0));
        // Pressed wins over hovered: with both flags set the fill is 0xff191b2e, not 0xff262945.
        EXPECT_TRUE (colourNear (image.getPixelAt (3, 20), juce::Colour (down ? 0xff191b2e : highlighted ? 0xff262945 : 0xff161827), 0));
    }
}
