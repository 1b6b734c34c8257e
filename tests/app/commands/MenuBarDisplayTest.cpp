#include "app/commands/MenuBar.h"

#include "services/files/AppSettings.h"
#include "services/web/UserAccount.h"
#include "support/AppLook.h"
#include "support/BareXServer.h"
#include "support/ShellTestSupport.h"
#include "support/Gallery.h"
#include "support/LookTestSupport.h"
#include "support/PopUpHarness.h"
#include "support/RecordingMenuBar.h"
#include "support/ScriptedFileChooser.h"
#include "ui/look/MenuBarLookAndFeel.h"
#include "ui/look/Palette.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace
{
/** The menu bar's look, with its menus opened inside the test window so
    that a picture of the window shows them. */
class InWindowMenuLook final : public MenuBarLookAndFeel
{
public:
    juce::Component* getParentComponentForMenuOptions (const juce::PopupMenu::Options&) override
    {
        return parent;
    }

    juce::Component* parent = nullptr;
};

class DarkWindow final : public juce::Component
{
public:
    void paint (juce::Graphics& g) override { g.fillAll (Palette::windowBackground); }
};

/** The menu bar at the top of a dark 1280 x 800 window, its menus opening
    inside the window. */
struct MenuBarScene
{
    MenuBarScene()
    {
        look.parent = &window;
        bar = menuBar.getMenuBarComponent();
        bar->setLookAndFeel (&look);
        window.addAndMakeVisible (bar);
        window.setBounds (0, 0, 1280, 800);
        bar->setBounds (0, 0, 1280, MenuBar::barHeight);
        window.addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
        window.setVisible (true);
        PopUpHarness::waitUntil ([this]
                                 { return window.isShowing(); });

        // An open menu closes itself when no window of the program has the
        // focus, as when the user switches to another program.
        window.setWantsKeyboardFocus (true);
        window.toFront (true);
        window.grabKeyboardFocus();
        PopUpHarness::waitUntil ([this]
                                 { return window.hasKeyboardFocus (true); });
        menuBar.enableMenus();
        PopUpHarness::pump (50);
    }

    ~MenuBarScene()
    {
        closeMenu();
        bar->setLookAndFeel (nullptr);
        window.removeFromDesktop();
    }

    /** The open menu's window (a child of the test window), or null. */
    juce::Component* openMenuWindow() const
    {
        for (auto* child : window.getChildren())
            if (child != bar && child->isVisible())
                return child;

        return nullptr;
    }

    juce::Component* openMenu (int index)
    {
        bar->showMenu (index);
        PopUpHarness::waitUntil ([this]
                                 { return openMenuWindow() != nullptr && openMenuWindow()->isShowing(); });
        return openMenuWindow();
    }

    void closeMenu()
    {
        juce::PopupMenu::dismissAllActiveMenus();
        PopUpHarness::waitUntil ([this]
                                 { return openMenuWindow() == nullptr; });
    }

    ScopedAppLook appLook;
    InWindowMenuLook look;
    UserAccount account;
    AppSettings settings{ "Velmora" };
    RecordingMenuBar menuBar{ &account, &settings };
    DarkWindow window;
    juce::MenuBarComponent* bar = nullptr;
};

class MenuBarDisplay : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! prepareBareXServer())
            GTEST_SKIP() << "no display";

        // Only now: the first window or command manager opens the display,
        // which must come after the server is prepared.
        scene = std::make_unique<MenuBarScene>();
    }

    std::unique_ptr<MenuBarScene> scene;
};
} // namespace

TEST_F (MenuBarDisplay, EachMenuOpensUnderItsName)
{
    scene->settings.addRecentProject (juce::URL ("file:///home/user/My%20Film.zelq"));
    const auto& layouts = getMenuLayouts();

    for (int index = 0; index < static_cast<int> (layouts.size()); ++index)
    {
        const juce::String name (layouts[static_cast<size_t> (index)].name);
        SCOPED_TRACE (name);
        auto* menu = scene->openMenu (index);
        ASSERT_NE (nullptr, menu);

        // Below the bar, 200 wide; separators are thin, so the menu is
        // shorter than a row per entry.
        EXPECT_GE (menu->getY(), MenuBar::barHeight - 1);
        EXPECT_GE (menu->getWidth(), 200);
        EXPECT_LT (menu->getWidth(), 260);

        PopUpHarness::pump (100);
        gallery::saveComponent ("menu-bar-" + name.toLowerCase(), scene->window);
        scene->closeMenu();
    }
}

