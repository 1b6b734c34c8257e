/*
 * Sends mouse events straight to one SectionView and compares the strings its delegate logs, the
 * visible child components and single pixels of its picture. The box sits at x 100 in a 1000 px
 * lane, so a local x becomes the lane proportion (100 + x) / 1000 for boundary drags and the
 * distance from the press / 1000 for body drags. A press only notes where the gesture begins, the
 * first drag event picks grip or body, and the release ends the drag or counts as a click. Time
 * comes from a replaceable clock, so double clicks need no waiting.
 */
#include "ui/editor/SectionView.h"
#include "ui/editor/SectionTypeColour.h"

#include "model/project/Section.h"

#include "support/AppLook.h"
#include "support/EditorFixtures.h"
#include "support/Gallery.h"
#include "support/LookTestSupport.h"
#include "support/MouseEvents.h"

#include <gtest/gtest.h>

using editortest::RecordingSectionViewDelegate;

namespace
{
/** A box of the given width at x 100 in a 1000-px lane, 84 px high. */
struct SectionViewFixture : public ::testing::Test
{
    explicit SectionViewFixture (ScorePartType type = Climax)
        : section (type)
    {
        lane.setSize (1000, 84);
        lane.addAndMakeVisible (view);
        place (200);
        // The lambda reads the fixture's now at the moment of the click, so a test sets the time
        // by assigning now before it presses.
        view.clock = [this]
        { return now; };
    }

    void place (int width, bool first = false, bool last = false)
    {
        // The flags are set before the bounds so that a layout caused by the new size sees them.
        // JUCE calls resized only when the size changes; with an unchanged width only the flags
        // are new.
        view.isFirst = first;
        view.isLast = last;
        view.setBounds (100, 0, width, 84);
    }

    // The height of 40 lies below the erase button, which ends at y 30, so these events stand for
    // the box itself.
    void press (float x) { view.mouseDown (mouseEventAt (view, { x, 40.0f })); }
    void drag (float x) { view.mouseDrag (mouseEventAt (view, { x, 40.0f })); }
    void release (float x) { view.mouseUp (mouseEventAt (view, { x, 40.0f })); }

    // Press and release at the same place with no drag between them make a click. In the 200 px
    // box, x 100 is clear of both grips.
    void clickAt (juce::int64 time)
    {
        now = time;
        press (100.0f);
        release (100.0f);
    }

    juce::Image picture()
    {
        // At scale 1 a pixel of the image has the same coordinates as a point in the box.
        return view.createComponentSnapshot (view.getLocalBounds(), true, 1.0f);
    }

    // The view is declared after the section, delegate and lane it is tied to, so it is destroyed
    // before them.
    ScopedAppLook appLook;
    Section section;
    RecordingSectionViewDelegate delegate;
    juce::Component lane;
    SectionView view{ &delegate, 2, &section };
    juce::int64 now = 0;
};
} // namespace

TEST (SectionTypeColour, EveryTypeWithItsOutlineAndHoverShades)
{
    // Types outside the known range, here 6 and -1, share one grey. The other two columns pin the
    // shades that the box's outline and hover state build on. JUCE's brighter moves each channel
    // towards 255: for 0x80 and 0.22 that is 255 - 127 / 1.22 = 150.9, cut to 150, or 0x96.
    const struct
    {
        int type;
        juce::uint32 fill, outline, hovered;
    } rows[] = {
        { 0, 0xff4e2bde, 0xff6d51e3, 0xff6b4ee3 },
        { 1, 0xff1d9965, 0xff45ab80, 0xff42aa7e },
        { 2, 0xffd66f24, 0xffdd884b, 0xffdc8748 },
        { 3, 0xff119191, 0xff3ba4a4, 0xff38a3a3 },
        { 4, 0xffc644a3, 0xffd065b3, 0xffcf63b2 },
        { 5, 0xffb89a15, 0xffc4ac3f, 0xffc3aa3c },
        { 6, 0xff808080, 0xff969696, 0xff959595 },
        { -1, 0xff808080, 0xff969696, 0xff959595 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.type);
        EXPECT_EQ (sectionTypeColour (row.type), juce::Colour (row.fill));
        EXPECT_EQ (sectionTypeColour (row.type).brighter (0.22f), juce::Colour (row.outline));
        EXPECT_EQ (sectionTypeColour (row.type).brighter (0.2f), juce::Colour (row.hovered));
    }
}

