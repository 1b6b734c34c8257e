#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The picture gallery of the test run: PNGs of every page, view, pop-up and
    look, written into the build folder's "gallery" folder so that a reviewer
    can open them. Nothing compares them; a failure to write is ignored.
*/
namespace gallery
{
/** The gallery folder (created on first use). */
juce::File folder();

/** Writes image as <gallery>/<name>.png. */
void save (const juce::String& name, const juce::Image& image);

/** Paints component (at its current size, with its children) into an image
    at scale 1 and saves it; returns the image for further checks. */
juce::Image saveComponent (const juce::String& name, juce::Component& component);

/** As saveComponent, painted over the pages' background colour as the
    application shows it: for a see-through component (the package selector)
    the picture then holds what a person sees rather than its alpha. */
juce::Image saveComponentOnPage (const juce::String& name, juce::Component& component);

/** As saveComponent, with the windows of its own that float over the
    component (call-out boxes, message boxes) painted in at their places on
    the screen, as a person sees them. */
juce::Image saveComponentWithWindows (const juce::String& name, juce::Component& component);
} // namespace gallery
