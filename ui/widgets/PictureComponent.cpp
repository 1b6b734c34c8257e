#include "PictureComponent.h"

#include "ui/look/Icons.h"

#include <cmath>

PictureComponent::PictureComponent (const char* dataToUse, int sizeToUse, juce::RectanglePlacement placementToUse)
    : data (dataToUse)
    , size (sizeToUse)
    , placement (placementToUse)
{
}

PictureComponent::~PictureComponent() = default;

void PictureComponent::paint (juce::Graphics& g)
{
    const auto picture = icons::getImage (data, size);

    if (! picture.isValid() || getWidth() <= 0 || getHeight() <= 0)
        return;

    // The covered pixels, whole ones, so that the copy lands on the pixel grid.
    const auto pixelScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto area = placement.appliedTo (picture.getBounds().toFloat(), getLocalBounds().toFloat());
    const auto pixels = (area * pixelScale).toNearestInt();

    if (pixels.isEmpty())
        return;

    if (scaled.getWidth() != pixels.getWidth() || scaled.getHeight() != pixels.getHeight())
    {
        scaled = picture.getBounds() == pixels.withZeroOrigin()
                   ? picture
                   : picture.rescaled (pixels.getWidth(), pixels.getHeight(), juce::Graphics::highResamplingQuality);
    }

    juce::Graphics::ScopedSaveState state (g);
    g.addTransform (juce::AffineTransform::scale (1.0f / pixelScale));
    g.setOpacity (1.0f);
    g.drawImageAt (scaled, pixels.getX(), pixels.getY());
}
