#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    An embedded picture (PNG or JPEG data, for example
    BinaryData::logoImage_png and BinaryData::logoImage_pngSize) drawn into
    the component's bounds with a placement: stretched, or fitted and
    centred, as juce::ImageComponent places its image.

    Nothing is decoded before the first paint. Then the picture is decoded
    once for the process (icons::getImage, shared with every other user of
    the same data), and scaled once to the pixels it covers on the screen
    (the display's scale included); later paints copy that scaled picture
    pixel for pixel. It is scaled again only when the covered size changes.

    Message thread only.
*/
class PictureComponent final : public juce::Component
{
public:
    /** The data is not owned: embedded data that lives as long as the
        program. */
    PictureComponent (const char* data, int size, juce::RectanglePlacement placement);
    ~PictureComponent() override;

    void paint (juce::Graphics&) override;

    /** The pixel size of the scaled picture of the last paint; empty
        before the first paint. */
    juce::Rectangle<int> getScaledSize() const noexcept  { return scaled.getBounds(); }

private:
    //==============================================================================
    const char* const data;
    const int size;
    const juce::RectanglePlacement placement;

    juce::Image scaled;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PictureComponent)
};