TEST_F (SectionViewFixture, ClicksAndDoubleClicksByTheClock)
{
    // The counter may be small right after start: the very first click is
    // never a double click, whatever the clock says.
    const struct
    {
        juce::int64 time;
        bool isDouble;
    } clicks[] = {
        { 5, false },
        { 404, true },  // 399 ms later
        { 804, false }, // 400 ms later
        { 1100, true }, // a third click within 400 ms of the second
        { 1499, true },
        { 100000, false },
    };

    for (const auto& click : clicks)
    {
        SCOPED_TRACE (click.time);
        delegate.clear();
        clickAt (click.time);

        // The plain click is reported first in either case; a double click adds its report after
        // it and does not replace it.
        std::vector<std::string> expected{ "clicked Climax" };

        if (click.isDouble)
            expected.push_back ("doubleClicked Climax");

        EXPECT_EQ (delegate.calls, expected);
    }
}

TEST_F (SectionViewFixture, TheZoneUnderTheFirstDragEventDecidesWhatIsDragged)
{
    // Grips are 24 px wide. In a 200 px box the right one begins after x 176, so 177 is inside and
    // 176 still drags the body. In a 40 px box the zones are x below 24 and x above 16, and x 20
    // is in both: the left grip wins unless the box is the first one. The outer edges of the first
    // and last box cannot move, so there the event falls to the other grip or to the body.
    const struct
    {
        const char* name;
        int width;
        bool first, last;
        float x;
        const char* expected; // the first report
    } cases[] = {
        { "left grip", 200, false, false, 10.0f, "boundary left 0.1100 false" },
        { "right grip", 200, false, false, 190.0f, "boundary right 0.2900 false" },
        { "just inside the right grip's edge", 200, false, false, 177.0f, "boundary right 0.2770 false" },
        { "right grip's edge itself", 200, false, false, 176.0f, "moved 0.0000 false" },
        { "middle", 200, false, false, 100.0f, "moved 0.0000 false" },
        { "left zone of the first box", 200, true, false, 10.0f, "moved 0.0000 false" },
        { "right zone of the last box", 200, false, true, 190.0f, "moved 0.0000 false" },
        { "narrow box, left grip over the right one", 40, false, false, 20.0f, "boundary left 0.1200 false" },
        { "narrow first box, right half", 40, true, false, 20.0f, "boundary right 0.1200 false" },
        { "narrow last box, left half", 40, false, true, 20.0f, "boundary left 0.1200 false" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Placing the box again also resets the flags left by the previous case.
        place (c.width, c.first, c.last);
        delegate.clear();
        press (c.x);
        drag (c.x);
        // An ASSERT, because front() on an empty vector in the next check would be undefined.
        ASSERT_FALSE (delegate.calls.empty());
        EXPECT_EQ (delegate.calls.front(), c.expected);
        // The release clears the drag state, without which the next case would go on with this
        // case's grip.
        release (c.x);
        EXPECT_FALSE (view.isResizing);
        EXPECT_FALSE (view.isDragging);
    }
}

TEST_F (SectionViewFixture, AGripDragStaysAGripDragAndEndsOnce)
{
    press (10.0f);
    // The first drag event fixes the left grip but does not yet switch to the drag look; that
    // comes with the next event.
    drag (10.0f);
    EXPECT_TRUE (view.isResizing);
    EXPECT_FALSE (view.isDragging);

    // Out of the zone and out of the box: still the left grip, now in the
    // shrunken drag look.
    drag (150.0f);
    drag (-60.0f);
    EXPECT_TRUE (view.isResizing);
    EXPECT_TRUE (view.isDragging);
    release (-80.0f);

    // Each value is the pointer's place in the lane: x 150 gives 250 / 1000, x -60 gives 0.04 and
    // the release at -80 gives 0.02. Only the release carries true.
    EXPECT_EQ (delegate.calls, (std::vector<std::string>{ "boundary left 0.1100 false", "boundary left 0.2500 false",
                                                          "boundary left 0.0400 false", "boundary left 0.0200 true" }));
    EXPECT_FALSE (view.isResizing);
    EXPECT_FALSE (view.isDragging);
}

TEST_F (SectionViewFixture, ABodyDragReportsOffsetsFromThePressAndEndsOnce)
{
    press (100.0f);
    drag (110.0f);
    drag (50.0f);
    release (300.0f);

    // Every offset is measured from the press at x 100, not from the previous event: 50 gives
    // -0.05 and 300 gives 0.2.
    EXPECT_EQ (delegate.calls, (std::vector<std::string>{ "moved 0.0100 false", "moved -0.0500 false", "moved 0.2000 true" }));
}

TEST_F (SectionViewFixture, TheDragLookShrinksTheBoxByFourPixels)
{
    const auto fill = sectionTypeColour (Climax);
    const auto outline = fill.brighter (0.22f);

    auto still = picture();
    // At rest the outline reaches x 2. The same pixel is looked at again during the drag to show
    // that the edge has moved inwards.
    EXPECT_TRUE (looktest::colourNear (still.getPixelAt (2, 40), outline));
    EXPECT_TRUE (looktest::colourNear (still.getPixelAt (100, 40), fill));

    press (100.0f);
    drag (120.0f);
    auto dragged = picture();
    // The outline is now 4 px further in, at x 6, and its old place is fully transparent, so the
    // lane shows through.
    EXPECT_EQ (dragged.getPixelAt (2, 40).getAlpha(), 0);
    EXPECT_TRUE (looktest::colourNear (dragged.getPixelAt (6, 40), outline));
    EXPECT_TRUE (looktest::colourNear (dragged.getPixelAt (100, 40), fill));
    EXPECT_FALSE (view.leftHandle.isVisible());
    EXPECT_FALSE (view.rightHandle.isVisible());

    // Tiny boxes draw an empty rectangle rather than a negative one.
    place (8);
    EXPECT_NO_THROW (picture());
}

TEST_F (SectionViewFixture, EraseButtonAsksFirstAndNeverTakesTheFocus)
{
    // The button keeps 6 px from the top and right edges: 200 - 24 - 6 = 170.
    EXPECT_EQ (view.eraseButton.getBounds(), juce::Rectangle<int> (170, 6, 24, 24));
    EXPECT_FALSE (view.eraseButton.isVisible());
    EXPECT_FALSE (view.eraseButton.getWantsKeyboardFocus());
    EXPECT_FALSE (view.eraseButton.getMouseClickGrabsKeyboardFocus());
    EXPECT_EQ (view.eraseButton.getButtonText(), "X");

    view.eraseButton.triggerClick();
    // triggerClick only posts a message, so the loop has to run for a moment before the delegate
    // hears of it.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (delegate.calls, (std::vector<std::string>{ "remove Climax true" }));
}

TEST_F (SectionViewFixture, HoverShowsTheGripsThatCanMove)
{
    // The first box has no left boundary to move and the last no right one. All cases use the same
    // width, so no layout runs between them and the handles must be chosen when the mouse enters.
    const struct
    {
        bool first, last, leftShown, rightShown;
    } cases[] = {
        { false, false, true, true },
        { true, false, false, true },
        { false, true, true, false },
        { true, true, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ((int) c.first) + juce::String ((int) c.last));
        place (200, c.first, c.last);
        view.mouseEnter (mouseEventAt (view, { 100.0f, 40.0f }));
        EXPECT_EQ (view.leftHandle.isVisible(), c.leftShown);
        EXPECT_EQ (view.rightHandle.isVisible(), c.rightShown);
        EXPECT_TRUE (view.eraseButton.isVisible());

        view.mouseExit (mouseEventAt (view, { 300.0f, 40.0f }));
        EXPECT_FALSE (view.leftHandle.isVisible());
        EXPECT_FALSE (view.rightHandle.isVisible());
        EXPECT_FALSE (view.eraseButton.isVisible());
    }

    // Onto the erase button: the box is left for its child, the button stays
    // until the pointer leaves the box from it.
    place (200);
    view.mouseEnter (mouseEventAt (view, { 150.0f, 20.0f }));
    // JUCE sends the box a mouseExit when the pointer moves onto a child. The point (182, 18) lies
    // within the erase button, so hiding the button here would take it away just before the click.
    view.mouseExit (mouseEventAt (view, { 182.0f, 18.0f }));
    EXPECT_TRUE (view.eraseButton.isVisible());
    // Positions are local to the button at (170, 6): (10, 10) is (180, 16) in the box and still
    // inside, while (10, -20) is (180, -14), above its top edge.
    view.eraseButton.mouseExit (mouseEventAt (view.eraseButton, { 10.0f, 10.0f }));
    EXPECT_TRUE (view.eraseButton.isVisible()) << "back into the box";
    view.eraseButton.mouseExit (mouseEventAt (view.eraseButton, { 10.0f, -20.0f }));
    EXPECT_FALSE (view.eraseButton.isVisible()) << "out over the top of the box";

    view.eraseButton.setVisible (true);
    view.hideEraseButton();
    EXPECT_FALSE (view.eraseButton.isVisible());
}

TEST_F (SectionViewFixture, LayoutOfNameMarkGripsAndButton)
{
    view.setBounds (100, 0, 300, 84);

    EXPECT_EQ (view.nameLabel.getText(), "Climax");
    // The label starts 6 px in and is as wide as the box. The grips and the erase button are
    // measured from the right edge: 300 - 24 = 276 and 300 - 24 - 6 = 270.
    EXPECT_EQ (view.nameLabel.getBounds(), juce::Rectangle<int> (6, 6, 300, 24));
    EXPECT_EQ (view.leftHandle.getBounds(), juce::Rectangle<int> (0, 0, 24, 84));
    EXPECT_EQ (view.rightHandle.getBounds(), juce::Rectangle<int> (276, 0, 24, 84));
    EXPECT_EQ (view.eraseButton.getBounds(), juce::Rectangle<int> (270, 6, 24, 24));
    EXPECT_FALSE (view.themeIcon.isVisible());

    section.usesTheme = true;
    // The size has not changed, so JUCE would not lay the box out by itself; the direct call makes
    // it read the section again.
    view.resized();
    // Measured with the label's own font, so the expected icon position holds whichever font the
    // platform supplies. The icon stands 10 px after the text, cut to whole pixels.
    const auto textWidth = view.nameLabel.getFont().getStringWidthFloat ("Climax");
    EXPECT_TRUE (view.themeIcon.isVisible());
    EXPECT_EQ (view.themeIcon.getBounds(), juce::Rectangle<int> ((int) (6.0f + textWidth + 10.0f), 9, 19, 19));

    // Grips and the name let every event through to the box.
    bool selfClicks = true, childClicks = true;
    view.leftHandle.getInterceptsMouseClicks (selfClicks, childClicks);
    EXPECT_FALSE (selfClicks);
    view.nameLabel.getInterceptsMouseClicks (selfClicks, childClicks);
    EXPECT_FALSE (selfClicks);

    // A value outside the known types, as a cast can produce. The box then shows an empty name and
    // the grey fill.
    section.type = (ScorePartType) 9;
    view.resized();
    EXPECT_EQ (view.nameLabel.getText(), "");
    EXPECT_TRUE (looktest::colourNear (picture().getPixelAt (150, 60), juce::Colour (0xff808080)));
}

TEST (SectionViewGallery, EverySectionTypeHoveredAndDragged)
{
    const ScopedAppLook appLook;
    RecordingSectionViewDelegate delegate;
    looktest::GallerySheet sheet (3, 240, 84);

    for (int type = 0; type <= 6; ++type)
    {
        // Section and lane are declared before the view, so at the end of each round the view goes
        // first and leaves its parent while that still exists.
        Section section ((ScorePartType) type);
        section.usesTheme = type == 2;
        juce::Component lane;
        lane.setSize (1000, 84);
        SectionView view (&delegate, type, &section);
        lane.addAndMakeVisible (view);
        view.setBounds (0, 0, 240, 84);

        if (type == 1)
            view.mouseEnter (mouseEventAt (view, { 100.0f, 40.0f }));

        if (type == 3)
        {
            // No release follows, so the picture is taken while the box has its drag look.
            view.mouseDown (mouseEventAt (view, { 100.0f, 40.0f }));
            view.mouseDrag (mouseEventAt (view, { 110.0f, 40.0f }));
        }

        // Type 6 gets a fixed caption because it stands for a value without a name of its own.
        const auto caption = juce::String (type == 6 ? "unknown type" : scorePartTypeName (type)) + (type == 1 ? " (hovered)" : type == 3 ? " (dragged)"
                                                                                                                                          : "");
        // The sheet receives a finished picture, so it does not matter that the box is gone after
        // this round.
        sheet.add (caption, view.createComponentSnapshot (view.getLocalBounds(), true, 1.0f));
    }

    sheet.save ("SectionViews");
}
