#include "ui/widgets/ComponentBase.h"

#include "support/LookTestSupport.h"

#include <gtest/gtest.h>

TEST (ComponentBase, AddsAndShowsAListInOrderSkippingNulls)
{
    ComponentBase base;
    juce::Component earlier, a, b, c, oldParent;
    base.addAndMakeVisible (&earlier);
    oldParent.addChildComponent (b);
    ASSERT_FALSE (b.isVisible());

    base.addAndMakeVisible ({ &a, nullptr, &b, nullptr, &c });

    // On top of what was there, the first of the list lowest; b left its old
    // parent and shows.
    ASSERT_EQ (base.getNumChildComponents(), 4);
    EXPECT_EQ (base.getChildComponent (0), &earlier);
    EXPECT_EQ (base.getChildComponent (1), &a);
    EXPECT_EQ (base.getChildComponent (2), &b);
    EXPECT_EQ (base.getChildComponent (3), &c);
    EXPECT_EQ (oldParent.getNumChildComponents(), 0);

    for (auto* child : { &a, &b, &c })
        EXPECT_TRUE (child->isVisible());

    base.addAndMakeVisible (std::vector<juce::Component*> {});
    base.addAndMakeVisible (std::vector<juce::Component*> { nullptr });
    EXPECT_EQ (base.getNumChildComponents(), 4);

    // It draws nothing of its own.
    base.setSize (20, 20);
    const auto image = looktest::paint (20, 20, [&] (juce::Graphics& g) { base.paint (g); });
    EXPECT_EQ (looktest::countPixels (image, image.getBounds(), [] (juce::Colour p) { return p.getAlpha() > 0; }), 0);
}
