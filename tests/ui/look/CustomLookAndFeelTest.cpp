/*
 * Pins the application's look by its pixels and sizes: single draw calls are painted onto small
 * images and sampled at chosen points, while size and font queries are compared as numbers. The
 * state a drawing depends on comes partly from call arguments and partly from the component passed
 * in, so the tests set both. The tests in the display group need real windows, keyboard focus or
 * open menus and skip themselves without an X display; two of them also save pictures to the
 * gallery. Looks given to components, or made the framework's default, are detached again at the
 * end.
 */
#include "ui/look/CustomLookAndFeel.h"

#include "BinaryData.h"
#include "support/BareXServer.h"
#include "support/Gallery.h"
#include "support/LookTestSupport.h"
#include "ui/look/AppFonts.h"
#include "ui/look/Icons.h"
#include "ui/look/MenuBarLookAndFeel.h"
#include "ui/look/Palette.h"

#include <gtest/gtest.h>

using looktest::colourNear;
using looktest::countPixels;
using looktest::isNear;
using looktest::paint;

namespace
{
const juce::Colour transparent = juce::Colours::transparentBlack;

/** The brightest alpha of the white pixels of an image (text drawn in white). */
int strongestWhite (const juce::Image& image, juce::Rectangle<int> area)
{
    // Only alpha is read, not colour, so the caller must paint nothing but the white text onto a
    // clear image. An area without pixels gives 0.
    int strongest = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            strongest = juce::jmax (strongest, (int) image.getPixelAt (x, y).getAlpha());

    return strongest;
}
} // namespace

TEST (FormatTime, MinutesSecondsAndHundredthsTruncated)
{
    // Hundredths are cut, never rounded: 61.257 s is 1 min, 1 s and 25 hundredths, and 59.999
    // stays at 59:99 instead of carrying into the minute. Negative and NaN input give zero.
    // Minutes may pass two digits, and a huge value is capped: 35791394 * 60 + 6 = 2147483646 s,
    // one below the largest 32-bit int.
    const struct
    {
        double seconds;
        const char* text;
    } cases[] = {
        { 0.0, "00:00:00" },     { 61.257, "01:01:25" },  { 6000.0, "100:00:00" }, { 59.999, "00:59:99" },
        { 9.5, "00:09:50" },     { 600.25, "10:00:25" },  { -3.0, "00:00:00" },     { std::nan (""), "00:00:00" },
        { 1.0e300, "35791394:06:00" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.seconds);
        EXPECT_EQ (formatTime (c.seconds), c.text);
    }
}

TEST (CustomLookAndFeel, TextButtonFillFollowsItsState)
{
    CustomLookAndFeel look;
    juce::TextButton button ("Save");
    button.setSize (120, 40);

    // Pressed wins over the mouse: the last two rows expect the same colour whether or not the
    // button is highlighted.
    const looktest::StateCase cases[] = {
        { "at rest", false, false, 0xff262945 },
        { "under the mouse", true, false, 0xff2e314c },
        { "pressed", false, true, 0xff22253e },
        { "pressed under the mouse", true, true, 0xff22253e },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Red is passed as the background colour on purpose: none of the expected fills contain
        // it, so the look must choose its colour from the two flags alone.
        const auto image = paint (120, 40, [&] (juce::Graphics& g)
                                  { look.drawButtonBackground (g, button, juce::Colours::red, c.highlighted, c.down); });

        EXPECT_TRUE (colourNear (image.getPixelAt (60, 20), juce::Colour (c.colour), 0));
        // Column 1 at half height shows that the fill runs out to the button's side, not only
        // across its middle.
        EXPECT_TRUE (colourNear (image.getPixelAt (1, 20), juce::Colour (c.colour), 0));
        // Corner 8: the very corner stays clear.
        EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);
        // Without the keyboard focus there is no ring.
        EXPECT_EQ (countPixels (image, image.getBounds(), isNear (juce::Colour (0xff393c55), 1)), 0);
    }
}

