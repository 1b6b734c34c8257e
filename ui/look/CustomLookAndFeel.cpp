/*
 * Paints the framework's standard widgets from shared pieces: filled rounded shapes, palette
 * colours and fonts picked by size index. JUCE asks the size, font and layout methods while it
 * arranges a widget and calls the draw methods later to paint into the resulting space, so a
 * number changed in one kind may need its match in the other. Thin borders come from filling a
 * shape and then a slightly smaller one over it. The look holds no state of its own; the draw
 * methods read the widget's state at each paint. Apart from this, formatTime turns seconds into
 * text.
 */
#include "CustomLookAndFeel.h"

#include "platform/desktop/WindowPlacement.h"
#include "ui/look/AppFonts.h"
#include "ui/look/Icons.h"
#include "ui/look/LookDrawing.h"
#include "ui/look/Palette.h"

#include <cmath>
#include <limits>

using lookDrawing::box;
using lookDrawing::fillRounded;

namespace
{
constexpr float corner = 8.0f;

// Pads to at least two digits and cuts nothing off: 7 gives "07", 123 stays "123". The value must
// not be negative, or the zero would stand before the minus sign.
juce::String twoDigits (int value)
{
    return (value < 10 ? "0" : "") + juce::String (value);
}
} // namespace

juce::String formatTime (double seconds)
{
    // Casting a NaN or an out-of-range double to int is undefined: such a
    // time shows as zero, and an absurdly long one stops at the int range.
    if (! (seconds >= 0.0))
        seconds = 0.0;

    seconds = juce::jmin (seconds, (double) std::numeric_limits<int>::max() - 1.0);

    // Minutes are not carried into hours: 3605.5 gives whole = 3605 and hundredths = 50, so the
    // text is "60:05:50". Subtracting the floored seconds leaves a fraction below 1, which keeps
    // the hundredths at 99 or less.
    const auto whole = (int) std::floor (seconds);
    const auto hundredths = (int) std::floor ((seconds - whole) * 100.0);
    return twoDigits (whole / 60) + ":" + twoDigits (whole % 60) + ":" + twoDigits (hundredths);
}

CustomLookAndFeel::CustomLookAndFeel()
{
    // JUCE makes a menu's window opaque when this colour is opaque, and the corners outside the
    // rounded body would then show.
    setColour (juce::PopupMenu::backgroundColourId, juce::Colours::transparentBlack);
}

//==============================================================================
juce::Typeface::Ptr CustomLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    // The name compared is JUCE's placeholder for the default sans-serif font, so a font that
    // names a real family goes on to the base class. Only boldness is asked: italic default text
    // gets the same upright face.
    if (font.getTypefaceName() == juce::Font::getDefaultSansSerifFontName())
        return getAppTypeface (font.isBold());

    return LookAndFeel_V4::getTypefaceForFont (font);
}

//==============================================================================
void CustomLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                              bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    auto colour = Palette::outline;

    // Pressed is tested first because a button held down is normally also under the mouse, and the
    // darker shade has to win. The background colour JUCE passes in is ignored.
    if (shouldDrawButtonAsDown)
        colour = Palette::outline.darker (0.1f);
    else if (shouldDrawButtonAsHighlighted)
        colour = Palette::outline.brighter (0.04f);

    const auto bounds = button.getLocalBounds().toFloat();
    fillRounded (g, bounds, corner, colour);

    if (button.hasKeyboardFocus (false))
        lookDrawing::drawFocusRing (g, bounds, corner);
}

// JUCE measures with this font when it fits a button's width to its text, so it has to stay the
// same as the one drawButtonText sets (index 6, 14 px Medium).
juce::Font CustomLookAndFeel::getTextButtonFont (juce::TextButton&, int)
{
    return getAppFont (6);
}

void CustomLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    g.setFont (getAppFont (6));
    g.setColour (Palette::text.withAlpha (button.isEnabled() ? (juce::uint8) 0xff : (juce::uint8) 0x80));
    // One line at most. The final 0 does not mean a scale of zero: it selects JUCE's default limit
    // for squeezing text that is too wide, after which the text is shortened with an ellipsis.
    g.drawFittedText (button.getButtonText(), button.getLocalBounds(), juce::Justification::centred, 1, 0.0f);
}

void CustomLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    const auto alpha = button.isEnabled() ? 1.0f : 0.5f;
    // Centres the 20 px high switch in the button: at a height of 40, y0 is 10, the outline runs
    // from 10 to 30 and the knob from 12 to 28.
    const auto y0 = (button.getHeight() - 20) / 2;
    const auto on = button.getToggleState();

    g.setColour (Palette::outline.withMultipliedAlpha (alpha));
    g.drawRoundedRectangle (0.0f, (float) y0, 32.0f, 20.0f, 10.0f, 1.0f);

    if (on)
        fillRounded (g, { 1.0f, (float) y0 + 1.0f, 30.0f, 18.0f }, corner, FixedColours::accent.withMultipliedAlpha (alpha));

    g.setColour (Palette::text.withMultipliedAlpha (alpha));
    // The knob is 16 px wide and keeps 2 px from the outline's end on either side: it covers x = 2
    // to 18 when off and 14 to 30 when on, inside the 32 px switch.
    g.fillEllipse (on ? 14.0f : 2.0f, (float) y0 + 2.0f, 16.0f, 16.0f);

    g.setFont (getAppFont (6));
    g.drawFittedText (button.getButtonText(), 40, 0, button.getWidth() - 34, button.getHeight(),
                      juce::Justification::left, 1, 0.0f);
}

void CustomLookAndFeel::drawDrawableButton (juce::Graphics& g, juce::DrawableButton& button,
                                            bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto w = (float) button.getWidth();
    const auto h = (float) button.getHeight();
    const juce::Rectangle<float> bounds { w, h };

    auto colour = button.findColour (juce::DrawableButton::backgroundColourId, false);

    // Transparent black counts as "no colour set" and becomes the accent. This comes before the
    // shading below, so that the pressed and highlighted shades derive from the accent too.
    if (colour == juce::Colours::transparentBlack)
        colour = FixedColours::accent;

    if (shouldDrawButtonAsDown)
        colour = colour.darker (0.1f);
    else if (shouldDrawButtonAsHighlighted)
        colour = colour.brighter (0.08f);

    // Applied before the gradient is built: brighter() keeps the alpha, so both ends of the
    // gradient fade alike. The alpha is replaced, not multiplied, whatever the button's colour
    // had.
    if (! button.isEnabled())
        colour = colour.withAlpha ((juce::uint8) 0x80);

    g.setGradientFill (juce::ColourGradient (colour.brighter (0.2f), 0.0f, 0.0f, colour, 0.0f, h, false));
    g.fillRoundedRectangle (bounds, corner);

    {
        // A soft light along the top edge, inside the rounded shape only.
        const juce::Graphics::ScopedSaveState state (g);
        juce::Path shape;
        shape.addRoundedRectangle (bounds, corner);
        // The saved state ends with this block and takes the clip with it, so the focus ring, icon
        // and text below are not cut to the rounded shape.
        g.reduceClipRegion (shape);

        juce::Path ring;
        ring.addRoundedRectangle (bounds, corner);
        ring.addRoundedRectangle (box (1.0f, 1.0f, w - 2.0f, h - 1.0f), corner);
        // Even-odd filling leaves only the band between the two outlines; with non-zero winding
        // the inner shape would be filled as well. The inner one starts 1 px down but ends at the
        // same bottom edge, so the band has no bottom side.
        ring.setUsingNonZeroWinding (false);
        juce::DropShadow (juce::Colours::white.withAlpha ((juce::uint8) 0x4c), 1, { 0, 1 }).drawForPath (g, ring);
    }

    if (button.hasKeyboardFocus (false))
        lookDrawing::drawFocusRing (g, bounds, corner);

    const auto font = getAppFont (6);
    const auto textColour = Palette::text.withAlpha (button.isEnabled() ? (juce::uint8) 0xff : (juce::uint8) 0x80);
    g.setFont (font);
    g.setColour (textColour);

    auto* icon = button.getNormalImage();

    if (icon == nullptr)
    {
        g.drawFittedText (button.getButtonText(), button.getLocalBounds(), juce::Justification::centred, 1, 0.0f);
        return;
    }

    const auto textWidth = font.getStringWidthFloat (button.getButtonText());
    // Centres icon, gap and text as one group of 20 + 6 + text width. A 200 px wide button with 74
    // px of text gives x0 = 50, the icon at 50 to 70 and the text from 76. When the group is wider
    // than the button, x0 is negative.
    const auto x0 = (int) ((w - (textWidth + 20.0f + 6.0f)) * 0.5f);
    const auto y0 = (button.getHeight() - 20) / 2;

    // The button paints this same drawable as its child, after this: with its
    // transform set here, both land in the icon's box.
    icons::fitInto (*icon, { (float) x0, (float) y0, 20.0f, 20.0f });
    // The opacity is passed along because the text colour set above does not tint the drawable: 1
    // when enabled, 128/255 when disabled.
    icon->draw (g, textColour.getFloatAlpha());

    g.setColour (textColour);
    g.drawFittedText (button.getButtonText(), x0 + 26, 0, button.getWidth(), button.getHeight(),
                      juce::Justification::left, 1, 0.0f);
}

