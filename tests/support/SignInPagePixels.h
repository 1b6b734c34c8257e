#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

class Server;

/**
    The sign-in page as a new user first sees it, drawn in this process at
    the size of the program's window, and a few of its pixels to look for on
    the screen: whether the program's own window shows the page, and not
    the window's background, the framework's grey or another window.

    The probes lie in the page's plain areas (the card, the logo, the
    background picture), each in the middle of a patch of one colour, away
    from every field, button and label (their caret, focus, hover and texts
    change), and differ clearly from the window's background colour
    (Palette::windowBackground), which the window shows before the page is
    drawn. They are spread over the page, farthest from each other first.

    Makes a main component for the drawing (no audio device; the given
    service client). Message thread.
*/
class SignInPagePixels final
{
public:
    /** A point of the window's content and the page's colour there. */
    struct Probe
    {
        juce::Point<int> position;
        juce::Colour colour;
    };

    SignInPagePixels (Server& server, juce::Point<int> contentSize, int probeCount = 9);

    const std::vector<Probe>& getProbes() const noexcept  { return probes; }

    /** Whether the page had as many plain points as asked for (a window far
        too small for the page has fewer, or none). */
    bool hasAllProbes() const noexcept  { return (int) probes.size() == probesAskedFor; }

    /** The page as drawn here. */
    const juce::Image& getPage() const noexcept  { return page; }

    /** The content size the page was drawn at. */
    juce::Point<int> getSize() const noexcept  { return size; }

    /** How many probes show the page's colour, reading the screen's pixels
        through pixelAt (content coordinates). */
    int countShown (const std::function<juce::Colour (juce::Point<int>)>& pixelAt) const;

    /** Whether two colours match as the screen shows the page (each
        channel within a few steps). */
    static bool sameColour (juce::Colour a, juce::Colour b);

private:
    juce::Point<int> size;
    juce::Image page;
    std::vector<Probe> probes;
    int probesAskedFor = 0;
};