TEST (CustomLookAndFeel, ButtonTextIsHalfTransparentWhenDisabled)
{
    CustomLookAndFeel look;
    juce::Component parent;
    juce::TextButton button ("MMMM");
    // The button needs a parent here, because a component's enabled state also depends on the
    // components that hold it.
    parent.addAndMakeVisible (button);
    button.setSize (120, 40);

    // Each call paints anew from the button's current state, so the same lambda serves before and
    // after the parent is disabled.
    const auto drawText = [&]
    { return paint (120, 40, [&] (juce::Graphics& g) { look.drawButtonText (g, button, false, false); }); };

    EXPECT_EQ (strongestWhite (drawText(), { 0, 0, 120, 40 }), 0xff);

    // Disabled through its parent counts as disabled.
    parent.setEnabled (false);
    // Half of 0xff is 127.5, which may end up as 0x7f or 0x80, hence the tolerance of 1.
    EXPECT_NEAR (strongestWhite (drawText(), { 0, 0, 120, 40 }), 0x80, 1);

    EXPECT_EQ (look.getTextButtonFont (button, 40).getHeight(), 14.0f);
}

TEST (CustomLookAndFeel, ToggleSwitchPlacesItsKnob)
{
    CustomLookAndFeel look;
    juce::ToggleButton toggle ("Loop");

    // The switch is 20 px high and centred, so y0 is (height - 20) / 2: 10 for a 40 px button and
    // -5 for a 10 px one, where it overhangs and is clipped. The knob's centre moves from x = 10
    // when off to x = 22 when on.
    const struct
    {
        const char* name;
        int height;
        bool on, enabled;
        int knobX, y0;
    } cases[] = {
        { "off", 40, false, true, 10, 10 },
        { "on", 40, true, true, 22, 10 },
        { "on, 10 px high", 10, true, true, 22, -5 },
        { "off, disabled", 40, false, false, 10, 10 },
        { "on, disabled", 40, true, false, 22, 10 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        toggle.setSize (100, c.height);
        toggle.setToggleState (c.on, juce::dontSendNotification);
        toggle.setEnabled (c.enabled);

        const auto image = paint (100, c.height, [&] (juce::Graphics& g) { look.drawToggleButton (g, toggle, false, false); });
        const auto alpha = c.enabled ? 0xff : 0x80;
        // Half the switch's height below its top is the button's own middle: 10 + 10 = 20 of 40,
        // and -5 + 10 = 5 of 10. The sampled row therefore stays inside the image even in the
        // overhanging case.
        const auto centreY = c.y0 + 10;

        // The knob: white at the button's alpha (over the half-transparent
        // track when on and disabled).
        const auto knob = image.getPixelAt (c.knobX, centreY);
        // Half-opaque white over a half-opaque track adds up to an alpha of 0.5 + 0.5 * 0.5 =
        // 0.75, which is the 0xc0 of the expected colour. The track also tints the knob, so plain
        // white at 0x80 would not match.
        if (c.on && ! c.enabled)
            EXPECT_TRUE (colourNear (knob, juce::Colour (0xc0b8bbf7), 2));
        else
            EXPECT_TRUE (colourNear (knob, juce::Colours::white.withAlpha ((juce::uint8) alpha)));

        // The accent track shows beside the knob only when on.
        const auto beside = image.getPixelAt (c.on ? 5 : 26, centreY);
        if (c.on)
            EXPECT_TRUE (colourNear (beside, FixedColours::accent.withAlpha ((juce::uint8) alpha)));
        else
            EXPECT_EQ (beside.getAlpha(), 0);
    }
}

TEST (CustomLookAndFeel, DrawableButtonFallsBackToTheAccent)
{
    CustomLookAndFeel look;

    // A background colour of 0x00000000 counts as no colour, so it gives the same accent fill as a
    // button that was never given one. Pressing darkens the fill by 0.1.
    const struct
    {
        const char* name;
        bool setColour;
        juce::uint32 colour;
        bool down;
        juce::uint32 bottom;
    } cases[] = {
        { "no colour set", false, 0, false, 0xff3339ec },
        { "transparent black set", true, 0x00000000, false, 0xff3339ec },
        { "a red set", true, 0xffba2e0b, false, 0xffba2e0b },
        { "pressed", false, 0, true, FixedColours::accent.darker (0.1f).getARGB() },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A new button for each case keeps a colour set in one row from reaching the next.
        juce::DrawableButton button ("Login", juce::DrawableButton::ImageFitted);
        button.setSize (200, 40);

        if (c.setColour)
            button.setColour (juce::DrawableButton::backgroundColourId, juce::Colour (c.colour));

        const auto image = paint (200, 40, [&] (juce::Graphics& g) { look.drawDrawableButton (g, button, false, c.down); });

        // A vertical gradient from a lighter top down to the colour itself.
        const auto top = image.getPixelAt (100, 3);
        const auto bottom = image.getPixelAt (100, 38);
        // Row 38 is just short of the gradient's end, so the colour is close to the final one but
        // not equal to it; the tolerance of 8 allows for that.
        EXPECT_TRUE (colourNear (bottom, juce::Colour (c.bottom), 8));
        EXPECT_GT (top.getBrightness(), bottom.getBrightness());
        EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);
    }
}

