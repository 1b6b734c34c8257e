// The main window's first size and place on a desktop: the window with its
// title bar and borders fills the work area that the panels leave, also
// when the window manager is too busy to tell its frame before the window
// shows, and on a screen no bigger than its smallest size its title bar
// stays on screen.

#include "app/shell/JUCEVideoPlayerApplication.h"

#include "support/BareXServer.h"
#include "support/LocalService.h"
#include "support/ShellTestSupport.h"
#include "support/TestDesktop.h"
#include "support/XDesktop.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <sys/types.h>

namespace
{
struct Placement
{
    juce::Rectangle<int> content, outer;
};

/** The main window on a local service, as a new user first sees it: the
    sign-in page. */
struct NewUsersWindow
{
    static MainComponent::Options optionsFor (Server& server)
    {
        MainComponent::Options options;
        options.server = &server;
        options.openAudioDevice = false;
        return options;
    }

    LocalService service;
    Server server { service.getBaseUrl(), 2000 };
    JUCEVideoPlayerApplication::MainWindow window { "Velmora", optionsFor (server) };
};

/** Holds the window manager still while it lives, as a machine too busy
    to run it would: it reads no request, and frames no window, until then. */
class StalledWindowManager final
{
public:
    StalledWindowManager()
        : process (TestDesktop::windowManagerProcess())
    {
        if (process > 0 && ::kill (process, SIGSTOP) == 0)
            shelltest::pumpUntil ([this] { return isStopped(); }, 60000);
    }

    ~StalledWindowManager()
    {
        if (process > 0)
            ::kill (process, SIGCONT);
    }

    bool isStopped() const
    {
        std::ifstream stat ("/proc/" + std::to_string (process) + "/stat");
        std::string line;
        std::getline (stat, line);
        const auto endOfName = line.rfind (')');
        return endOfName != std::string::npos && line.compare (endOfName, 3, ") T") == 0;
    }

private:
    pid_t process;

    StalledWindowManager (const StalledWindowManager&) = delete;
    StalledWindowManager& operator= (const StalledWindowManager&) = delete;
};

enum class WindowManager
{
    ready,
    busyAsTheWindowOpens,
    // Busy until the window has been drawn, if it shows before it is
    // framed: the framework asks for the window's bounds again as it first
    // draws it, and the window manager would take that request after
    // framing, undoing the placement. The window waits for its frame.
    busyUntilTheWindowIsDrawn
};

/** Opens the main window and waits until the window manager has framed it
    and its placement is as expected, and is so still after the window
    manager has handled the requests made until then (or the time is up);
    returns the placement seen last. */
Placement placeMainWindow (XDesktop& desktop, const std::function<bool (const Placement&)>& expected,
                           WindowManager windowManager = WindowManager::ready)
{
    std::unique_ptr<NewUsersWindow> window;
    {
        std::optional<StalledWindowManager> stalled;

        if (windowManager != WindowManager::ready)
        {
            stalled.emplace();
            EXPECT_TRUE (stalled->isStopped());
        }

        window = std::make_unique<NewUsersWindow>();

        if (windowManager == WindowManager::busyUntilTheWindowIsDrawn)
        {
            auto& made = window->window;
            EXPECT_TRUE (shelltest::pumpUntil ([&] { return ! made.isVisible() || made.getMainComponent().hasBeenPainted(); }, 60000));
            EXPECT_FALSE (made.isVisible()) << "the window showed before the window manager told its frame";
        }
    }

    auto& opened = *window;
    const auto id = XDesktop::windowOf (opened.window);
    const auto framed = TestDesktop::current().windowManager;
    Placement placement;

    const auto placed = [&]
    {
        placement.content = desktop.screenBounds (id);
        const auto frame = desktop.frameExtents (id);
        placement.outer = frame.addedTo (placement.content);
        return desktop.isViewable (id) && (! framed || frame.getTop() > 0) && expected (placement);
    };

    // Settled: still so once the window manager has done all that the
    // program asked of it until then.
    shelltest::pumpUntil (placed, 60000);
    desktop.waitForWindowManager();
    shelltest::pumpUntil (placed, 60000);
    return placement;
}

void requireDesktop()
{
    ASSERT_TRUE (prepareBareXServer());
    ASSERT_TRUE (TestDesktop::currentProblem().empty()) << TestDesktop::currentProblem();
}
} // namespace

