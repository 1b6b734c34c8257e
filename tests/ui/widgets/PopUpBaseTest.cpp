#include "ui/widgets/PopUpBase.h"

#include "support/BareXServer.h"
#include "support/LookTestSupport.h"
#include "ui/look/AppFonts.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
void pump (int milliseconds)
{
    looktest::DesktopWindow::pump (milliseconds);
}

/** A pop-up with one button that closes it, as the real pop-ups' Cancel
    buttons do. */
class ClosingPopUp final : public PopUpBase
{
public:
    ClosingPopUp()
        : PopUpBase ("Remove section")
    {
        addAndMakeVisible (std::vector<juce::Component*> { &cancel });
        cancel.onClick = [this] { close(); };
        setSize (300, 120);
    }

    void resized() override
    {
        PopUpBase::resized();
        cancel.setBounds (16, 60, 268, 40);
    }

    juce::TextButton cancel { "Cancel" };
};
} // namespace

TEST (PopUpBase, TitleAcrossTheTopAndOnCloseOnceOnDestruction)
{
    int calls = 0;

    {
        ClosingPopUp popUp;
        EXPECT_EQ (popUp.getTitleLabel().getText(), "Remove section");
        EXPECT_EQ (popUp.getTitleLabel().getFont().getHeight(), 18.0f);
        EXPECT_EQ (popUp.getTitleLabel().getFont().getTypefaceStyle(), getAppFont (3).getTypefaceStyle());
        EXPECT_EQ (popUp.getTitleLabel().getJustificationType(), juce::Justification::centred);
        EXPECT_EQ (popUp.getTitleLabel().getBounds(), juce::Rectangle<int> (0, 6, 300, 40));
        EXPECT_TRUE (popUp.getTitleLabel().isVisible());
        EXPECT_EQ (popUp.getChildComponent (0), &popUp.getTitleLabel());

        popUp.onClose = [&calls] { ++calls; };
        // Outside a call-out box, close() does nothing.
        popUp.close();
        EXPECT_EQ (calls, 0);
    }

    EXPECT_EQ (calls, 1);

    // Unset, the destruction is silent.
    auto silent = std::make_unique<ClosingPopUp>();
    silent.reset();
}

TEST (PopUpBaseDisplay, CloseFromAChildButtonDismissesTheBox)
{
    if (! prepareBareXServer())
        GTEST_SKIP() << "needs an X display (run under xvfb-run)";

    looktest::DesktopWindow window (600, 400);
    int calls = 0;
    auto popUp = std::make_unique<ClosingPopUp>();
    auto* cancel = &popUp->cancel;
    popUp->onClose = [&calls] { ++calls; };

    juce::Component::SafePointer<juce::CallOutBox> box (
        &juce::CallOutBox::launchAsynchronously (std::move (popUp), { 280, 300, 40, 40 }, &window.content()));
    pump (50);
    ASSERT_NE (box.getComponent(), nullptr);
    EXPECT_EQ (calls, 0);

    cancel->triggerClick();
    for (int i = 0; i < 40 && box != nullptr; ++i)
        pump (25);

    EXPECT_EQ (box.getComponent(), nullptr);
    EXPECT_EQ (calls, 1);
}

TEST (PopUpBaseDisplay, AHookThatCapturedASafePointerSurvivesItsViewGoingFirst)
{
    if (! prepareBareXServer())
        GTEST_SKIP() << "needs an X display (run under xvfb-run)";

    // The opener's view (a section box) is deleted by a command while its
    // pop-up's box is only scheduled for deletion; the pop-up's hook runs a
    // message-loop turn later and must find the view gone, not freed memory.
    looktest::DesktopWindow window (600, 400);
    auto view = std::make_unique<juce::TextButton> ("erase");
    window.content().addAndMakeVisible (*view);
    view->setBounds (100, 100, 80, 30);

    int hidden = 0;
    bool sawViewGone = false;
    auto popUp = std::make_unique<ClosingPopUp>();
    auto* closing = popUp.get();
    juce::Component::SafePointer<juce::TextButton> safeView (view.get());
    popUp->onClose = [safeView, &hidden, &sawViewGone]
    {
        if (auto* v = safeView.getComponent())
        {
            v->setVisible (false);
            ++hidden;
        }
        else
        {
            sawViewGone = true;
        }
    };

    juce::Component::SafePointer<juce::CallOutBox> box (
        &juce::CallOutBox::launchAsynchronously (std::move (popUp), view->getBounds(), &window.content()));
    pump (50);
    ASSERT_NE (box.getComponent(), nullptr);

    closing->close();   // only schedules the deletion
    view.reset();       // the command rebuilds the views at once

    for (int i = 0; i < 40 && box != nullptr; ++i)
        pump (25);

    EXPECT_EQ (box.getComponent(), nullptr);
    EXPECT_TRUE (sawViewGone);
    EXPECT_EQ (hidden, 0);
}