//==============================================================================
void CustomLookAndFeel::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>& textArea,
                                      juce::TextLayout& textLayout)
{
    const auto w = (float) alert.getWidth();
    const auto h = (float) alert.getHeight();

    fillRounded (g, box (0.0f, 0.0f, w, h), corner, Palette::outline);
    // Covers all but a 1 px rim of the fill before it, and that rim is the border.
    fillRounded (g, box (1.0f, 1.0f, w - 2.0f, h - 2.0f), corner, Palette::background);

    // The text was wrapped before it came here, so this rectangle only decides where it lands.
    // Taking 48 px from each side keeps its centre: a 400 px area becomes 304 px. Below 96 px the
    // width stops at zero instead of going negative.
    textLayout.draw (g, juce::Rectangle<int> (textArea.getX() + 48, textArea.getY(),
                                              juce::jmax (0, textArea.getWidth() - 96), textArea.getHeight())
                            .toFloat());
}

juce::AlertWindow* CustomLookAndFeel::createAlertWindow (const juce::String& title, const juce::String& message,
                                                         const juce::String& button1, const juce::String& button2,
                                                         const juce::String& button3, juce::MessageBoxIconType iconType,
                                                         int numButtons, juce::Component* associatedComponent)
{
    auto* box = LookAndFeel_V4::createAlertWindow (title, message, button1, button2, button3, iconType, numButtons,
                                                   associatedComponent);

    // Runs after the base class has built and sized the box, since placing it needs the final
    // size. A box that is not a desktop window keeps the position it was given.
    if (box != nullptr && box->isOnDesktop())
        platform::placeDialog (*box);

    return box;
}

int CustomLookAndFeel::getAlertWindowButtonHeight()
{
    return 40;
}

// JUCE builds the layout that drawAlertBox receives from this font and the message font, and sizes
// the window to suit, so a change to either also changes the box's size.
juce::Font CustomLookAndFeel::getAlertWindowTitleFont()
{
    return getAppFont (2);
}

juce::Font CustomLookAndFeel::getAlertWindowMessageFont()
{
    return getAppFont (3);
}

juce::Font CustomLookAndFeel::getAlertWindowFont()
{
    return getAppFont (7);
}

//==============================================================================
void CustomLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    // Leaves 1.5 px free above and below: a menu 100 px high gets a body from 1.5 to 98.5.
    fillRounded (g, box (0.0f, 1.5f, (float) width, (float) height - 3.0f), corner, Palette::outline);
}

