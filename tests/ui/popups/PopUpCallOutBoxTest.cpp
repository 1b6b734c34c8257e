#include "ui/popups/PopUpCallOutBox.h"

#include <gtest/gtest.h>

namespace
{
using Side = PopUpCallOutBox::ArrowSide;

// A 300 x 100 pop-up in a box with a border of 10 (the arrow's size): the
// body reaches 4.5 px beyond the content, the tip lies on the box's edge.
const juce::Rectangle<float> body{ 5.5f, 5.5f, 309.0f, 109.0f };
constexpr float boxCorner = 8.0f;
constexpr float halfBase = 7.0f;
} // namespace

TEST (PopUpCallOutBoxFit, KeepsTheSizeThatFitsAndShrinksOnlyWhatDoesNot)
{
    struct Case
    {
        juce::Point<int> wanted;
        juce::Rectangle<int> area;
        juce::Point<int> expected;
    };

    const Case cases[] = {
        { { 960, 800 }, { 0, 0, 1280, 1024 }, { 960, 800 } },
        { { 960, 800 }, { 0, 0, 1280, 840 }, { 960, 800 } }, // exactly fits with a 20 px border
        { { 960, 800 }, { 0, 0, 1280, 768 }, { 960, 728 } },
        { { 960, 800 }, { 100, 30, 900, 700 }, { 860, 660 } }, // offset area, both shrink
        { { 960, 800 }, { 0, 0, 30, 30 }, { 0, 0 } },          // never negative
    };

    for (const auto& c : cases)
        EXPECT_EQ (PopUpCallOutBox::fitContent (c.wanted, c.area, 20), c.expected) << c.area.toString();
}

TEST (PopUpCallOutBoxOutline, TheArrowLeavesWhicheverSideFacesItsTip)
{
    struct Case
    {
        const char* name;
        Side side;
        juce::Point<float> tip;
        juce::Point<float> inward; // one pixel from the tip towards the body
    };

    const Case cases[] = {
        { "top", Side::top, { 160.0f, 0.0f }, { 0.0f, 1.0f } },
        { "bottom", Side::bottom, { 160.0f, 120.0f }, { 0.0f, -1.0f } },
        { "left", Side::left, { 0.0f, 60.0f }, { 1.0f, 0.0f } },
        { "right", Side::right, { 320.0f, 60.0f }, { -1.0f, 0.0f } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto path = PopUpCallOutBox::makeOutline (body, c.side, c.tip, boxCorner, halfBase);

        // The arrow reaches the tip and is filled just inside it, but not
        // beside it, between the body and the box's edge.
        EXPECT_TRUE (path.getBounds().expanded (0.01f).contains (c.tip));
        EXPECT_TRUE (path.contains (c.tip + c.inward * 2.0f));
        const juce::Point<float> along (c.inward.y, c.inward.x);
        EXPECT_FALSE (path.contains (c.tip + c.inward * 2.0f + along * 12.0f));

        // The body is whole.
        EXPECT_TRUE (path.contains (body.getCentre()));
        EXPECT_TRUE (path.contains (body.reduced (boxCorner).getTopLeft()));
        EXPECT_TRUE (path.contains (body.reduced (boxCorner).getBottomRight()));
    }
}

TEST (PopUpCallOutBoxOutline, NoArrowWithoutASideOrATipOutsideTheBody)
{
    struct Case
    {
        const char* name;
        Side side;
        juce::Point<float> tip;
        float halfBase;
    };

    const Case cases[] = {
        { "no side", Side::none, { 160.0f, 0.0f }, halfBase },
        { "no arrow size", Side::top, { 160.0f, 0.0f }, 0.0f },
        { "tip inside the body", Side::bottom, { 160.0f, 60.0f }, halfBase },
        { "tip beyond the other side", Side::left, { 320.0f, 60.0f }, halfBase },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto path = PopUpCallOutBox::makeOutline (body, c.side, c.tip, boxCorner, c.halfBase);
        EXPECT_EQ (path.getBounds(), body);
    }
}

TEST (PopUpCallOutBoxOutline, ATipPastACornerGetsASlantedArrowPointingAtIt)
{
    // The base stays on the straight part of the edge.
    const juce::Point<float> tip{ 2.0f, 120.0f };
    const auto path = PopUpCallOutBox::makeOutline (body, Side::bottom, tip, boxCorner, halfBase);

    EXPECT_NEAR (path.getBounds().getX(), tip.x, 0.01f);
    EXPECT_NEAR (path.getBounds().getBottom(), tip.y, 0.01f);
    EXPECT_TRUE (path.contains ({ body.getX() + boxCorner + halfBase, body.getBottom() + 0.5f }));
    EXPECT_FALSE (path.contains ({ body.getX() + 1.0f, body.getBottom() - 0.5f })) << "the boxCorner stays rounded";
}

TEST (PopUpCallOutBoxPlacement, GoesBesideTheTargetOnTheSideWithRoomAndPointsAtIt)
{
    // A 320 x 120 box (300 x 100 content, border 10, arrow 10) in an 800 x
    // 600 area.
    const juce::Rectangle<int> area{ 100, 100, 800, 600 };
    const juce::Point<int> content{ 300, 100 };

    struct Case
    {
        const char* name;
        juce::Rectangle<int> target;
        Side side;
    };

    const Case cases[] = {
        { "room below", { 480, 150, 40, 40 }, Side::top },
        { "room above only", { 480, 640, 40, 40 }, Side::bottom },
        { "tall, room on the right", { 120, 100, 40, 600 }, Side::left },
        { "tall, room on the left", { 840, 100, 40, 600 }, Side::right },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto placement = PopUpCallOutBox::place (content, 10, 10.0f, c.target, area);

        EXPECT_EQ (placement.side, c.side);
        EXPECT_EQ (placement.bounds.getWidth(), 320);
        EXPECT_EQ (placement.bounds.getHeight(), 120);
        EXPECT_TRUE (area.contains (placement.bounds));
        EXPECT_FALSE (placement.bounds.reduced (10).intersects (c.target));

        // The tip is the middle of the target's facing edge, on the box's edge.
        const auto tip = placement.tip.roundToInt();
        EXPECT_TRUE (c.target.expanded (1).contains (tip) && ! c.target.reduced (1).contains (tip));
        EXPECT_TRUE (placement.bounds.expanded (1).contains (tip) && ! placement.bounds.reduced (1).contains (tip));
    }

    // Without an arrow, no side.
    EXPECT_EQ (PopUpCallOutBox::place (content, 6, 0.0f, cases[0].target, area).side, Side::none);
}
