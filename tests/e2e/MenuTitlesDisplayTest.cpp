// A menu's title opens its menu on the first press, however the pointer
// comes to it: real X input (XTest), the motion and the press sent together
// with no pause, under a window manager and a compositor. Keys that close a
// menu or a box go out with that click, so that the program finds them all
// waiting at once, as on a busy machine; a click that closes something is
// handled first (two clicks waiting together are another matter).
//
// VELMORA_TEST_ROUNDS (a number) repeats every way that many times, for a
// run by hand beside a load; VELMORA_TEST_WAY (a part of a way's name) keeps
// only the ways that hold it.

#include "EndToEnd.h"

#include "app/commands/WebPages.h"
#include "support/Gallery.h"
#include "support/MessageBoxes.h"
#include "support/TestDesktop.h"
#include "support/XDesktop.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <typeinfo>
#include <vector>

namespace
{
using juce::KeyPress;

constexpr int titleDeadlineMs = 60000;

/** The program signed in, on its editor page, with the X server's pointer
    and keyboard in the test's hands. */
class Titles
{
public:
    Titles()
    {
        e2e::Setup setup;
        setup.withAudio = false;
        world = std::make_unique<e2e::World> (setup);
    }

    MainComponent& main() { return world->main(); }

    bool until (const std::function<bool()>& condition) { return shelltest::pumpUntil (condition, titleDeadlineMs); }

    juce::Component& title (int index) { return *main().getMenuBarComponent()->getChildComponent (index); }

    static juce::Point<int> centreOf (juce::Component& c) { return c.localPointToGlobal (c.getLocalBounds().getCentre()); }

    /** A place on the page's empty left side, where nothing takes a click. */
    juce::Point<int> farAway()
    {
        auto& page = main().getPlayerPage();
        return page.localPointToGlobal (juce::Point<int> (24, page.getHeight() - 24));
    }

    /** The open menu that hangs under the title, shown on the screen; null
        when there is none. */
    juce::Component* menuUnder (int index)
    {
        const auto titleArea = title (index).getScreenBounds();

        for (auto* menu : e2e::openMenus())
            if (std::abs (menu->getScreenX() - titleArea.getX()) <= 4 && menu->getScreenY() >= titleArea.getBottom() - 2 && desktop.isViewable (XDesktop::windowOf (*menu->getTopLevelComponent())))
                return menu;

        return nullptr;
    }

    /** Everything sent so far has reached the program and been handled:
        the X server has it, and the message loop has come round twice. */
    void settle()
    {
        desktop.sync();

        for (int round = 0; round < 2; ++round)
        {
            auto done = std::make_shared<bool> (false);
            juce::MessageManager::callAsync ([done]
                                             { *done = true; });
            until ([done]
                   { return *done; });
        }
    }

    /** The motion onto the title, the press and the release, at once. */
    void clickTitle (int index) { desktop.click (centreOf (title (index))); }

    /** Whether the title's menu opened, a new one, and is still the only
        menu open once everything that came with the click, and whatever
        whenOpen sends then, was handled (a menu the program closes again at
        once was never seen). What was seen instead goes into `seen`. */
    bool menuOpenedAndStays (int index, const std::vector<juce::Component*>& openBefore,
                             const std::function<void()>& whenOpen, juce::String& seen)
    {
        const auto isNew = [&openBefore] (juce::Component* m)
        { return std::find (openBefore.begin(), openBefore.end(), m) == openBefore.end(); };

        const auto state = [this, index]
        {
            return "; menus open: " + juce::String ((int) e2e::openMenus().size())
                 + ", one under the title: " + (menuUnder (index) != nullptr ? "yes" : "no")
                 + ", modal components: " + juce::String (juce::ModalComponentManager::getInstance()->getNumModalComponents())
                 + describeModal()
                 + ", boxes open: [" + messageboxes::openTitles().joinIntoString (", ") + "]"
                 + ", the title under the pointer: " + (title (index).isMouseOver (true) ? "yes" : "no")
                 + ", the window active: " + (juce::Process::isForegroundProcess() && main().getPeer() != nullptr && main().getPeer()->isFocused() ? "yes" : "no");
        };

        juce::Component* menu = nullptr;

        // Everything the click brought is handled first: the bar opens its
        // menu as it handles the press.
        settle();

        if (! shelltest::pumpUntil ([&]
                                    { return (menu = menuUnder (index)) != nullptr && isNew (menu); },
                                    5000))
        {
            seen = "no new menu under the title once the click was handled" + state();
            return false;
        }

        if (whenOpen != nullptr)
            whenOpen();

        settle();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (100);

        if (menuUnder (index) != nullptr && e2e::openMenus().size() == 1)
            return true;

        seen = "the menu opened, then" + state();
        return false;
    }