void CustomLookAndFeel::drawPopupMenuBackgroundWithOptions (juce::Graphics& g, int width, int height,
                                                           const juce::PopupMenu::Options& options)
{
    // Only a menu calls this, so a display is there to ask. A menu inside
    // another window has that window's drawing behind it.
    if (options.getParentComponent() == nullptr)
        lookDrawing::fillBehindRoundedWindow (g);

    drawPopupMenuBackground (g, width, height);
}

void CustomLookAndFeel::drawPopupMenuItemWithOptions (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                      bool isHighlighted, const juce::PopupMenu::Item& item,
                                                      const juce::PopupMenu::Options&)
{
    // The gaps this leaves form the menu's lines: the outline-coloured body shows 1 px wide
    // between neighbouring items and along both sides. A 40 px item is filled 39 px high.
    const auto r = area.toFloat().reduced (1.0f, 0.5f);
    const auto cornerX = juce::jmin (corner, r.getWidth() / 2.0f);
    const auto cornerY = juce::jmin (corner, r.getHeight() / 2.0f);
    // Rounding depends on how the menu was built: the first item needs ID 1 and the last one
    // shouldBreakAfter, or their square corners cover the body's rounded ones. An item with both
    // is rounded at the top only.
    const auto roundTop = item.itemID == 1;
    const auto roundBottom = ! roundTop && item.shouldBreakAfter;

    juce::Path fill;
    fill.addRoundedRectangle (r.getX(), r.getY(), r.getWidth(), r.getHeight(), cornerX, cornerY,
                              roundTop, roundTop, roundBottom, roundBottom);
    g.setColour (isHighlighted ? Palette::outline : Palette::background);
    g.fillPath (fill);

    auto textX = (int) r.getX();

    if (item.image != nullptr)
    {
        // With a 40 px item at x = 0, r is 39 px high, the image is 27 px square with 6 px around
        // it, and the text starts at 40. Without an image the text starts at the item's left edge.
        const auto side = r.getHeight() - 12.0f;
        icons::drawFitted (g, *item.image, box (r.getX() + 6.0f, r.getY() + 6.0f, side, side));
        textX = (int) ((float) textX + r.getHeight());
    }

    g.setFont (getAppFont (6));
    g.setColour (Palette::secondaryText);
    g.drawFittedText (item.text, textX, (int) r.getY(), (int) r.getWidth(), (int) r.getHeight(),
                      juce::Justification::left, 1, 0.0f);
}

void CustomLookAndFeel::getIdealPopupMenuItemSize (const juce::String&, bool, int, int&, int& idealHeight)
{
    idealHeight = 40;
}

void CustomLookAndFeel::drawMenuBarBackground (juce::Graphics& g, int, int, bool, juce::MenuBarComponent&)
{
    g.fillAll (Palette::panel);
}

int CustomLookAndFeel::getDefaultMenuBarHeight()
{
    return 32;
}

int CustomLookAndFeel::getMenuBarItemWidth (juce::MenuBarComponent&, int, const juce::String&)
{
    return 60;
}

juce::Font CustomLookAndFeel::getMenuBarFont (juce::MenuBarComponent&, int, const juce::String&)
{
    return getAppFont (7);
}

void CustomLookAndFeel::drawMenuBarItem (juce::Graphics& g, int width, int height, int itemIndex,
                                         const juce::String& itemText, bool isMouseOverItem, bool isMenuOpen,
                                         bool, juce::MenuBarComponent& menuBar)
{
    // In an item of 60 x 32 px, the sizes given above, the highlight is 56 x 28 px.
    if (isMenuOpen || isMouseOverItem)
        fillRounded (g, box (2.0f, 2.0f, (float) width - 4.0f, (float) height - 4.0f), corner, Palette::outline);

    g.setFont (getMenuBarFont (menuBar, itemIndex, itemText));
    g.setColour (Palette::text);
    g.drawFittedText (itemText, 0, 0, width, height, juce::Justification::centred, 1, 0.0f);
}