TEST (MainWindowDesktopDisplay, FillsTheWorkAreaBesideAPanelWithItsTitleBar)
{
    requireDesktop();
    XDesktop desktop;
    desktop.addBottomPanel (40);
    ASSERT_TRUE (shelltest::pumpUntil ([&] { return desktop.workArea() == juce::Rectangle<int> (0, 0, 1280, 760); }, 60000)) << desktop.workArea().toString();

    const juce::Rectangle<int> workArea (0, 0, 1280, 760);
    const auto placement = placeMainWindow (desktop, [&] (const Placement& p) { return p.outer == workArea; });
    EXPECT_EQ (placement.outer, workArea);
    EXPECT_LT (placement.content.getHeight(), 760) << "the title bar takes its share";
}

// The window went out before anyone knew its frame: once the window
// manager frames it, it is placed again, title bar on screen.
TEST (MainWindowDesktopDisplay, FillsTheWorkAreaWhenTheWindowManagerIsBusyAsItOpens)
{
    requireDesktop();
    XDesktop desktop;
    const juce::Rectangle<int> workArea (0, 0, 1280, 800);
    ASSERT_TRUE (shelltest::pumpUntil ([&] { return desktop.workArea() == workArea; }, 60000)) << desktop.workArea().toString();

    const auto placement = placeMainWindow (desktop, [&] (const Placement& p) { return p.outer == workArea; },
                                            WindowManager::busyAsTheWindowOpens);
    EXPECT_EQ (placement.outer, workArea) << "the window with its frame at " << placement.outer.toString();
}

TEST (MainWindowDesktopDisplay, FillsTheWorkAreaWhenTheWindowManagerIsBusyUntilTheWindowIsDrawn)
{
    requireDesktop();
    XDesktop desktop;
    const juce::Rectangle<int> workArea (0, 0, 1280, 800);
    ASSERT_TRUE (shelltest::pumpUntil ([&] { return desktop.workArea() == workArea; }, 60000)) << desktop.workArea().toString();

    const auto placement = placeMainWindow (desktop, [&] (const Placement& p) { return p.outer == workArea; },
                                            WindowManager::busyUntilTheWindowIsDrawn);
    EXPECT_EQ (placement.outer, workArea) << "the window with its frame at " << placement.outer.toString();
}

TEST (MainWindowSmallDesktopDisplay, KeepsItsTitleBarOnAScreenOfItsSmallestSize)
{
    requireDesktop();
    XDesktop desktop;
    const auto placement = placeMainWindow (desktop, [] (const Placement& p)
                                            { return p.content.getWidth() == 800 && p.outer.getTopLeft().isOrigin(); });

    EXPECT_EQ (placement.content.getWidth(), 800);
    EXPECT_EQ (placement.content.getHeight(), 600);
    EXPECT_EQ (placement.outer.getTopLeft(), juce::Point<int> (0, 0)) << "the title bar is on screen";
}

TEST (MainWindowDisplay, FillsTheScreenOfABareServer)
{
    requireDesktop();
    XDesktop desktop;
    const juce::Rectangle<int> screen (0, 0, 1280, 1024);
    const auto placement = placeMainWindow (desktop, [&] (const Placement& p) { return p.content == screen; });
    EXPECT_EQ (placement.content, screen);
    EXPECT_EQ (placement.outer, placement.content);
}

// A fast typist starts the moment the new window shows as active: the mail,
// Tab and the password all arrive where they were typed, none lost to the
// window on its way to the field.
TEST (MainWindowDesktopDisplay, KeysTypedAsTheWindowTakesTheFocusReachTheSignInForm)
{
    requireDesktop();
    XDesktop desktop;
    ASSERT_TRUE (desktop.isOpen());

    NewUsersWindow opened;
    const auto id = XDesktop::windowOf (opened.window);
    auto& login = opened.window.getMainComponent().getLoginPage();

    ASSERT_TRUE (shelltest::pumpUntil ([&] { return desktop.isInside (desktop.inputFocus(), id); }, 60000));
    desktop.type ("demo@velmora.local");
    desktop.pressKey (juce::KeyPress (juce::KeyPress::tabKey));
    desktop.type ("secret");

    EXPECT_TRUE (shelltest::pumpUntil ([&] { return login.passwordEditor.getText() == "secret"; }, 60000))
        << "the password field holds \"" << login.passwordEditor.getText() << "\"";
    EXPECT_EQ (login.emailEditor.getText(), "demo@velmora.local");
}
