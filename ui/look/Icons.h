#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <future>
#include <memory>

/**
    Embedded pictures, ready to draw. The data arguments are the BinaryData
    symbols (for example BinaryData::speakerIcon_svg and
    BinaryData::speakerIcon_svgSize).

    Message thread only: drawables are components, and the parsed icons are
    shared. Only the decoding ahead (decodeImageAhead) runs elsewhere.
*/
namespace icons
{
/** The drawable of an embedded SVG, parsed on the first request and kept
    until JUCE shuts down; null when the data holds no picture. Draw it with
    drawFitted or juce::Drawable::drawWithin; never change or reparent it (use
    createDrawable for a copy of your own). */
const juce::Drawable* getDrawable (const char* data, int size);

/** Like getDrawable, with every use of the colour `from` (the whole ARGB
    value, fills and strokes) replaced by `to`; each such variant is made once
    and kept as well. */
const juce::Drawable* getRecolouredDrawable (const char* data, int size, juce::Colour from, juce::Colour to);

/** A new copy of the embedded SVG's drawable, owned by the caller (for a
    button's images, or to change it); null when the data holds no picture. */
std::unique_ptr<juce::Drawable> createDrawable (const char* data, int size);

/** An embedded PNG (or JPEG), decoded on the first request and kept for the
    process, shared with every other user of the same data; a null image
    when the data cannot be decoded. Never draw into it. */
juce::Image getImage (const char* data, int size);

/** Starts decoding an embedded PNG (or JPEG) on a thread of its own, unless
    it is decoded or decoding already: a later getImage of it waits for that
    decoding instead of decoding again. The picture (null when the data
    cannot be decoded), or its coming: any thread may wait for it. */
std::shared_future<juce::Image> decodeImageAhead (const char* data, int size);

/** Draws drawable with its drawn bounds centred in box, scaled by
    min (box width / width, box height / height, 1) (never enlarged; unmoved
    when its bounds are empty), at opacity (0 to 1). For drawables that carry
    no transform of their own (the shared icons, fresh copies, menu items'
    images). */
void drawFitted (juce::Graphics& g, const juce::Drawable& drawable, juce::Rectangle<float> box, float opacity = 1.0f);

/** Sets drawable's own transform the same way (identity when its bounds are
    empty). A look that draws a drawable button's image uses this on the
    button's image: the button paints that image as its child with the same
    transform, so both land in box. */
void fitInto (juce::Drawable& drawable, juce::Rectangle<float> box);
} // namespace icons