    /** What is modal now, for a failure's message. */
    static juce::String describeModal()
    {
        auto* modal = juce::Component::getCurrentlyModalComponent();

        if (modal == nullptr)
            return {};

        return juce::String (" (") + typeid (*modal).name() + " \"" + modal->getName() + "\" at "
             + modal->getScreenBounds().toString() + (modal->isShowing() ? ", showing" : ", not showing")
             + (modal->isOnDesktop() ? ", a window of its own" : ", inside " + juce::String (typeid (*modal->getTopLevelComponent()).name())) + ")";
    }

    void openWithAClick (int index)
    {
        clickTitle (index);
        until ([&]
               { return menuUnder (index) != nullptr && e2e::openMenus().size() == 1; });
        settle();
    }

    void closeEverything()
    {
        juce::PopupMenu::dismissAllActiveMenus();
        messageboxes::closeAll();
        until ([]
               { return e2e::openMenus().empty() && juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0; });
        settle();
    }

    /** The "No web browser" box of a Help page, shown and holding the keys. */
    juce::AlertWindow* showBox()
    {
        main().getCommandManager().invokeDirectly (static_cast<int> (MenuCommandId::shortcuts), false);
        auto* box = messageboxes::waitFor (webPages::noBrowserTitle);

        if (box != nullptr)
            until ([&]
                   { return desktop.isViewable (XDesktop::windowOf (*box)) && box->hasKeyboardFocus (true); });

        return box;
    }

    /** Another program's window, which takes the focus. */
    void focusAnotherProgram()
    {
        if (other == 0)
            other = desktop.addWindow ({ 700, 400, 300, 200 }, "Another program");

        until ([this]
               { return desktop.isViewable (other) && desktop.frameExtents (other).getTop() > 0; });
        desktop.activate (other);
        until ([this]
               { return desktop.inputFocus() == other; });
    }

    /** Clicks the box's OK button where the X server shows it, once the
        button knows it is under the pointer (a window that has just appeared
        under the X server's pointer may report that pointer after the
        motion, so the motion goes again until then), and waits until the box
        has gone. The framework's own idea of where the box lies can lag: a
        report of the box's place from before it was placed may come after its
        first paint and be put right a moment later. */
    void clickOk (juce::AlertWindow& box)
    {
        const auto boxWindow = XDesktop::windowOf (box);

        for (auto* child : box.getChildren())
        {
            if (auto* button = dynamic_cast<juce::TextButton*> (child); button != nullptr && button->getButtonText() == "OK")
            {
                const auto shownCentre = [&]
                { return desktop.screenBounds (boxWindow).getPosition() + button->getBounds().getCentre(); };

                until ([&]
                       {
                           desktop.moveMouse (shownCentre());
                           return button->isOver() && box.getScreenBounds() == desktop.screenBounds (boxWindow); });
                desktop.pressButton();
                desktop.releaseButton();
            }
        }

        const auto closed = until ([]
                                   { return messageboxes::openBoxes().empty(); });

        if (! closed)
        {
            // What stood where the click went, for a reader of the failure.
            gallery::save ("menu-titles-box-left-open", desktop.capture (desktop.workArea()));
            const auto stillOpen = messageboxes::openBoxes();
            juce::String state;

            if (! stillOpen.empty())
            {
                auto* openBox = stillOpen.front();
                const auto id = XDesktop::windowOf (*openBox);
                state << "the box at " << openBox->getScreenBounds().toString() << " (on the X server "
                      << desktop.screenBounds (id).toString() << ", viewable: " << (desktop.isViewable (id) ? "yes" : "no")
                      << ", modal: " << (openBox->isCurrentlyModal() ? "yes" : "no") << "), the input focus "
                      << (desktop.inputFocus() == id ? "on the box" : "elsewhere");

                for (auto* child : openBox->getChildren())
                    if (auto* button = dynamic_cast<juce::Button*> (child))
                        state << ", its button at " << button->getScreenBounds().toString() << " over: " << (button->isOver() ? "yes" : "no")
                              << ", down: " << (button->isDown() ? "yes" : "no") << ", enabled: " << (button->isEnabled() ? "yes" : "no");
            }

            ADD_FAILURE() << "a click on its OK button did not close the box: " << state
                          << "; the pointer at " << juce::Desktop::getMousePosition().toString();
        }
    }

