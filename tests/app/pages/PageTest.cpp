#include "app/pages/Page.h"

#include "support/PixelChecks.h"

#include <gtest/gtest.h>

TEST (Page, HasBackgroundBelowLogoAndPaintsOnlyThePageColour)
{
    Page page (nullptr, nullptr);

    ASSERT_EQ (page.getNumChildComponents(), 2);
    auto* background = dynamic_cast<PictureComponent*> (page.getChildComponent (0));
    auto* logo = dynamic_cast<PictureComponent*> (page.getChildComponent (1));
    ASSERT_NE (background, nullptr);
    ASSERT_NE (logo, nullptr);

    for (auto* picture : { background, logo })
    {
        EXPECT_TRUE (picture->isVisible());
        EXPECT_TRUE (picture->getBounds().isEmpty());
        // Nothing is decoded or scaled before a picture is drawn.
        EXPECT_TRUE (picture->getScaledSize().isEmpty());
    }

    EXPECT_TRUE (background->isOpaque());
    EXPECT_FALSE (logo->isOpaque());
    EXPECT_EQ (&page.getLookAndFeel(), dynamic_cast<CustomLookAndFeel*> (&page.getLookAndFeel()));

    page.setSize (64, 48);
    const auto image = page.createComponentSnapshot (page.getLocalBounds());

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            ASSERT_TRUE (isNearColour (image.getPixelAt (x, y), juce::Colour (0xff0c0d16), 0)) << x << "," << y;

    // Placed over the page, the background (1440 x 900) is stretched over
    // it, and the logo (1600 x 200) fitted into it with its proportions.
    background->setBounds (page.getLocalBounds());
    logo->setBounds (page.getLocalBounds());
    page.createComponentSnapshot (page.getLocalBounds());
    EXPECT_EQ (background->getScaledSize(), juce::Rectangle<int> (64, 48));
    EXPECT_EQ (logo->getScaledSize(), juce::Rectangle<int> (64, 8));
}