//==============================================================================
void CustomLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown,
                                      int, int, int, int, juce::ComboBox& comboBox)
{
    const auto w = (float) width;
    const auto h = (float) height;

    fillRounded (g, box (0.0f, 0.0f, w, h), corner, Palette::outline);

    auto inner = comboBox.isMouseOver (true) ? Palette::panel : Palette::background;

    // Comes after the hover choice so that a pressed box looks pressed even with the mouse over
    // it.
    if (isButtonDown)
        inner = Palette::panel.darker (0.1f);

    fillRounded (g, box (1.0f, 1.0f, w - 2.0f, h - 2.0f), corner, inner);

    // Both are measured on the inner area: for a box of 120 x 32, right is 119 and centre is 16,
    // so the chevron runs from (99, 13.5) through (104, 18.5) to (109, 13.5).
    const auto right = 1.0f + (w - 2.0f);
    const auto centre = 1.0f + (h - 2.0f) / 2.0f;
    lookDrawing::strokeChevron (g, { right - 20.0f, centre - 2.5f }, { right - 15.0f, centre + 2.5f },
                                { right - 10.0f, centre - 2.5f }, 2.0f, Palette::secondaryText);

    g.setFont (getComboBoxFont (comboBox));
    g.setColour (Palette::text);
    g.drawFittedText (comboBox.getText(), height + 1, 1, width - 2, height - 2, juce::Justification::left, 1, 0.0f);
}

juce::Font CustomLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return getAppFont (6);
}

// Left empty on purpose: the base class would give the label bounds here, and the label would then
// paint the text a second time over what drawComboBox draws.
void CustomLookAndFeel::positionComboBoxText (juce::ComboBox&, juce::Label&)
{
}

//==============================================================================
void CustomLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                                          float sliderPos, float, float, juce::Slider::SliderStyle,
                                          juce::Slider& slider)
{
    const auto fx = (float) x;
    const auto fy = (float) y;
    const auto fw = (float) width;
    const auto fh = (float) height;

    fillRounded (g, box (fx, fy + (fh - 3.0f) / 2.0f, fw, 3.0f), 1.5f, Palette::panel);

    // Centres the 5 px marker on the position. The limits are 0 and the width, without x, which
    // fits because getSliderLayout starts the slider's bounds at x = 0.
    const auto markerX = juce::jmin (juce::jmax (sliderPos - 2.5f, 0.0f), fw);
    fillRounded (g, box (markerX, fy + fh / 4.0f, 5.0f, fh / 2.0f), 1.25f,
                 slider.isMouseButtonDown() ? Palette::outlineDark : Palette::panel);

    // Three quarters of the height is where the marker ends: in a slider 40 px high the marker
    // spans 10 to 30, and 30 is passed here.
    lookDrawing::drawSliderTimes (g, slider, width, height, (int) std::floor (0.75f * fh), Palette::text);
}

juce::Slider::SliderLayout CustomLookAndFeel::getSliderLayout (juce::Slider& slider)
{
    juce::Slider::SliderLayout layout;
    layout.sliderBounds = slider.getLocalBounds();
    return layout;
}

//==============================================================================
void CustomLookAndFeel::drawCallOutBoxBackground (juce::CallOutBox& box, juce::Graphics& g, const juce::Path& path,
                                                  juce::Image&)
{
    // A box inside another component has that component's drawing behind it and needs no fill. The
    // parameter named box hides the helper function of that name in this method.
    if (box.isOnDesktop())
        lookDrawing::fillBehindRoundedWindow (g);

    g.setColour (Palette::outline.brighter (0.2f));
    g.fillPath (path);
}

int CustomLookAndFeel::getCallOutBoxBorderSize (const juce::CallOutBox&)
{
    return 6;
}

// JUCE rounds the outline path with this radius before passing it to drawCallOutBoxBackground, so
// the corners are changed here and not where the path is filled.
float CustomLookAndFeel::getCallOutBoxCornerSize (const juce::CallOutBox&)
{
    return 8.0f;
}
