/*
 * Checks the credits card's geometry, texts, painted colours and closing on an
 * AudioTrackCreditsOverlay that has no window. Setting the overlay's size is what places its
 * children, so the layout tests read bounds right after setSize. The last test gives it a look,
 * fills in values, samples pixels of the rendered image and then presses Close through the message
 * loop.
 */
#include "ui/selector/AudioTrackCreditsOverlay.h"

#include "support/Gallery.h"
#include "ui/look/CustomLookAndFeel.h"

#include <gtest/gtest.h>

TEST (AudioTrackCreditsOverlay, LaysTheCardOutAtTheSelectorSize)
{
    AudioTrackCreditsOverlay overlay;
    overlay.setSize (960, 800);

    // The card is 40 % of each side and centred: 960 * 0.4 = 384 and (960 - 384) / 2 = 288; 800 *
    // 0.4 = 320 and (800 - 320) / 2 = 240. The text block starts 24 px in, at 312, and is 384 - 48
    // = 336 wide. A value gets what is left of that after the 110 px caption and 12 px more: 336 -
    // 122 = 214.
    const struct
    {
        const char* what;
        juce::Rectangle<int> actual, expected;
    } cases[] = {
        { "card", AudioTrackCreditsOverlay::cardBounds (960, 800), { 288, 240, 384, 320 } },
        { "title", overlay.getTitle().getBounds(), { 294, 243, 372, 80 } },
        { "name", overlay.getNameValue().getBounds(), { 312, 328, 336, 36 } },
        { "copyright caption", overlay.getCopyrightCaption().getBounds(), { 312, 380, 110, 24 } },
        { "copyright value", overlay.getCopyrightValue().getBounds(), { 422, 380, 214, 24 } },
        { "ISRC caption", overlay.getIsrcCaption().getBounds(), { 312, 420, 110, 24 } },
        { "ISRC value", overlay.getIsrcValue().getBounds(), { 422, 420, 214, 24 } },
        { "Close", overlay.getCloseButton().getBounds(), { 446, 496, 68, 40 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (c.actual, c.expected);
    }

    EXPECT_EQ (overlay.getTitle().getText(), "Credits");
    EXPECT_EQ (overlay.getCopyrightCaption().getText(), "Copyright");
    EXPECT_EQ (overlay.getIsrcCaption().getText(), "ISRC Number");
    EXPECT_EQ (overlay.getCloseButton().getButtonText(), "Close");
}

TEST (AudioTrackCreditsOverlay, NarrowAndTinyCardsKeepEveryBoundValid)
{
    // A content width of 122 px or less leaves the values no room at all.
    const struct
    {
        int width, height, valueWidth;
    } cases[] = {
        { 400, 800, 0 }, // card 160 wide, content 112
        { 424, 800, 0 }, // card 170 wide, content 122
        { 430, 800, 2 }, // card 172 wide, content 124
        { 10, 10, 0 },
        { 0, 0, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height));
        AudioTrackCreditsOverlay overlay;
        overlay.setSize (c.width, c.height);
        EXPECT_EQ (overlay.getCopyrightValue().getWidth(), c.valueWidth);
        EXPECT_EQ (overlay.getIsrcValue().getWidth(), c.valueWidth);

        // At 10 x 10 and 0 x 0 the card is smaller than its fixed margins, so a height found by
        // subtraction would go negative unless it is held at 0.
        for (auto* child : overlay.getChildren())
            EXPECT_GE (child->getHeight(), 0);

        // An image needs at least one pixel each way, so the 0 x 0 case paints into 1 x 1. Nothing
        // is compared afterwards; painting just has to get through.
        juce::Image image (juce::Image::ARGB, juce::jmax (1, c.width), juce::jmax (1, c.height), true);
        juce::Graphics g (image);
        overlay.paintEntireComponent (g, true);
    }
}

TEST (AudioTrackCreditsOverlay, ShowsTheValuesAsGivenAndHidesItselfOnClose)
{
    CustomLookAndFeel look;
    AudioTrackCreditsOverlay overlay;
    overlay.setLookAndFeel (&look);
    overlay.setSize (960, 800);
    // A JUCE component starts out invisible, so it must be shown first for the final check to
    // prove that Close hid it.
    overlay.setVisible (true);

    overlay.setValues ("Nightfall", "Tessaline / Velmora", "");
    EXPECT_EQ (overlay.getNameValue().getText(), "Nightfall");
    EXPECT_EQ (overlay.getCopyrightValue().getText(), "Tessaline / Velmora");
    EXPECT_EQ (overlay.getIsrcValue().getText(), "") << "an empty ISRC shows empty";

    const auto image = gallery::saveComponent ("selector-credits-card", overlay);
    // The sample points follow from the card's corners at (288, 240) and (672, 560): (10, 10) lies
    // outside it, x = 290 is 2 px inside its left edge and y = 550 is 10 px above its bottom edge.
    EXPECT_EQ (image.getPixelAt (10, 10), juce::Colour (0x80000000)) << "the veil";
    EXPECT_EQ (image.getPixelAt (290, 400), juce::Colour (0xff262945)) << "the card's border";
    EXPECT_EQ (image.getPixelAt (300, 560 - 10), juce::Colour (0xff161827)) << "the card";
    EXPECT_EQ (image.getPixelAt (480, 244), juce::Colour (0xff262945)) << "the header band's frame";

    overlay.getCloseButton().triggerClick();
    // triggerClick posts a message instead of clicking at once, so the loop has to run before the
    // result can be seen.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_FALSE (overlay.isVisible());
    overlay.setLookAndFeel (nullptr);
}
