/*
 * Tests the row of four status circles by calling its mouse handlers and paint directly. The
 * height of the component fixes the size and spacing of the circles, circleAt turns a point into
 * an index or -1, and pressing and dragging both go through that to change the selection. A change
 * is reported once, with the index and its colour, and reselecting the current circle stays
 * silent.
 */
#include "ui/popups/StatusRadioButton.h"

#include "support/MouseEvents.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
struct Change
{
    int index;
    juce::uint32 argb;
};
} // namespace

TEST (StatusRadioButton, CirclesFollowTheHeight)
{
    StatusRadioButton buttons;
    EXPECT_EQ (buttons.getSelectedIndex(), 0);
    EXPECT_EQ (buttons.getSelectedColour(), juce::Colour (0xffba2e0b));

    buttons.setSize (200, 25);
    // At a height of 25 a circle is 21 px wide with 2 px above and below. Each one starts 31.5 px
    // after the last, one and a half widths: 16 + 31.5 = 47.5.
    const float xs[] = { 16.0f, 47.5f, 79.0f, 110.5f };

    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (buttons.getCircleBounds (i), juce::Rectangle<float> (xs[i], 2.0f, 21.0f, 21.0f));
    }

    const juce::uint32 colours[] = { 0xffba2e0b, 0xff3339ec, 0xffd6bb24, 0xffff0055 };

    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ (StatusRadioButton::colours[i].getARGB(), colours[i]);
}

TEST (StatusRadioButton, HitTestFindsOnlyThePointsInsideACircleSquare)
{
    StatusRadioButton buttons;
    buttons.setSize (200, 25);

    // The left and top edges belong to a circle, the right and bottom edges do not: circle 0
    // covers 16 up to but not including 16 + 21 = 37. The whole square counts, so the point
    // (131.4, 22.9) in a corner hits circle 3 although it lies outside the round shape.
    const struct
    {
        float x, y;
        int circle;
    } points[] = {
        { 16.0f, 12.0f, 0 }, { 36.9f, 12.0f, 0 }, { 37.0f, 12.0f, -1 }, { 40.0f, 12.0f, -1 },
        { 47.5f, 12.0f, 1 }, { 90.0f, 2.0f, 2 },  { 90.0f, 1.9f, -1 },  { 90.0f, 23.0f, -1 },
        { 131.4f, 22.9f, 3 }, { 131.5f, 12.0f, -1 }, { 15.9f, 12.0f, -1 },
    };

    for (const auto& p : points)
    {
        SCOPED_TRACE (juce::String (p.x) + ", " + juce::String (p.y));
        EXPECT_EQ (buttons.circleAt ({ p.x, p.y }), p.circle);
    }
}

TEST (StatusRadioButton, PressAndDragReportEachChangeOnce)
{
    StatusRadioButton buttons;
    buttons.setSize (200, 25);
    std::vector<Change> changes;
    buttons.onChange = [&] (int index, juce::Colour colour) { changes.push_back ({ index, colour.getARGB() }); };

    // A press between circles selects nothing; then a drag across the row.
    buttons.mouseDown (mouseEventAt (buttons, { 40.0f, 12.0f }));
    EXPECT_TRUE (changes.empty());

    // 20 and 30 are on circle 0, which is already selected, and 42 falls into a gap. 50 to 66 are
    // on circle 1, 80 and 95 on circle 2, 120 and 125 on circle 3, so each reports once. 180 lies
    // past the last circle and leaves it selected.
    for (const float x : { 20.0f, 30.0f, 42.0f, 50.0f, 60.0f, 66.0f, 80.0f, 95.0f, 120.0f, 125.0f, 180.0f })
        buttons.mouseDrag (mouseEventAt (buttons, { x, 12.0f }));

    ASSERT_EQ (changes.size(), 3u);
    EXPECT_EQ (changes[0].index, 1);
    EXPECT_EQ (changes[0].argb, 0xff3339ecu);
    EXPECT_EQ (changes[1].index, 2);
    EXPECT_EQ (changes[2].index, 3);
    EXPECT_EQ (changes[2].argb, 0xffff0055u);
    EXPECT_EQ (buttons.getSelectedIndex(), 3);

    // Out of range and the current circle change nothing.
    buttons.setSelected (3);
    buttons.setSelected (4);
    buttons.setSelected (-1);
    EXPECT_EQ (changes.size(), 3u);
    EXPECT_EQ (buttons.getSelectedIndex(), 3);
}

TEST (StatusRadioButton, WithoutACallbackSelectionStillMoves)
{
    StatusRadioButton buttons;
    buttons.setSize (200, 25);
    // Circle 2 spans 79 to 100, so x = 80 is just inside it. With onChange empty the press must
    // still move the selection and not throw.
    buttons.mouseDown (mouseEventAt (buttons, { 80.0f, 12.0f }));
    EXPECT_EQ (buttons.getSelectedIndex(), 2);
}

TEST (StatusRadioButton, PaintsTheSelectedCircleWithAWhiteRing)
{
    StatusRadioButton buttons;
    buttons.setSize (150, 25);
    buttons.setSelected (1);

    // Starts out fully transparent, so the pixel at x = 40, between the first two circles, shows
    // that paint fills no background.
    juce::Image image (juce::Image::ARGB, 150, 25, true);
    juce::Graphics g (image);
    buttons.paint (g);

    // Centres carry the status colours; the selected circle's rim is white,
    // the others' rims keep their colour.
    EXPECT_EQ (image.getPixelAt (26, 12).getARGB(), 0xffba2e0bu);
    // The middle of circle 1 is 47.5 + 10.5 = 58. Row 2 is the topmost row of the circles, so the
    // same x at y = 2 meets the rim.
    EXPECT_EQ (image.getPixelAt (58, 12).getARGB(), 0xff3339ecu);
    EXPECT_EQ (image.getPixelAt (121, 12).getARGB(), 0xffff0055u);
    EXPECT_EQ (image.getPixelAt (58, 2), juce::Colours::white);
    EXPECT_NE (image.getPixelAt (26, 2), juce::Colours::white);
    EXPECT_EQ (image.getPixelAt (40, 12).getAlpha(), 0);
}
