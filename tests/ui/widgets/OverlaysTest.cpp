/*
 * Exercises two overlays: a white flash that fades out by itself and a dark veil of constant
 * colour. A flash starts at half opacity and notes its start time; advance then works out the
 * opacity from the time passed and hides the overlay once the fade time is over. Most tests call
 * advance with chosen times and need no waiting, and one lets the real timer finish a flash.
 * Painted images confirm the colours.
 */
#include "ui/widgets/BlackOverlay.h"
#include "ui/widgets/FlashOverlay.h"

#include "support/AssetTestSupport.h"
#include "support/Gallery.h"
#include "support/LookTestSupport.h"
#include "ui/look/Palette.h"

#include <gtest/gtest.h>

namespace
{
// Calls paint directly, which bypasses the component's visibility. A hidden overlay thus has to
// draw nothing by its own doing.
juce::Image paintOverlay (juce::Component& overlay)
{
    return looktest::paint (overlay.getWidth(), overlay.getHeight(), [&] (juce::Graphics& g)
                            { overlay.paint (g); });
}

/** A page with a button under a full-size overlay, as the editor lays its
    flash over everything. */
struct CoveredPage
{
    // The page must be visible, because getComponentAt finds nothing in a hidden component. The
    // overlay is added last, so it lies above the button, and addChildComponent leaves it hidden
    // until it flashes.
    CoveredPage()
    {
        page.setSize (400, 300);
        page.setVisible (true);
        button.setBounds (20, 20, 100, 40);
        overlay.setBounds (page.getLocalBounds());
        page.addAndMakeVisible (button);
        page.addChildComponent (overlay);
    }

    // Declared before its children, the page is destroyed after them, so they can still detach
    // from it.
    juce::Component page;
    juce::TextButton button{ "Under" };
    FlashOverlay overlay;
};
} // namespace

TEST (FlashOverlay, StartsHiddenAndLetsEveryClickThrough)
{
    CoveredPage covered;
    auto& overlay = covered.overlay;

    EXPECT_FALSE (overlay.isVisible());
    EXPECT_EQ (overlay.getAlpha(), 0.0f);
    EXPECT_EQ (overlay.getFadeTime(), 200.0f);

    // Both start as true, so the checks below can only pass if the call really writes false.
    bool self = true, children = true;
    overlay.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_FALSE (children);

    // Also while it flashes, a click on the page finds the button beneath.
    overlay.flash (500.0f);
    EXPECT_TRUE (overlay.isVisible());
    // The point (50, 30) lies inside the button and (300, 200) outside it. Neither may return the
    // overlay, although it covers both.
    EXPECT_EQ (covered.page.getComponentAt (juce::Point<int> (50, 30)), &covered.button);
    EXPECT_EQ (covered.page.getComponentAt (juce::Point<int> (300, 200)), &covered.page);
}

TEST (FlashOverlay, FirstFrameIsHalfWhiteAndHiddenOverlayPaintsNothing)
{
    CoveredPage covered;
    auto& overlay = covered.overlay;

    EXPECT_EQ (looktest::countPixels (paintOverlay (overlay), overlay.getLocalBounds(), [] (juce::Colour c)
                                      { return c.getAlpha() != 0; }),
               0);

    overlay.flash (500.0f);
    EXPECT_EQ (overlay.getAlpha(), 0.5f);
    EXPECT_EQ (overlay.getFadeTime(), 500.0f);

    const auto image = paintOverlay (overlay);
    const auto halfWhite = juce::Colours::white.withAlpha (static_cast<juce::uint8> (128));

    // Read back from premultiplied pixels, white at alpha 128 comes out a
    // shade under full white; the alpha is exact.
    for (const auto point : { juce::Point<int> (0, 0), juce::Point<int> (399, 299), juce::Point<int> (200, 150) })
    {
        EXPECT_EQ (image.getPixelAt (point.x, point.y).getAlpha(), 128) << point.toString();
        EXPECT_TRUE (looktest::colourNear (image.getPixelAt (point.x, point.y), halfWhite, 3)) << point.toString();
    }

    // All 120000 pixels must match, so the flash has neither a margin nor a gradient.
    EXPECT_EQ (looktest::countPixels (image, image.getBounds(), looktest::isNear (halfWhite, 3)), 400 * 300);
    gallery::save ("widgets-flash-overlay-first-frame", image);
}

