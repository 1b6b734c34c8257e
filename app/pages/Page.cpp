/*
 * Sets up what the pages have in common: a look with two text button colours and two picture
 * children, torn down in the order the look's lifetime requires. Painting is a flat fill, and the
 * static decode step needs no page, while scaling works on a built one.
 */
#include "Page.h"

#include "ui/look/Icons.h"
#include "ui/look/Palette.h"

#include <BinaryData.h>

Page::Page (AssetManager* assetManagerToUse, AudioKernel* audioKernelToUse)
    : assetManager (assetManagerToUse)
    , audioKernel (audioKernelToUse)
{
    lookAndFeel.setColour (juce::TextButton::textColourOnId, Palette::text);
    lookAndFeel.setColour (juce::TextButton::textColourOffId, Palette::dimText);

    background = std::make_unique<PictureComponent> (BinaryData::pageBackgroundImage_png,
                                                     BinaryData::pageBackgroundImage_pngSize,
                                                     juce::RectanglePlacement::stretchToFit);
    logo = std::make_unique<PictureComponent> (BinaryData::logoImage_png, BinaryData::logoImage_pngSize,
                                               juce::RectanglePlacement::centred);

    if (&getLookAndFeel() != &lookAndFeel)
        setLookAndFeel (&lookAndFeel);

    // The background picture has no transparency and covers the page, so
    // what lies under it is never painted.
    background->setOpaque (true);
    addAndMakeVisible (*background);
    addAndMakeVisible (*logo);
}

Page::~Page()
{
    // The look is a member, so it is destroyed before the Component base; without this call the
    // base would still refer to it.
    setLookAndFeel (nullptr);
    background.reset();
    logo.reset();
}

void Page::paint (juce::Graphics& g)
{
    g.fillAll (Palette::pageBackground);
}

void Page::resized()
{
}

void Page::decodePicturesAhead()
{
    icons::decodeImageAhead (BinaryData::pageBackgroundImage_png, BinaryData::pageBackgroundImage_pngSize);
    icons::decodeImageAhead (BinaryData::logoImage_png, BinaryData::logoImage_pngSize);
}

// Call this after the subclass's resized() has placed both pictures, since the scaling uses the
// bounds they have now.
void Page::scalePicturesAhead()
{
    background->scaleAhead();
    logo->scaleAhead();
}
