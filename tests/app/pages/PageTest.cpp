#include "app/pages/Page.h"

#include "support/PixelChecks.h"

#include <gtest/gtest.h>

TEST (Page, HasBackgroundBelowLogoAndPaintsOnlyThePageColour)
{
    Page page (nullptr, nullptr);

    ASSERT_EQ (page.getNumChildComponents(), 2);
    auto* background = dynamic_cast<juce::ImageComponent*> (page.getChildComponent (0));
    auto* logo = dynamic_cast<juce::ImageComponent*> (page.getChildComponent (1));
    ASSERT_NE (background, nullptr);
    ASSERT_NE (logo, nullptr);

    for (auto* picture : { background, logo })
    {
        EXPECT_TRUE (picture->isVisible());
        EXPECT_TRUE (picture->getBounds().isEmpty());
        EXPECT_TRUE (picture->getImage().isValid());
    }

    EXPECT_EQ (background->getImage().getWidth(), 1440);
    EXPECT_EQ (logo->getImage().getWidth(), 1600);
    EXPECT_EQ (background->getImagePlacement().getFlags(), juce::RectanglePlacement::stretchToFit);
    EXPECT_EQ (logo->getImagePlacement().getFlags(), juce::RectanglePlacement::centred);
    EXPECT_EQ (&page.getLookAndFeel(), dynamic_cast<CustomLookAndFeel*> (&page.getLookAndFeel()));

    page.setSize (64, 48);
    const auto image = page.createComponentSnapshot (page.getLocalBounds());

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            ASSERT_TRUE (isNearColour (image.getPixelAt (x, y), juce::Colour (0xff0c0d16), 0)) << x << "," << y;
}
