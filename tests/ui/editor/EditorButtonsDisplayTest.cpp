#include "ui/editor/TransportComponent.h"

#include "support/AppLook.h"
#include "support/BareXServer.h"
#include "support/EditorFixtures.h"
#include "support/LookTestSupport.h"
#include "support/ShellTestSupport.h"

#include <gtest/gtest.h>

using namespace editortest;

namespace
{
/** Stands for the editor page: it holds the keyboard focus and takes every
    key. */
struct FocusedPage final : public juce::Component
{
    FocusedPage() { setWantsKeyboardFocus (true); }

    bool keyPressed (const juce::KeyPress& key) override
    {
        keys.add (key.getTextDescription());
        return true;
    }

    juce::StringArray keys;
};

struct EditorButtonsDisplay : public ::testing::Test
{
    void SetUp() override
    {
        if (! prepareBareXServer())
            GTEST_SKIP() << "needs an X display";

        appLook = std::make_unique<ScopedAppLook>();
        window = std::make_unique<looktest::DesktopWindow> (1300, 220);

        fiveSectionProject (controller);
        transport = std::make_unique<TransportComponent> (&delegate, &controller);
        page.setBounds (0, 0, 1300, 220);
        transport->setBounds (10, 10, 1280, 200);
        page.addAndMakeVisible (*transport);
        window->content().addAndMakeVisible (page);

        transport->setLength (64.0);
        transport->rebuildSectionViews();
        transport->setTempoAndLength (120.0, 64.0);
        // The server's first focus events may still be on their way and
        // hand the focus to the window: the page takes it once they are in.
        ASSERT_TRUE (looktest::DesktopWindow::focus (page));
        looktest::DesktopWindow::pump (300);
        ASSERT_TRUE (looktest::DesktopWindow::focus (page));
    }

    /** The pointer moved onto a control and a left click at its centre,
        through the window's peer as the system delivers them. The first
        move ends beside the centre: a control that shows only under the
        pointer (the erase button) appears with it. */
    void click (juce::Component& control)
    {
        auto* peer = window->content().getPeer();
        ASSERT_NE (peer, nullptr);
        const auto at = window->content().getLocalPoint (&control, control.getLocalBounds().getCentre()).toFloat();
        const auto now = juce::Time::currentTimeMillis();
        const auto mouse = juce::MouseInputSource::InputSourceType::mouse;
        peer->handleMouseEvent (mouse, at.translated (-4.0f, 3.0f), {}, 0.0f, 0.0f, now);
        looktest::DesktopWindow::pump (20);
        peer->handleMouseEvent (mouse, at, {}, 0.0f, 0.0f, now + 30);
        looktest::DesktopWindow::pump (20);
        peer->handleMouseEvent (mouse, at, juce::ModifierKeys::leftButtonModifier, 0.0f, 0.0f, now + 60);
        peer->handleMouseEvent (mouse, at, {}, 0.0f, 0.0f, now + 90);
        looktest::DesktopWindow::pump (50);
    }

    void pressReturn()
    {
        window->content().getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
        looktest::DesktopWindow::pump (20);
    }

    std::unique_ptr<ScopedAppLook> appLook;
    std::unique_ptr<looktest::DesktopWindow> window;
    ProjectDataController controller{ nullptr };
    RecordingTransportDelegate delegate;
    FocusedPage page;
    std::unique_ptr<TransportComponent> transport;
};
} // namespace

TEST_F (EditorButtonsDisplay, EraseAndAddButtonsLeaveTheFocusWithThePage)
{
    auto& buildUp = *transport->timelineSlider.scoreView.getSectionViews()[1];

    struct Case
    {
        const char* name;
        juce::Component& button;
        std::string call;
    };

    const Case cases[] = {
        { "erase button", buildUp.eraseButton, "remove Build Up true" },
        { "add button", transport->addSectionButton, "added" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        delegate.clear();
        page.keys.clear();

        click (c.button);
        EXPECT_EQ (delegate.calls, (std::vector<std::string>{ c.call }));
        EXPECT_TRUE (shelltest::pumpUntil ([this] { return page.hasKeyboardFocus (false); }));

        // Return goes to the page and does not press the button again.
        pressReturn();
        EXPECT_EQ (page.keys.joinIntoString (","), "return");
        EXPECT_EQ (delegate.calls.size(), 1u);
    }
}