    std::unique_ptr<e2e::World> world;
    XDesktop desktop;
    XDesktop::WindowId other = 0;
};

struct Way
{
    const char* name;
    /** Gets ready for a click on the title of that index. */
    std::function<void (Titles&, int)> prepare;
    /** Sends what comes once the menu is open, if anything. */
    std::function<void (Titles&)> whenOpen = nullptr;
};

int rounds()
{
    const auto* text = std::getenv ("VELMORA_TEST_ROUNDS");
    return text != nullptr && std::atoi (text) > 0 ? std::atoi (text) : 1;
}
} // namespace

TEST (MenuTitlesCompositedDesktopDisplay, EachTitleOpensOnTheFirstPressHoweverThePointerComes)
{
    ASSERT_TRUE (TestDesktop::currentProblem().empty()) << TestDesktop::currentProblem();
    Titles titles;
    ASSERT_TRUE (titles.world->signInToEditor());
    const auto names = titles.main().getMenuBarNames();
    ASSERT_EQ (names.size(), 6);

    // The Help pages' box says that no browser could be started.
    ASSERT_TRUE (shelltest::NoBrowser::isPossible());
    const shelltest::NoBrowser noBrowser;
    const auto neighbour = [] (int index)
    { return (index + 1) % 6; };

    const Way ways[] = {
        { "straight from far away", [] (Titles& t, int)
          {
              t.desktop.moveMouse (t.farAway());
              t.settle();
          } },
        { "with a press in place", [] (Titles& t, int index)
          {
              t.desktop.moveMouse (Titles::centreOf (t.title (index)));
              t.settle();
          } },
        { "from another program, whose window had the focus", [] (Titles& t, int)
          {
              t.focusAnotherProgram();
              t.desktop.moveMouse (t.desktop.screenBounds (t.other).getCentre());
              t.settle();
          } },
        { "as a menu closes with Escape", [neighbour] (Titles& t, int index)
          {
              t.openWithAClick (neighbour (index));
              t.desktop.pressKey (KeyPress (KeyPress::escapeKey));
          } },
        { "as a menu closes on an item chosen with the keys", [] (Titles& t, int)
          {
              // Transport: "Play / Pause", "Stop".
              t.openWithAClick (2);
              t.desktop.pressKey (KeyPress (KeyPress::downKey));
              t.desktop.pressKey (KeyPress (KeyPress::downKey));
              t.desktop.pressKey (KeyPress (KeyPress::returnKey));
          } },
        { "after a menu closed on a click elsewhere", [neighbour] (Titles& t, int index)
          {
              t.openWithAClick (neighbour (index));
              t.desktop.click (t.farAway());
              t.until ([]
                       { return e2e::openMenus().empty(); });
          } },
        { "as a box closes with Return", [] (Titles& t, int)
          {
              if (t.showBox() != nullptr)
                  t.desktop.pressKey (KeyPress (KeyPress::returnKey));
          } },
        { "after a box closed on a click on its button", [] (Titles& t, int)
          {
              if (auto* box = t.showBox())
                  t.clickOk (*box);
          } },
        { "as the window manager raises the window the press activated", [] (Titles& t, int)
          {
              t.desktop.moveMouse (t.farAway());
              t.settle(); },
          [] (Titles& t)
          {
              // What a window manager tells the window after it has raised
              // its frame: it does so when the press asks it to activate the
              // window, and may get to it only once the menu is open (a box
              // of the program that closed a moment before, a busy machine).
              t.desktop.sendConfigureNotify (XDesktop::windowOf (*t.world->window));
          } },
    };

    std::map<juce::String, int> openedPerTitle, clicksPerTitle;
    const auto times = rounds();

    for (int round = 0; round < times; ++round)
    {
        for (const auto& way : ways)
        {
            if (const auto* only = std::getenv ("VELMORA_TEST_WAY"); only != nullptr && ! juce::String (way.name).contains (only))
                continue;

            SCOPED_TRACE (way.name);

            for (int index = 0; index < names.size(); ++index)
            {
                SCOPED_TRACE (names[index]);
                way.prepare (titles, index);
                const auto openBefore = e2e::openMenus();
                titles.clickTitle (index);

                std::function<void()> whenOpen;

                if (way.whenOpen != nullptr)
                    whenOpen = [&]
                    { way.whenOpen (titles); };

                juce::String seen;
                ++clicksPerTitle[names[index]];

                if (titles.menuOpenedAndStays (index, openBefore, whenOpen, seen))
                    ++openedPerTitle[names[index]];
                else
                    ADD_FAILURE() << "one click on the title did not open its menu (round " << round + 1 << "): " << seen;

                titles.closeEverything();
            }
        }
    }

    if (times > 1)
        for (const auto& name : names)
            std::cout << name << ": " << openedPerTitle[name] << " of " << clicksPerTitle[name] << " clicks opened the menu\n";
}
