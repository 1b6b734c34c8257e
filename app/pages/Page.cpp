#include "Page.h"

#include "ui/look/Palette.h"

#include <BinaryData.h>

Page::Page (AssetManager* assetManagerToUse, AudioKernel* audioKernelToUse)
    : assetManager (assetManagerToUse)
    , audioKernel (audioKernelToUse)
{
    lookAndFeel.setColour (juce::TextButton::textColourOnId, Palette::text);
    lookAndFeel.setColour (juce::TextButton::textColourOffId, Palette::dimText);

    logo = std::make_unique<juce::ImageComponent> (juce::String());
    logo->setImagePlacement (juce::RectanglePlacement::centred);
    background = std::make_unique<juce::ImageComponent> (juce::String());
    background->setImagePlacement (juce::RectanglePlacement::centred);

    if (&getLookAndFeel() != &lookAndFeel)
        setLookAndFeel (&lookAndFeel);

    background->setImage (juce::ImageCache::getFromMemory (BinaryData::pageBackgroundImage_png,
                                                           BinaryData::pageBackgroundImage_pngSize),
                          juce::RectanglePlacement::stretchToFit);
    addAndMakeVisible (*background);

    logo->setImage (juce::ImageCache::getFromMemory (BinaryData::logoImage_png, BinaryData::logoImage_pngSize));
    addAndMakeVisible (*logo);
}

Page::~Page()
{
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