TEST (CustomLookAndFeel, DrawableButtonPutsItsIconBeforeItsText)
{
    CustomLookAndFeel look;
    juce::DrawableButton button ("Yes, remove", juce::DrawableButton::ImageFitted);
    const auto icon = icons::createDrawable (BinaryData::closeIcon_png, BinaryData::closeIcon_pngSize);
    // Everything counted below rests on the icon being there, so a failed decode ends the test at
    // this point.
    ASSERT_NE (icon, nullptr);
    button.setImages (icon.get());
    button.setSize (268, 40);

    const auto image = paint (268, 40, [&] (juce::Graphics& g) { look.drawDrawableButton (g, button, false, false); });

    // The icon's 20 px box starts where the icon, 6 px and the text are centred.
    const auto textWidth = getAppFont (6).getStringWidthFloat ("Yes, remove");
    // The group is 20 px of icon, a 6 px gap and the text, 26 px more than the text alone. With a
    // text 70 px wide, x0 would be (268 - 96) / 2 = 86 and the text would start at 86 + 26 = 112.
    const auto x0 = (int) ((268.0f - (textWidth + 26.0f)) * 0.5f);
    // Brighter than the accent in red: the white of the icon and the text.
    const auto whiteish = [] (juce::Colour c) { return c.getRed() > 0xa0; };

    EXPECT_GT (countPixels (image, { x0, 10, 20, 20 }, whiteish), 20);
    // The 12 columns before the icon must hold no white. Together with the count above, this fixes
    // where the group starts, not merely that an icon was drawn somewhere.
    EXPECT_EQ (countPixels (image, { x0 - 12, 0, 12, 40 }, whiteish), 0);
    EXPECT_GT (countPixels (image, { x0 + 26, 10, (int) textWidth, 20 }, whiteish), 20);
}