TEST (FlashOverlay, FadesLinearlyAndHidesOnceTheFadeTimeHasPassed)
{
    // One moment of a 500 ms flash. The opacity is 0.5 * (1 - elapsed / 500), so 100 ms give 0.4.
    // It isn't clamped: 2000 ms give 0.5 * (1 - 4) = -1.5.
    struct Tick
    {
        juce::int64 elapsed;
        float alpha;
        bool visible;
    };

    // A late tick far beyond the fade time hides the overlay at once.
    const Tick ticks[] = {
        { 0, 0.5f, true },
        { 100, 0.4f, true },
        { 250, 0.25f, true },
        { 496, 0.004f, true },
        { 500, 0.0f, false },
        { 2000, -1.5f, false },
    };

    for (const auto& tick : ticks)
    {
        SCOPED_TRACE (tick.elapsed);
        // A new overlay for each tick keeps the cases independent. No message loop runs here, so
        // the timer can't step in between flash and advance.
        FlashOverlay overlay;
        overlay.setSize (50, 50);
        overlay.flash (500.0f);
        overlay.advance (overlay.getStartTime() + static_cast<juce::uint32> (tick.elapsed));

        EXPECT_NEAR (overlay.getAlpha(), tick.alpha, 1.0e-5f);
        EXPECT_EQ (overlay.isVisible(), tick.visible);
    }

    // The last visible frame is nearly transparent: its alpha byte is 1.
    EXPECT_EQ (FlashOverlay::alphaByte (0.004f), 1);
}

TEST (FlashOverlay, AlphaByteIsClampedAndRounded)
{
    // The opacity is limited to 0..1, scaled by 255 and rounded: 0.5 gives 127.5 and so 128, 0.25
    // gives 63.75 and so 64. The limit matters because a late tick leaves a negative opacity.
    const std::pair<float, int> cases[] = { { -0.3f, 0 }, { 0.0f, 0 }, { 0.5f, 128 }, { 0.25f, 64 }, { 0.999f, 255 }, { 1.0f, 255 }, { 7.0f, 255 } };

    for (const auto& [opacity, expected] : cases)
        EXPECT_EQ (FlashOverlay::alphaByte (opacity), expected) << opacity;
}

TEST (FlashOverlay, FlashDuringAFadeStartsOverAndAZeroFadeEndsAtTheFirstTick)
{
    FlashOverlay overlay;
    overlay.setSize (10, 10);
    overlay.flash (500.0f);
    overlay.advance (overlay.getStartTime() + 300);
    ASSERT_NEAR (overlay.getAlpha(), 0.2f, 1.0e-5f);

    // A second flash resets the opacity, the fade time and the start time. Halfway through the new
    // 200 ms the opacity is 0.25, with nothing left over from the first fade.
    overlay.flash (200.0f);
    EXPECT_EQ (overlay.getAlpha(), 0.5f);
    EXPECT_EQ (overlay.getFadeTime(), 200.0f);
    overlay.advance (overlay.getStartTime() + 100);
    EXPECT_NEAR (overlay.getAlpha(), 0.25f, 1.0e-5f);

    overlay.flash (0.0f);
    // No time has passed, yet a fade time of 0 is already over, so the overlay hides at once.
    overlay.advance (overlay.getStartTime());
    EXPECT_FALSE (overlay.isVisible());
}

TEST (FlashOverlay, TheTimerEndsARealFlash)
{
    FlashOverlay overlay;
    overlay.setSize (10, 10);
    overlay.flash (60.0f);
    EXPECT_TRUE (overlay.isVisible());
    EXPECT_TRUE (pumpUntil ([&]
                            { return ! overlay.isVisible(); },
                            60000));
    // Timer ticks seldom hit the end exactly, and a late one leaves the opacity below 0, so this
    // can't ask for equality.
    EXPECT_LE (overlay.getAlpha(), 0.0f);
}

TEST (BlackOverlay, DimsTheWholeAreaWithThePageBackgroundAtAlpha99)
{
    BlackOverlay overlay;
    overlay.setSize (320, 200);

    // The alpha is hexadecimal: 0x99 is 153, or 60 % of 255.
    EXPECT_EQ (BlackOverlay::colour(), juce::Colour (0x990c0d16));

    const auto image = paintOverlay (overlay);
    EXPECT_EQ (looktest::countPixels (image, image.getBounds(), looktest::isNear (juce::Colour (0x990c0d16), 1)), 320 * 200);

    // Over a white page the veil darkens every pixel the same way.
    const auto over = looktest::paint (
        320, 200, [&] (juce::Graphics& g)
        { overlay.paint (g); },
        juce::Colours::white);
    // White keeps 40 % of its brightness under the veil: red becomes about 255 * 0.4 + 12 * 0.6 =
    // 109. The tolerance of 2 covers rounding in the blending.
    const auto expected = juce::Colours::white.overlaidWith (juce::Colour (0x990c0d16));
    EXPECT_TRUE (looktest::colourNear (over.getPixelAt (160, 100), expected, 2));
    gallery::save ("widgets-black-overlay", over);
}
