// A new user's first start under a window manager, the program started as
// a user starts it, with no saved state: once its sign-in page shows, its
// window settles where, title bar and borders included, it fills the work
// area of the screen and no more, on the small screens of laptops.

#include "platform/files/UserFolders.h"
#include "services/web/Server.h"

#include "support/BareXServer.h"
#include "support/LocalService.h"
#include "support/ProgramProcess.h"
#include "support/ShellTestSupport.h"
#include "support/SignInPagePixels.h"
#include "support/TestDesktop.h"
#include "support/XDesktop.h"

#include <gtest/gtest.h>

namespace
{
void expectFirstStartFillsTheScreen (juce::Rectangle<int> screen)
{
    ASSERT_TRUE (prepareBareXServer());
    ASSERT_TRUE (TestDesktop::currentProblem().empty()) << TestDesktop::currentProblem();

    XDesktop desktop;
    ASSERT_TRUE (shelltest::pumpUntil ([&] { return desktop.workArea() == screen; }, 60000)) << desktop.workArea().toString();

    LocalService service;
    Server server (service.getBaseUrl(), 2000);
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    ASSERT_FALSE (platform::configFolder().getChildFile ("Velmora.settings").exists()) << "a first start";

    ProgramProcess program ({}, home, { { "VELMORA_SERVICE_URL", service.getBaseUrl().toStdString() } });
    ASSERT_TRUE (program.wasStarted());

    // The page drawn here at the size of the window's content, once it is
    // framed: the program has drawn its window once the screen shows it.
    XDesktop::WindowId window = 0;
    juce::Rectangle<int> content;
    std::unique_ptr<SignInPagePixels> page;
    const auto shown = shelltest::pumpUntil ([&]
                                             {
                                                 window = desktop.viewableWindowOf (program.getProcessId());
                                                 content = desktop.screenBounds (window);

                                                 if (window == 0 || desktop.frameExtents (window).getTop() == 0)
                                                     return false;

                                                 if (page == nullptr || page->getSize() != content.getBottomRight() - content.getPosition())
                                                     page = std::make_unique<SignInPagePixels> (server, content.getBottomRight() - content.getPosition());

                                                 const auto screenNow = desktop.capture (content);
                                                 return page->countShown ([&] (juce::Point<int> p) { return screenNow.getPixelAt (p.x, p.y); })
                                                     == (int) page->getProbes().size();
                                             },
                                             60000);
    ASSERT_TRUE (shown) << "the sign-in page never showed in a framed window; the window's content at " << content.toString()
                        << "\n" << program.getOutput();

    // The window fills the screen, and still does once the window manager
    // has done whatever the program asked of it until then: its place is
    // settled.
    const auto outerNow = [&]
    {
        content = desktop.screenBounds (window);
        return desktop.frameExtents (window).addedTo (content);
    };

    EXPECT_TRUE (shelltest::pumpUntil ([&] { return outerNow() == screen; }, 60000)) << "the window's content at " << content.toString();
    desktop.waitForWindowManager();
    EXPECT_EQ (outerNow(), screen) << "the window's content at " << content.toString() << program.getOutput();
    EXPECT_LT (content.getHeight(), screen.getHeight()) << "the title bar takes its share";

    program.end();
}
} // namespace

TEST (FirstStartDesktopDisplay, TheWindowFillsTheWorkAreaOf1280By800WithItsFrame)
{
    expectFirstStartFillsTheScreen ({ 0, 0, 1280, 800 });
}

TEST (FirstStartLaptopDesktopDisplay, TheWindowFillsTheWorkAreaOf1366By768WithItsFrame)
{
    expectFirstStartFillsTheScreen ({ 0, 0, 1366, 768 });
}
