#pragma once

#include "platform/desktop/XEventQueueWake.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <functional>

/**
    Helpers for the tests that look at what the looks and widgets draw: paint
    into an image, compare colours at chosen pixels, and lay pictures out on
    gallery sheets. Message thread (the test's thread).
*/
namespace looktest
{
/** One row of a table of button states: the state's name, the mouse flags
    the look is called with, and the colour expected for it. */
struct StateCase
{
    const char* name;
    bool highlighted, down;
    juce::uint32 colour;
};

/** An ARGB image of width x height, filled with background (transparent by
    default), after draw has painted on it. */
juce::Image paint (int width, int height, const std::function<void (juce::Graphics&)>& draw,
                   juce::Colour background = juce::Colours::transparentBlack);

/** Passes when every channel of actual (alpha included) is within tolerance
    of expected's. */
::testing::AssertionResult colourNear (juce::Colour actual, juce::Colour expected, int tolerance = 2);

/** The number of pixels of area (clipped to the image) for which test holds. */
int countPixels (const juce::Image& image, juce::Rectangle<int> area, const std::function<bool (juce::Colour)>& test);

/** True for a pixel within tolerance of colour (alpha included). */
std::function<bool (juce::Colour)> isNear (juce::Colour colour, int tolerance = 2);

/**
    A window of its own on the test's X server (display suites only), painted
    in the page background, able to take the keyboard focus; it waits until
    the server has given it the focus (at most 60 s) and leaves the desktop
    when destroyed.
*/
class DesktopWindow
{
public:
    DesktopWindow (int width, int height);
    ~DesktopWindow();

    /** Where the test puts its components. */
    juce::Component& content() noexcept { return window; }

    /** Gives component the keyboard focus and waits until it holds it with
        no X event left unhandled (the server's focus events may hand it back
        to an earlier component; at most 60 s). Returns whether it holds it. */
    static bool focus (juce::Component& component);

    /** Runs the message loop for about milliseconds. */
    static void pump (int milliseconds);

private:
    struct Window final : public juce::Component
    {
        void paint (juce::Graphics& g) override;
    } window;

    // As the program's main window has: events that a reply pulled into
    // Xlib's queue (the window's first FocusIn among them) are handled at
    // once, not at the next event, which a click's repaint may bring long
    // after the test moved the focus.
    platform::XEventQueueWake queueWake { window };
};

/**
    A gallery picture: captioned cells in rows on the page background, saved
    into the test run's gallery (support/Gallery.h).
*/
class GallerySheet
{
public:
    /** Cells are cellWidth x cellHeight pixels (the caption above comes on
        top), columns to a row. */
    GallerySheet (int columns, int cellWidth, int cellHeight);

    /** Adds a picture under a caption, centred in the next cell. */
    void add (const juce::String& caption, const juce::Image& picture);

    /** Paints the cell's picture with draw on a transparent image of
        width x height, then adds it. */
    void add (const juce::String& caption, int width, int height, const std::function<void (juce::Graphics&)>& draw);

    /** Writes the sheet as <gallery>/<name>.png and returns it. */
    juce::Image save (const juce::String& name) const;

private:
    struct Cell
    {
        juce::String caption;
        juce::Image picture;
    };

    int columns, cellWidth, cellHeight;
    std::vector<Cell> cells;
};
} // namespace looktest
