/*
 * Draws an embedded picture from a cached copy already scaled to the physical pixels it covers.
 * paint() works out that area and replaces the copy when its width or height differs: it takes the
 * result of scaleAhead() if bounds, scale and size match, else it rescales on the spot. Both
 * routes use pixelArea(), so equal inputs give equal sizes. The scaling thread works on captured
 * values and does not read the component.
 */
#include "PictureComponent.h"

#include "platform/images/ResidentPictures.h"
#include "ui/look/Icons.h"

#include <cmath>

PictureComponent::PictureComponent (const char* dataToUse, int sizeToUse, juce::RectanglePlacement placementToUse)
    : data (dataToUse)
    , size (sizeToUse)
    , placement (placementToUse)
{
}

// Releasing the last hold on an unfinished std::async result waits for its thread.
PictureComponent::~PictureComponent() = default;

juce::Rectangle<int> PictureComponent::pixelArea (const juce::Image& picture, juce::RectanglePlacement placement,
                                                  juce::Rectangle<float> bounds, float pixelScale)
{
    // The covered pixels, whole ones, so that the copy lands on the pixel grid.
    const auto area = placement.appliedTo (picture.getBounds().toFloat(), bounds);
    // A 100 x 50 picture fitted and centred in 200 x 200 covers (0, 50, 200, 100); at scale 1.5
    // that is (0, 75, 300, 150).
    return (area * pixelScale).toNearestInt();
}

bool PictureComponent::isScaledAheadFor (float pixelScale) const
{
    // The future is invalid before the first scaleAhead() and once paint() has taken its result.
    // The tolerance absorbs rounding, as the two callers get the scale by different routes.
    return scaledAhead.valid() && aheadFor.first == getLocalBounds() && std::abs (aheadFor.second - pixelScale) < 1.0e-4f;
}

void PictureComponent::paint (juce::Graphics& g)
{
    const auto picture = icons::getImage (data, size);

    if (! picture.isValid() || getWidth() <= 0 || getHeight() <= 0)
        return;

    const auto pixelScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto pixels = pixelArea (picture, placement, getLocalBounds().toFloat(), pixelScale);

    if (pixels.isEmpty())
        return;

    // Only the size counts: an area that merely moved reuses the copy.
    if (scaled.getWidth() != pixels.getWidth() || scaled.getHeight() != pixels.getHeight())
    {
        // Scaled ahead for another size, it is left to end on its own.
        if (isScaledAheadFor (pixelScale) && scaledAhead.get().getBounds() == pixels.withZeroOrigin())
        {
            scaled = scaledAhead.get();
            scaledAhead = {};
        }
        else
        {
            scaled = platform::rescaled (picture, pixels.getWidth(), pixels.getHeight());
        }
    }

    juce::Graphics::ScopedSaveState state (g);
    // Undoes the context's scale so that one unit is one physical pixel, and the copy is drawn
    // without resampling.
    g.addTransform (juce::AffineTransform::scale (1.0f / pixelScale));
    g.setOpacity (1.0f);
    g.drawImageAt (scaled, pixels.getX(), pixels.getY());
}

void PictureComponent::scaleAhead()
{
    if (getWidth() <= 0 || getHeight() <= 0)
        return;

    auto* peer = getPeer();
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    const auto platformScale = peer != nullptr ? peer->getPlatformScaleFactor() : (display != nullptr ? display->scale : 1.0);
    // Meant to equal the factor paint() reads from its context; on a mismatch paint() scales the
    // picture itself.
    const auto pixelScale = (float) platformScale * juce::Desktop::getInstance().getGlobalScaleFactor()
                          * juce::Component::getApproximateScaleFactorForComponent (this);

    // Already on its way for this size.
    if (isScaledAheadFor (pixelScale))
        return;

    aheadFor = { getLocalBounds(), pixelScale };
    scaledAhead = std::async (std::launch::async,
                              [decoded = icons::decodeImageAhead (data, size), placementToUse = placement,
                               bounds = getLocalBounds().toFloat(), pixelScale]
                              {
                                  // Waits for the decoding here, off the message thread.
                                  const auto& picture = decoded.get();
                                  const auto pixels = picture.isValid() ? pixelArea (picture, placementToUse, bounds, pixelScale)
                                                                        : juce::Rectangle<int>();

                                  return pixels.isEmpty() ? picture : platform::rescaled (picture, pixels.getWidth(), pixels.getHeight());
                              })
                      .share();
}
