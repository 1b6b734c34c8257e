#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    Small drawing steps shared by the look-and-feel classes. Message thread
    only, like all drawing.
*/
namespace lookDrawing
{
/** The rectangle (x, y, w, h) with a negative width or height raised to 0. */
juce::Rectangle<float> box (float x, float y, float w, float h);

/** Fills area as a rounded rectangle of the given corner size in colour. */
void fillRounded (juce::Graphics& g, juce::Rectangle<float> area, float corner, juce::Colour colour);

/** Strokes the open path a -> b -> c in colour with mitred joints and butt
    ends (the look's chevrons). */
void strokeChevron (juce::Graphics& g, juce::Point<float> a, juce::Point<float> b, juce::Point<float> c,
                    float thickness, juce::Colour colour);

/** The fill of the transport and icon buttons: dark outline while pressed,
    outline under the mouse, else panel. */
juce::Colour buttonStateColour (bool highlighted, bool down);

/** The frame of the Play and Stop buttons: an outline-coloured rounded box
    (corner 8) around a 1-px inset filled in buttonStateColour. */
void drawTransportFrame (juce::Graphics& g, const juce::Component& button, bool highlighted, bool down);

/** The colour that marks keyboard focus: the outline one step lighter, as
    the text fields show it. */
juce::Colour focusColour();

/** A 1-px ring just inside area (corner size corner) in focusColour(): the
    mark of a button that holds the keyboard focus. */
void drawFocusRing (juce::Graphics& g, juce::Rectangle<float> area, float corner);

/** Fills the whole graphics context in the page background colour where the
    system cannot show windows through (an X server without a compositing
    window manager): a see-through window's corners outside its rounded body
    would show black there, and the page is what lies behind them. Draws
    nothing where windows can be seen through. Asks the display: only for a
    window's own painting. */
void fillBehindRoundedWindow (juce::Graphics& g);

/** The two time texts under a timeline slider of width x height pixels:
    formatTime of the value at the bottom left and of the maximum at the bottom
    right, each in a box width / 6 wide and height / 4 high whose top is top,
    in font 6 and colour. */
void drawSliderTimes (juce::Graphics& g, const juce::Slider& slider, int width, int height, int top, juce::Colour colour);
} // namespace lookDrawing
