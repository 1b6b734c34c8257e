// The program's message boxes on a small screen (1280 x 800) under a window
// manager: each stands inside the work area, its frame and all, over the
// middle of the main window, whoever opened it: the sign-in page's link, the
// Help menu (with the window as large as the gallery's pictures, taller than
// the screen, and with the window fitting the work area), and the export
// pop-up. Where they stand is read from the X server, as a person sees it.

#include "EndToEnd.h"

#include "app/commands/MenuCommands.h"
#include "app/commands/WebPages.h"
#include "platform/desktop/WindowPlacement.h"
#include "support/Gallery.h"
#include "support/MessageBoxes.h"
#include "support/TestDesktop.h"
#include "support/XDesktop.h"
#include "ui/popups/ExportPopUp.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace
{
constexpr int boxDeadlineMs = 60000;

template <typename Type>
Type* findPopUpInside (juce::Component* parent)
{
    if (parent == nullptr)
        return nullptr;

    if (auto* found = dynamic_cast<Type*> (parent))
        return found;

    for (auto* child : parent->getChildren())
        if (auto* found = findPopUpInside<Type> (child))
            return found;

    return nullptr;
}

class Boxes
{
public:
    Boxes()
    {
        e2e::Setup setup;
        setup.withAudio = false;
        world = std::make_unique<e2e::World> (setup);
        window = XDesktop::windowOf (*world->window);
    }

    MainComponent& main() { return world->main(); }

    bool until (const std::function<bool()>& condition) { return shelltest::pumpUntil (condition, boxDeadlineMs); }

    /** A window's area on the screen with the frame the window manager
        drew around it. */
    juce::Rectangle<int> outerBounds (XDesktop::WindowId id)
    {
        return desktop.frameExtents (id).addedTo (desktop.screenBounds (id));
    }

    /** The box with that title once it stands where it stays: shown, framed
        by the window manager, and where the program believes it is. */
    juce::AlertWindow* waitForBox (const juce::String& title)
    {
        auto* box = messageboxes::waitFor (title, boxDeadlineMs);

        if (box == nullptr)
            return nullptr;

        const auto id = XDesktop::windowOf (*box);
        until ([&]
               { return desktop.isViewable (id) && desktop.topLevelOf (id) != id && desktop.screenBounds (id) == box->getScreenBounds(); });
        return box;
    }

    /** Inside the work area, its frame and all, and over the middle of the
        main window with its frame. */
    void expectPlaced (juce::AlertWindow& box, const char* picture)
    {
        const auto boxArea = outerBounds (XDesktop::windowOf (box));
        const auto mainArea = outerBounds (window);
        const auto workArea = desktop.workArea();

        EXPECT_TRUE (workArea.contains (boxArea)) << "the box with its frame at " << boxArea.toString()
                                                  << ", the work area " << workArea.toString();
        EXPECT_LE (boxArea.getCentre().getDistanceFrom (mainArea.getCentre()), 2)
            << "the box's middle at " << boxArea.getCentre().toString() << ", the main window's at " << mainArea.getCentre().toString();

        gallery::save (picture, desktop.capture (workArea));
    }

    void closeBox (juce::AlertWindow& box)
    {
        messageboxes::press (box, "OK");
        until ([]
               { return messageboxes::openBoxes().empty(); });
    }

    /** A Help page's box, opened from the Help menu. */
    juce::AlertWindow* openHelpPage (MenuCommandId command)
    {
        if (! world->chooseMenuItem ("Help", findMenuCommand (static_cast<int> (command))->name))
            return nullptr;

        return waitForBox (webPages::noBrowserTitle);
    }

    std::unique_ptr<e2e::World> world;
    XDesktop desktop;
    XDesktop::WindowId window = 0;
};
} // namespace

TEST (BoxPlacementDesktopDisplay, EveryBoxStandsInsideTheWorkAreaOverTheMainWindow)
{
    ASSERT_TRUE (TestDesktop::currentProblem().empty()) << TestDesktop::currentProblem();
    Boxes boxes;
    ASSERT_TRUE (shelltest::NoBrowser::isPossible());

    // The pages' boxes say that no browser could be started; the tools the
    // test itself runs (ffmpeg) are back on the path after them.
    auto noBrowser = std::make_optional<shelltest::NoBrowser>();

    {
        SCOPED_TRACE ("the sign-in page's link");
        auto& link = boxes.main().getLoginPage().forgotPasswordLink;
        ASSERT_TRUE (boxes.until ([&]
                                  { return link.isShowing(); }));
        boxes.desktop.click (link.localPointToGlobal (link.getLocalBounds().getCentre()));
        auto* box = boxes.waitForBox (webPages::noBrowserTitle);
        ASSERT_NE (box, nullptr);
        boxes.expectPlaced (*box, "box-placement-sign-in-link");
        boxes.closeBox (*box);
    }

    ASSERT_TRUE (boxes.world->signInToEditor());

    {
        SCOPED_TRACE ("the Help menu, the window taller than the screen");
        auto* box = boxes.openHelpPage (MenuCommandId::shortcuts);
        ASSERT_NE (box, nullptr);
        boxes.expectPlaced (*box, "box-placement-help-menu-tall-window");
        boxes.closeBox (*box);
    }

    {
        SCOPED_TRACE ("the Help menu, the window fitting the work area");
        const auto workArea = boxes.desktop.workArea();
        const auto frame = boxes.desktop.frameExtents (boxes.window);
        auto& window = *boxes.world->window;
        window.setBounds (platform::placeInArea (workArea, frame, { 800, 600 }));
        ASSERT_TRUE (boxes.until ([&]
                                  { return boxes.outerBounds (boxes.window) == workArea; }))
            << boxes.outerBounds (boxes.window).toString();

        auto* box = boxes.openHelpPage (MenuCommandId::tutorialAndFaq);
        ASSERT_NE (box, nullptr);
        boxes.expectPlaced (*box, "box-placement-help-menu-fitting-window");
        boxes.closeBox (*box);
    }

    noBrowser.reset();

    {
        SCOPED_TRACE ("the export pop-up");
        ASSERT_TRUE (boxes.world->importClip (boxes.world->makeClip ("beach.mp4", 2.0)));
        boxes.main().getCommandManager().invokeDirectly (static_cast<int> (MenuCommandId::showExportPopUp), false);
        ExportPopUp* popUp = nullptr;
        ASSERT_TRUE (boxes.until ([&]
                                  { popUp = findPopUpInside<ExportPopUp> (boxes.main().getPlayerPage().getOpenCallOut());
                                    return popUp != nullptr && popUp->isShowing(); }));
        boxes.world->click (popUp->audioButton, popUp->audioButton.getLocalBounds().getCentre().toFloat());
        ASSERT_TRUE (boxes.world->waitForDialog (fileChooserKinds::exportAudio));
        boxes.world->answerDialog (fileChooserKinds::exportAudio, boxes.world->folder.getChildFile ("beach.wav"));

        auto* box = boxes.waitForBox ({});
        ASSERT_NE (box, nullptr);
        EXPECT_EQ (messageboxes::message (*box), "Your audio file has been successfully exported.");
        boxes.expectPlaced (*box, "box-placement-export-pop-up");
        boxes.closeBox (*box);
    }
}
