/*
 * Draws into software images and checks the pixels: countPixels runs over an image the kind of
 * predicate isNear makes, and isNear relies on colourNear. DesktopWindow covers what needs a live
 * window, turning the message loop until the X server's focus events have settled. GallerySheet
 * collects pictures and fixes their places only in save, which paints the sheet with the same
 * paint function the tests use.
 */
#include "LookTestSupport.h"

#include "support/Gallery.h"
#include "support/MessageLoop.h"
#include "ui/look/AppFonts.h"
#include "ui/look/Palette.h"

#include <cstdlib>

namespace looktest
{
juce::Image paint (int width, int height, const std::function<void (juce::Graphics&)>& draw, juce::Colour background)
{
    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    // With the transparent default this changes nothing: the pixels stay at the zeros the image
    // was cleared to.
    g.fillAll (background);
    draw (g);
    return image;
}

::testing::AssertionResult colourNear (juce::Colour actual, juce::Colour expected, int tolerance)
{
    // The limit is inclusive: with tolerance 2, channel values 100 and 102 match and 100 and 103
    // do not.
    const auto near = [tolerance] (int a, int b) { return std::abs (a - b) <= tolerance; };

    if (near (actual.getAlpha(), expected.getAlpha()) && near (actual.getRed(), expected.getRed())
        && near (actual.getGreen(), expected.getGreen()) && near (actual.getBlue(), expected.getBlue()))
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure() << "0x" << actual.toDisplayString (true) << " is not within " << tolerance
                                         << " of 0x" << expected.toDisplayString (true);
}

int countPixels (const juce::Image& image, juce::Rectangle<int> area, const std::function<bool (juce::Colour)>& test)
{
    // Keeps getPixelAt inside the image: for a 10 x 10 image, an area of 5 x 5 at (8, 8) shrinks
    // to 2 x 2. An area wholly outside counts 0.
    area = area.getIntersection (image.getBounds());
    int count = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            count += test (image.getPixelAt (x, y)) ? 1 : 0;

    return count;
}

std::function<bool (juce::Colour)> isNear (juce::Colour colour, int tolerance)
{
    // Captured by value, so the predicate may outlive this call; the cast drops the failure text.
    return [colour, tolerance] (juce::Colour c) { return (bool) colourNear (c, colour, tolerance); };
}

DesktopWindow::DesktopWindow (int width, int height)
{
    window.setSize (width, height);
    window.setOpaque (true);
    window.setWantsKeyboardFocus (true);
    window.addToDesktop (0);
    window.setVisible (true);
    window.toFront (true);

    // Without a window manager the focus comes with the server's answer; a
    // component asking for the focus before then gets none. A busy machine
    // may take seconds to answer.
    pumpUntil ([this] { return window.getPeer() != nullptr && window.getPeer()->isFocused(); });
}

// Takes the window off the desktop while both members still exist; queueWake, declared last, is
// then destroyed before the window it refers to.
DesktopWindow::~DesktopWindow()
{
    window.removeFromDesktop();
}

bool DesktopWindow::focus (juce::Component& component)
{
    // The component may sit in a window other than a DesktopWindow, so its own top-level window
    // gets a queue wake for the wait.
    platform::XEventQueueWake queue (*component.getTopLevelComponent());

    return pumpUntil ([&]
                      {
                          // Asked again on each try, since a late focus event can take the focus
                          // away after an earlier grab.
                          if (! component.hasKeyboardFocus (false))
                              component.grabKeyboardFocus();

                          pump (20);

                          // Held across a further turn of the loop, with no
                          // event left in Xlib's queue: no focus event is
                          // pending.
                          if (! component.hasKeyboardFocus (false) || queue.wakeIfEventsWait())
                              return false;

                          pump (20);
                          return component.hasKeyboardFocus (false) && ! queue.wakeIfEventsWait();
                      });
}

void DesktopWindow::pump (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

// The constructor declares the window opaque, so this has to cover its whole area.
void DesktopWindow::Window::paint (juce::Graphics& g)
{
    g.fillAll (Palette::background);
}

// columns must be at least 1, as save divides by it.
GallerySheet::GallerySheet (int columns_, int cellWidth_, int cellHeight_)
    : columns (columns_)
    , cellWidth (cellWidth_)
    , cellHeight (cellHeight_)
{
}

// juce::Image shares its pixels between copies, so drawing on the picture later also changes the
// cell.
void GallerySheet::add (const juce::String& caption, const juce::Image& picture)
{
    cells.push_back ({ caption, picture });
}

void GallerySheet::add (const juce::String& caption, int width, int height,
                        const std::function<void (juce::Graphics&)>& draw)
{
    add (caption, paint (width, height, draw));
}

juce::Image GallerySheet::save (const juce::String& name) const
{
    constexpr int margin = 16;
    constexpr int captionHeight = 22;
    const auto count = (int) cells.size();
    // Rounds up: 5 cells in 3 columns give (5 + 2) / 3 = 2 rows. An empty sheet still has one row.
    const auto rows = juce::jmax (1, (count + columns - 1) / columns);
    // A sheet with less than one full row is only as wide as its cells; without cells this is one
    // margin, which the jmax below raises to two.
    const auto sheetWidth = margin + juce::jmin (count, columns) * (cellWidth + margin);
    const auto sheetHeight = margin + rows * (captionHeight + cellHeight + margin);

    const auto sheet = paint (juce::jmax (sheetWidth, 2 * margin), sheetHeight, [&] (juce::Graphics& g)
    {
        for (int i = 0; i < count; ++i)
        {
            const auto x = margin + (i % columns) * (cellWidth + margin);
            const auto y = margin + (i / columns) * (captionHeight + cellHeight + margin);
            const auto& cell = cells[(size_t) i];

            g.setColour (Palette::secondaryText);
            g.setFont (getAppFont (7));
            g.drawFittedText (cell.caption, x, y, cellWidth, captionHeight - 6, juce::Justification::bottomLeft, 1);

            // Centred below the caption without scaling or clipping, so a picture larger than the
            // cell runs into its neighbours.
            const auto picture = cell.picture.getBounds().withCentre ({ x + cellWidth / 2, y + captionHeight + cellHeight / 2 });
            g.drawImageAt (cell.picture, picture.getX(), picture.getY());
        }
    }, Palette::background);

    gallery::save (name, sheet);
    return sheet;
}
} // namespace looktest