TEST (CustomLookAndFeel, ComboBoxFrameChevronAndText)
{
    CustomLookAndFeel look;
    juce::ComboBox box;
    box.addItem ("MMMMMM", 1);
    box.setSelectedId (1, juce::dontSendNotification);

    const struct
    {
        const char* name;
        bool down;
        juce::uint32 inner;
    } cases[] = {
        { "at rest", false, 0xff0c0d16 },
        { "pressed", true, 0xff141523 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        box.setSize (200, 40);
        const auto image = paint (200, 40, [&] (juce::Graphics& g) { look.drawComboBox (g, 200, 40, c.down, 0, 0, 200, 40, box); });

        EXPECT_TRUE (colourNear (image.getPixelAt (0, 20), Palette::outline, 0));
        // Point (150, 5) lies between the text on the left and the chevron on the right, and above
        // both, so it shows the bare inner fill.
        EXPECT_TRUE (colourNear (image.getPixelAt (150, 5), juce::Colour (c.inner), 0));
        // The chevron's tip at (R - 15, C + 2.5) with R = 199, C = 20.
        EXPECT_TRUE (colourNear (image.getPixelAt (184, 21), Palette::secondaryText, 24));
    }

    // A 20 px box draws its text from x = 21; its own label stays unplaced.
    box.setSize (200, 20);
    // The combo box's first child is taken to be its label, and the cast relies on that order.
    look.positionComboBoxText (box, *dynamic_cast<juce::Label*> (box.getChildComponent (0)));
    // The look is called directly and the box's children are not painted, so white pixels in this
    // image can only come from text the look draws itself.
    const auto image = paint (200, 20, [&] (juce::Graphics& g) { look.drawComboBox (g, 200, 20, false, 0, 0, 200, 20, box); });
    const auto white = [] (juce::Colour c) { return c.getRed() > 0xc0; };
    EXPECT_EQ (countPixels (image, { 0, 0, 21, 20 }, white), 0);
    EXPECT_GT (countPixels (image, { 21, 0, 60, 20 }, white), 10);
    EXPECT_EQ (look.getComboBoxFont (box).getHeight(), 14.0f);
}

TEST (CustomLookAndFeel, PopupMenuItemsRoundTheFirstTopAndABreakBottom)
{
    CustomLookAndFeel look;
    juce::PopupMenu::Options options;

    // Item ID 1 marks the first item and rounds its top, while a column break rounds the bottom.
    // When both apply, the fourth row expects the top alone to be rounded, so the first-item rule
    // goes before the break.
    const struct
    {
        const char* name;
        int id;
        bool breakAfter, highlighted;
        bool topRounded, bottomRounded;
        juce::uint32 fill;
    } cases[] = {
        { "first item", 1, false, false, true, false, 0xff0c0d16 },
        { "middle item", 2, false, false, false, false, 0xff0c0d16 },
        { "item before a column break", 3, true, false, false, true, 0xff0c0d16 },
        { "first item with a break", 1, true, false, true, false, 0xff0c0d16 },
        { "highlighted item", 2, false, true, false, false, 0xff262945 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::PopupMenu::Item item ("Start");
        item.itemID = c.id;
        item.shouldBreakAfter = c.breakAfter;

        const auto image = paint (200, 40, [&] (juce::Graphics& g)
                                  { look.drawPopupMenuItemWithOptions (g, { 0, 0, 200, 40 }, c.highlighted, item, options); });

        EXPECT_TRUE (colourNear (image.getPixelAt (190, 20), juce::Colour (c.fill), 0));
        // The item area is inset by 1 px at each side.
        EXPECT_EQ (image.getPixelAt (0, 20).getAlpha(), 0);
        // Pixel (2, 1) falls in the part a rounded corner cuts away, leaving little or no alpha
        // there; a square corner covers it. Row 38 is the mirror of this at the bottom of the 40
        // px item.
        EXPECT_EQ (image.getPixelAt (2, 1).getAlpha() < 0x40, c.topRounded);
        EXPECT_EQ (image.getPixelAt (2, 38).getAlpha() < 0x40, c.bottomRounded);
    }

    // Width goes in as 80 and must come back as 80 despite the long text. Height must become 40
    // even though the entry is passed as a separator with a standard height of 20.
    int width = 80, height = 0;
    look.getIdealPopupMenuItemSize ("A long entry of the menu", true, 20, width, height);
    EXPECT_EQ (width, 80);
    EXPECT_EQ (height, 40);
}

TEST (CustomLookAndFeel, MenuBarSizesAndFill)
{
    CustomLookAndFeel look;
    juce::MenuBarComponent bar;

    EXPECT_EQ (look.getDefaultMenuBarHeight(), 32);
    EXPECT_EQ (look.getMenuBarItemWidth (bar, 0, "File"), 60);
    // Index and title length make no difference to the width: a long title gets the same 60 px as
    // "File".
    EXPECT_EQ (look.getMenuBarItemWidth (bar, 3, "A very long menu title indeed"), 60);
    EXPECT_EQ (look.getMenuBarFont (bar, 0, "File").getHeight(), 12.0f);

    const auto background = paint (300, 32, [&] (juce::Graphics& g) { look.drawMenuBarBackground (g, 300, 32, false, bar); });
    EXPECT_TRUE (colourNear (background.getPixelAt (150, 16), Palette::panel, 0));

    for (const bool open : { false, true })
    {
        SCOPED_TRACE (open);
        // The two flags are always opposite here, so each pass shows that one of them, mouse over
        // or menu open, is enough for the fill. The empty title keeps glyphs off the sampled
        // pixels.
        const auto item = paint (60, 32, [&] (juce::Graphics& g)
                                 { look.drawMenuBarItem (g, 60, 32, 0, "", ! open, open, true, bar); });
        EXPECT_TRUE (colourNear (item.getPixelAt (30, 4), Palette::outline, 0));
        EXPECT_EQ (item.getPixelAt (1, 16).getAlpha(), 0);
    }

    // With neither flag set the item paints nothing, which leaves the bar's own background
    // visible.
    const auto idle = paint (60, 32, [&] (juce::Graphics& g) { look.drawMenuBarItem (g, 60, 32, 0, "", false, false, false, bar); });
    EXPECT_EQ (idle.getPixelAt (30, 4).getAlpha(), 0);
}

TEST (CustomLookAndFeel, LinearSliderMarkerStaysInsideTheTrack)
{
    CustomLookAndFeel look;
    juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    slider.setRange (0.0, 90.0);
    slider.setSize (600, 40);

    // The marker starts 2.5 px left of its position. At 300 that is 297.5, so column 300 belongs
    // to it and column 308 is already clear; at 1 it would be -1.5 and is held at 0, so column 1
    // is still covered.
    const struct
    {
        float position;
        int markerX; // a column that must be the marker's, -1 when the marker lies outside
    } cases[] = {
        { 300.0f, 300 },
        { 1.0f, 1 },   // 1 - 2.5 < 0: the marker starts at 0
        { 700.0f, -1 }, // beyond the width: at x = 600, outside
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.position);
        const auto image = paint (600, 40, [&] (juce::Graphics& g)
                                  { look.drawLinearSlider (g, 0, 0, 600, 40, c.position, 0, 600, juce::Slider::LinearHorizontal, slider); });

        // Track across the middle; marker from y = 10 to 30.
        EXPECT_TRUE (colourNear (image.getPixelAt (450, 20), Palette::panel, 0));
        if (c.markerX >= 0)
        {
            // Row 12 is inside the marker's height but above the track, so paint found here can
            // only be the marker's.
            EXPECT_TRUE (colourNear (image.getPixelAt (c.markerX, 12), Palette::panel, 0));
            EXPECT_EQ (image.getPixelAt (c.markerX + 8, 12).getAlpha(), 0);
        }
        else
        {
            // The position 700 is held at 600, one past the last column 599. Column 597 being
            // clear shows that the marker was not pulled back into view.
            EXPECT_EQ (image.getPixelAt (597, 12).getAlpha(), 0);
        }
    }

    // Without a text box the slider keeps its whole 600 x 40 area, so positions from 0 to 600 map
    // onto the full width.
    const auto layout = look.getSliderLayout (slider);
    EXPECT_EQ (layout.sliderBounds, juce::Rectangle<int> (0, 0, 600, 40));
    EXPECT_TRUE (layout.textBoxBounds.isEmpty());
}

TEST (CustomLookAndFeel, CallOutBoxIsAFlatLighterShape)
{
    CustomLookAndFeel look;
    juce::Component parent;
    parent.setSize (400, 400);
    juce::Label content ({}, "content");
    content.setSize (100, 60);
    // Given a parent, the call-out becomes its child instead of a desktop window, so this test
    // runs without a display.
    juce::CallOutBox box (content, { 100, 100, 10, 10 }, &parent);

    EXPECT_EQ (look.getCallOutBoxBorderSize (box), 6);
    EXPECT_EQ (look.getCallOutBoxCornerSize (box), 8.0f);

    juce::Path shape;
    shape.addRectangle (5.0f, 5.0f, 30.0f, 30.0f);
    juce::Image cache;
    const auto image = paint (40, 40, [&] (juce::Graphics& g) { look.drawCallOutBoxBackground (box, g, shape, cache); });
    EXPECT_TRUE (colourNear (image.getPixelAt (20, 20), juce::Colour (0xff4a4c64), 0));
    // The shape starts at (5, 5), so paint at (2, 2) would mean a shadow or glow around it.
    EXPECT_EQ (image.getPixelAt (2, 2).getAlpha(), 0);
    // The look may fill this image to reuse it on later paints; it must still be invalid, which
    // shows that nothing was rendered into it.
    EXPECT_FALSE (cache.isValid());
}

TEST (CustomLookAndFeel, PopupMenusAreTransparentAndFontsComeFromTheTable)
{
    CustomLookAndFeel look;
    // JUCE makes a menu window opaque when this colour is opaque, so it has to be clear for the
    // rounded corners to show what lies behind.
    EXPECT_EQ (look.findColour (juce::PopupMenu::backgroundColourId), juce::Colours::transparentBlack);
    EXPECT_EQ (look.getAlertWindowButtonHeight(), 40);
    EXPECT_EQ (look.getAlertWindowTitleFont().getHeight(), 24.0f);
    EXPECT_EQ (look.getAlertWindowMessageFont().getHeight(), 18.0f);
    EXPECT_EQ (look.getAlertWindowFont().getHeight(), 12.0f);

    const auto background = paint (200, 100, [&] (juce::Graphics& g) { look.drawPopupMenuBackground (g, 200, 100); });
    EXPECT_TRUE (colourNear (background.getPixelAt (100, 50), Palette::outline, 0));
    EXPECT_EQ (background.getPixelAt (100, 0).getAlpha(), 0); // the body starts 1.5 px down
}

TEST (CustomLookAndFeelDisplay, AFocusedButtonShowsARing)
{
    if (! prepareBareXServer())
        GTEST_SKIP() << "needs an X display (run under xvfb-run)";

    CustomLookAndFeel look;
    looktest::DesktopWindow window (560, 80);
    auto& content = window.content();
    // Both buttons find the look through their parent, so setting it once here serves them both.
    content.setLookAndFeel (&look);
    juce::TextButton save ("Save");
    juce::DrawableButton login ("Login", juce::DrawableButton::ImageFitted);
    content.addAndMakeVisible (save);
    content.addAndMakeVisible (login);
    save.setBounds (20, 20, 120, 40);
    login.setBounds (160, 20, 268, 40);

    const auto ring = isNear (juce::Colour (0xff393c55), 3);
    const auto ringPixels = [&] (juce::Component& c)
    {
        const auto image = c.createComponentSnapshot (c.getLocalBounds());
        // Along the left edge, clear of the corners.
        return countPixels (image, { 0, 10, 2, c.getHeight() - 20 }, ring);
    };

    // Two window pictures of 80 px are stacked in 160 px: Save focused at the top, Login focused
    // from y = 80.
    juce::Image sheet (juce::Image::ARGB, 560, 160, true);
    const auto snap = [&] (int y)
    {
        juce::Graphics g (sheet);
        g.drawImageAt (content.createComponentSnapshot (content.getLocalBounds()), 0, y);
    };

    for (auto* button : std::initializer_list<juce::Component*> { &save, &login })
    {
        SCOPED_TRACE (button->getName());
        // Focus goes to the content first, which takes it from the button of the previous pass and
        // gives a picture without a ring to compare with.
        ASSERT_TRUE (looktest::DesktopWindow::focus (content));
        EXPECT_EQ (ringPixels (*button), 0);

        ASSERT_TRUE (looktest::DesktopWindow::focus (*button));
        EXPECT_GT (ringPixels (*button), 10);
        snap (button == &save ? 0 : 80);
    }

    gallery::save ("look-focused-buttons", sheet);
    content.setLookAndFeel (nullptr);
}

TEST (CustomLookAndFeelDisplay, AlertBoxIsADarkFramedCard)
{
    if (! prepareBareXServer())
        GTEST_SKIP() << "needs an X display (run under xvfb-run)";

    CustomLookAndFeel look;
    juce::AlertWindow alert ("Velmora", "Save changes before closing?", juce::MessageBoxIconType::QuestionIcon);
    // The look is set before the buttons are added, because adding a button sizes it through the
    // alert's current look.
    alert.setLookAndFeel (&look);
    alert.addButton ("Save", 1);
    alert.addButton ("Don't Save", 2);
    alert.addButton ("Cancel", 0);

    const auto image = alert.createComponentSnapshot (alert.getLocalBounds());
    gallery::save ("look-alert-box", image);

    // Half the height keeps both samples away from the rounded or decorated corners: column 0 is
    // the frame and column 4 the card inside it.
    const auto middle = alert.getHeight() / 2;
    EXPECT_TRUE (colourNear (image.getPixelAt (0, middle), Palette::outline, 0));
    EXPECT_TRUE (colourNear (image.getPixelAt (4, middle), Palette::background, 0));
    // The buttons are the look's: 40 px high, outline-coloured.
    EXPECT_EQ (look.getAlertWindowButtonHeight(), 40);
    alert.setLookAndFeel (nullptr);
}

TEST (CustomLookAndFeelDisplay, AMenuWindowShowsNoWhiteOutsideItsBody)
{
    if (! prepareBareXServer())
        GTEST_SKIP() << "needs an X display (run under xvfb-run)";

    CustomLookAndFeel plain;
    MenuBarLookAndFeel menuBar;
    looktest::DesktopWindow window (400, 300);

    // Both looks are cast to their common base so that the list has a single element type. The
    // pointer also tells the passes apart, as the expected place of the menu differs.
    for (auto* look : { static_cast<CustomLookAndFeel*> (&plain), static_cast<CustomLookAndFeel*> (&menuBar) })
    {
        SCOPED_TRACE (look == &plain ? "application look" : "menu-bar look");
        juce::PopupMenu menu;
        menu.setLookAndFeel (look);
        menu.addItem (1, "New Project");
        menu.addItem (2, "Open Project");
        // The call returns before the menu is up; the window appears only once messages are
        // handled, which the loop below does.
        menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&window.content()));

        juce::Component* menuWindow = nullptr;
        auto& desktop = juce::Desktop::getInstance();

        // The menu may be a window on the desktop or a child of the content, so both places are
        // searched after each pump. The content is passed over, since it is showing too. After 100
        // tries the search gives up and the assertion below reports it.
        for (int tries = 0; tries < 100 && menuWindow == nullptr; ++tries)
        {
            looktest::DesktopWindow::pump (10);

            for (int i = 0; i < desktop.getNumComponents(); ++i)
                if (auto* c = desktop.getComponent (i); c != &window.content() && c->isShowing())
                    menuWindow = c;

            for (auto* c : window.content().getChildren())
                if (c->isShowing())
                    menuWindow = c;
        }

        ASSERT_NE (menuWindow, nullptr);

        // The menu bar's menus open inside the window of their target.
        EXPECT_EQ (menuWindow->getParentComponent() == &window.content(), look == &menuBar);

        // The menu paints itself as on the screen: opaque where the system
        // cannot show through its window, and then its corners take the
        // colour of the page behind, never JUCE's white.
        const auto image = menuWindow->createComponentSnapshot (menuWindow->getLocalBounds(), true, 1.0f);
        const auto corner = image.getPixelAt (0, 0);

        if (menuWindow->isOpaque())
            EXPECT_TRUE (colourNear (corner, Palette::background, 0)) << corner.toDisplayString (true);
        else
            EXPECT_EQ (corner.getAlpha(), 0);

        // Inside a window, what the window draws shows at the corners.
        if (menuWindow->getParentComponent() == &window.content())
        {
            // This picture is taken from the content over the menu's bounds, so it holds the page
            // with the menu on top, and its pixel (0, 0) is the menu's corner as a user sees it.
            const auto seen = window.content().createComponentSnapshot (menuWindow->getBounds(), true, 1.0f);
            EXPECT_TRUE (colourNear (seen.getPixelAt (0, 0), Palette::background, 0)) << seen.getPixelAt (0, 0).toDisplayString (true);
        }

        juce::PopupMenu::dismissAllActiveMenus();

        // Closing also needs messages to be handled. The wait ends when one desktop component is
        // left and the content has no children, so the next pass cannot mistake the old menu for
        // its own.
        for (int tries = 0; tries < 100 && (desktop.getNumComponents() > 1 || window.content().getNumChildComponents() > 0); ++tries)
            looktest::DesktopWindow::pump (10);
    }
}

