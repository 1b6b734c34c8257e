#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <future>
#include <utility>

/**
    An embedded picture (PNG or JPEG data, for example
    BinaryData::logoImage_png and BinaryData::logoImage_pngSize) drawn into
    the component's bounds with a placement: stretched, or fitted and
    centred, as juce::ImageComponent places its image.

    Nothing is decoded before the first paint, unless asked for. Then the
    picture is decoded once for the process (icons::getImage, shared with
    every other user of the same data), and scaled once to the pixels it
    covers on the screen (the display's scale included); later paints copy
    that scaled picture pixel for pixel. It is scaled again only when the
    covered size changes. scaleAhead() has the decoding and scaling done
    on threads of their own before the paint that needs them.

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

    /** Starts decoding and scaling the picture for the component's present
        size, at the display scale of its window (or of the main display),
        on a thread of its own; the next paint that needs that size takes
        the result, waiting for it if need be (nothing new starts for a size
        already asked for). For a window about to show: its first paint
        finds the picture ready. */
    void scaleAhead();

    /** The pixel size of the scaled picture of the last paint; empty
        before the first paint. */
    juce::Rectangle<int> getScaledSize() const noexcept  { return scaled.getBounds(); }

private:
    //==============================================================================
    /** Where the picture lies in the component, in pixels. */
    static juce::Rectangle<int> pixelArea (const juce::Image& picture, juce::RectanglePlacement placement,
                                           juce::Rectangle<float> bounds, float pixelScale);

    /** Whether a scaling ahead is there for the present bounds at that
        pixel scale. */
    bool isScaledAheadFor (float pixelScale) const;

    const char* const data;
    const int size;
    const juce::RectanglePlacement placement;

    juce::Image scaled;

    // The scaling ahead, for these bounds at this pixel scale.
    std::shared_future<juce::Image> scaledAhead;
    std::pair<juce::Rectangle<int>, float> aheadFor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PictureComponent)
};
