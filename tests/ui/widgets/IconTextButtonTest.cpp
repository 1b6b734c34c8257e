/*
 * Compares a button that keeps its images out of sight as children with a plain JUCE drawable
 * button, which shows its image as a child. The button is put through state changes that could
 * bring an image back, and its visible children are counted after each one. The images must still
 * be reachable for whoever draws them.
 */
#include "ui/widgets/IconTextButton.h"

#include <gtest/gtest.h>

namespace
{
// Counts direct children only, and hidden ones don't count.
int visibleChildren (const juce::Component& component)
{
    int count = 0;

    for (auto* child : component.getChildren())
        count += child->isVisible() ? 1 : 0;

    return count;
}

// The caller owns the drawable. setImages makes its own copies, so one drawable can serve two
// buttons in the test.
std::unique_ptr<juce::Drawable> square (juce::Colour colour)
{
    auto drawable = std::make_unique<juce::DrawableRectangle>();
    drawable->setRectangle (juce::Parallelogram<float> (juce::Rectangle<float> (0.0f, 0.0f, 40.0f, 40.0f)));
    drawable->setFill (colour);
    return drawable;
}
} // namespace

TEST (IconTextButton, NeverShowsItsImagesAsChildren)
{
    IconTextButton button ("Reshuffle", juce::DrawableButton::ImageFitted);
    const auto normal = square (juce::Colours::red);
    const auto on = square (juce::Colours::green);
    button.setImages (normal.get(), nullptr, nullptr, nullptr, on.get());
    button.setBounds (0, 0, 200, 40);
    // Makes sure an image is really set; without one, a count of 0 visible children would prove
    // nothing.
    ASSERT_NE (button.getNormalImage(), nullptr);

    // A plain drawable button shows its image as a child; this one never does.
    juce::DrawableButton plain ("Plain", juce::DrawableButton::ImageFitted);
    plain.setImages (normal.get());
    EXPECT_EQ (visibleChildren (plain), 1);

    // The steps build on each other: the button is still toggled on when it is disabled, enabled,
    // pressed and resized. The first step changes nothing and checks the button as made.
    const struct
    {
        const char* state;
        std::function<void()> change;
    } steps[] = {
        { "made", [] {} },
        { "toggled on", [&] { button.setToggleState (true, juce::dontSendNotification); } },
        { "disabled", [&] { button.setEnabled (false); } },
        { "enabled", [&] { button.setEnabled (true); } },
        { "pressed", [&] { button.setState (juce::Button::buttonDown); } },
        { "resized", [&] { button.setBounds (0, 0, 120, 40); } },
    };

    for (const auto& step : steps)
    {
        step.change();
        EXPECT_EQ (visibleChildren (button), 0) << step.state;
    }

    // The look still finds the image to draw beside the text, unmoved.
    ASSERT_NE (button.getNormalImage(), nullptr);
    // Fitting an image to the button would leave a scaling or moving transform on it. Identity
    // shows that even the resize didn't touch it.
    EXPECT_TRUE (button.getNormalImage()->getTransform().isIdentity());
    EXPECT_EQ (button.getButtonText(), "Reshuffle");
}