TEST_F (MenuBarDisplay, EveryMenuItemRunsItsCommand)
{
    shelltest::BrowserStub browser;
    ScriptedChoosers choosers;
    scene->menuBar.setChooserFactory (choosers.factory());
    const auto& layouts = getMenuLayouts();
    int commandsRun = 0;

    for (int index = 0; index < static_cast<int> (layouts.size()); ++index)
    {
        int position = 0;

        for (int item : layouts[static_cast<size_t> (index)].items)
        {
            // Separators and the (empty, so disabled) recent submenu cannot
            // be reached with the arrow keys.
            if (item <= 0)
                continue;

            ++position;

            SCOPED_TRACE (findMenuCommand (item)->name);
            auto* menu = scene->openMenu (index);
            ASSERT_NE (nullptr, menu);

            for (int step = 0; step < position; ++step)
                menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));

            menu->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
            ASSERT_TRUE (PopUpHarness::waitUntil ([this]
                                                  { return ! scene->menuBar.calls.isEmpty(); }));

            juce::StringArray expected ("dismissPopUp");

            if (const auto operation = RecordingMenuBar::operationOf (item); operation.isNotEmpty())
                expected.add (operation);

            EXPECT_EQ (expected, scene->menuBar.calls);
            ++commandsRun;
            scene->menuBar.calls.clear();
            scene->closeMenu();
        }
    }

    EXPECT_EQ (27, commandsRun); // all but the two volume commands, which have no item
    EXPECT_EQ (1, choosers.count ("openProject"));
    EXPECT_EQ (6, browser.waitForAddresses (6).size());
}

TEST_F (MenuBarDisplay, EachItemShowsItsShortcutOnTheRight)
{
    const struct
    {
        int menu;
        std::vector<std::pair<const char*, const char*>> items; // name, shortcut
    } menus[] = {
        { 0, { { "Save Project", "ctrl + S" }, { "Quit", "" } } },
        { 1, { { "Undo", "ctrl + Z" }, { "Add Section", "A" } } },
        { 2, { { "Play / Pause", "spacebar" } } },
    };

    const auto sameImage = [] (const juce::Image& a, const juce::Image& b)
    {
        if (a.getBounds() != b.getBounds())
            return false;

        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;

        return true;
    };

    for (const auto& m : menus)
    {
        auto* menu = scene->openMenu (m.menu);
        ASSERT_NE (nullptr, menu);

        for (const auto& [name, shortcut] : m.items)
        {
            SCOPED_TRACE (name);
            juce::Component* row = nullptr;

            for (auto* child : menu->getChildren())
                if (auto* handler = child->getAccessibilityHandler(); handler != nullptr && handler->getTitle() == name)
                    row = child;

            ASSERT_NE (nullptr, row);
            const auto shown = row->createComponentSnapshot (row->getLocalBounds(), false, 1.0f);

            // The row reads exactly as an item of that name with that shortcut.
            const auto drawn = [&] (const juce::String& text)
            {
                juce::PopupMenu::Item item (name);
                item.itemID = 1000;
                item.shortcutKeyDescription = text;
                juce::PopupMenu::Options options;
                return looktest::paint (row->getWidth(), row->getHeight(), [&] (juce::Graphics& g)
                                        { scene->look.drawPopupMenuItemWithOptions (g, row->getLocalBounds(), false, item, options); });
            };

            EXPECT_TRUE (sameImage (shown, drawn (shortcut)));

            // A shortcut is drawn in the secondary text colour in the row's
            // right half, clear of the name.
            const juce::Rectangle<int> right (row->getWidth() / 2, 0, row->getWidth() / 2, row->getHeight());
            const auto hasShortcut = juce::String (shortcut).isNotEmpty();
            EXPECT_EQ (looktest::countPixels (shown, right, looktest::isNear (Palette::secondaryText, 8)) > 0, hasShortcut);

            if (hasShortcut)
            {
                EXPECT_FALSE (sameImage (shown, drawn ({})));
            }
        }

        scene->closeMenu();
    }
}