TEST (CustomLookAndFeel, TheFrameworksDefaultTextIsSetInTheEmbeddedFaces)
{
    CustomLookAndFeel look;

    // Only two faces are embedded: bold maps to Semi Bold, and the rest to Medium. Italic has no
    // face of its own and so gets Medium as well.
    const struct
    {
        const char* name;
        juce::Font font;
        const char* style;
    } cases[] = {
        { "plain", juce::Font (15.0f), "Medium" },
        { "bold", juce::Font (15.0f, juce::Font::bold), "Semi Bold" },
        { "italic", juce::Font (12.0f, juce::Font::italic), "Medium" },
        { "named sans-serif", juce::Font (juce::Font::getDefaultSansSerifFontName(), 20.0f, juce::Font::plain), "Medium" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto typeface = look.getTypefaceForFont (c.font);
        ASSERT_NE (typeface, nullptr);
        EXPECT_EQ (typeface->getName(), "Inter Display");
        EXPECT_EQ (typeface->getStyle(), c.style);
        // This compares pointers, not names: the look must hand out the very typeface the
        // application's fonts use, not a second copy of it.
        EXPECT_EQ (typeface, getAppTypeface (juce::String (c.style) == "Semi Bold"));
    }

    // As the framework's default look, it sets text of a plain font too.
    juce::LookAndFeel::setDefaultLookAndFeel (&look);
    const juce::Font plain (14.0f);
    ASSERT_NE (plain.getTypefacePtr(), nullptr);
    EXPECT_EQ (plain.getTypefacePtr()->getName(), "Inter Display");
    // A width above 100 px shows that the face really supplies glyphs, which a matching name alone
    // would not prove.
    EXPECT_GT (plain.getStringWidthFloat ("Checking authentication server"), 100.0f);
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}
