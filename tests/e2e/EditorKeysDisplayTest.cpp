// The editor's keys from the keyboard, through the X server, with no click
// into the window first: after the sign-in, after each of the program's own
// file dialogs, pop-ups, message boxes and menus closes, and after the
// window comes back from another program, on a bare server and under a
// window manager. One program walks every road in turn; after each road a
// key opens the history box and Escape closes it again.

#include "EndToEnd.h"

#include "support/BareXServer.h"
#include "support/Gallery.h"
#include "support/MediaFixtures.h"
#include "support/TestDesktop.h"
#include "support/XDesktop.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <typeinfo>

namespace
{
using juce::KeyPress;
using juce::ModifierKeys;

constexpr int deadlineMs = 60000;

template <typename Type>
Type* findWindow()
{
    auto& desktop = juce::Desktop::getInstance();

    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* found = dynamic_cast<Type*> (desktop.getComponent (i)); found != nullptr && found->isShowing())
            return found;

    return nullptr;
}

juce::Component* findChildNamed (juce::Component& parent, const juce::String& name)
{
    for (auto* child : parent.getChildren())
    {
        if (child->getName() == name || child->getTitle() == name
            || (dynamic_cast<juce::Button*> (child) != nullptr && static_cast<juce::Button*> (child)->getButtonText() == name))
            return child;

        if (auto* found = findChildNamed (*child, name))
            return found;
    }

    return nullptr;
}

/** The share of the pixels that differ between two pictures of one size
    (1 for pictures of different sizes). */
double differingShare (const juce::Image& a, const juce::Image& b)
{
    if (! a.isValid() || a.getBounds() != b.getBounds())
        return 1.0;

    int differing = 0;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            differing += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;

    return static_cast<double> (differing) / (a.getWidth() * a.getHeight());
}

/** The program signed in through its window, the keyboard and mouse of the
    X server in the test's hands, and another program's window beside it. */
class Walk
{
public:
    Walk()
        : clip (makeClip()), world (makeSetup())
    {
        window = XDesktop::windowOf (*world.window);
    }

    /** Made before the window: the message loop then runs from the
        window's first moment on, as the program's does. */
    static juce::File makeClip()
    {
        const auto file = testmedia::makeScratchFolder().getChildFile ("walk.mp4");
        testmedia::MediaSpec spec;
        spec.audioCodec = "aac";
        spec.seconds = 4.0;
        EXPECT_TRUE (testmedia::makeMedia (file, spec));
        return file;
    }

    static e2e::Setup makeSetup()
    {
        e2e::Setup setup;
        setup.withAudio = false;
        setup.programDialogs = true;
        return setup;
    }

    MainComponent& main() { return world.main(); }
    PlayerPage& page() { return main().getPlayerPage(); }

    bool until (const std::function<bool()>& condition) { return shelltest::pumpUntil (condition, deadlineMs); }

    /** Whether the X server's keyboard focus is in the program's main
        window: its own, not the window manager's frame around it, which
        holds the focus a while as it brings a window back and takes the
        keys typed meanwhile. */
    bool windowHasTheFocus()
    {
        const auto focused = desktop.inputFocus();
        return focused > 1 && desktop.isInside (focused, window);
    }

    void press (const KeyPress& key)
    {
        desktop.pressKey (key);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }

    /** A click of the left button at a place of the component, on screen. */
    void click (juce::Component& component, juce::Point<int> position)
    {
        desktop.click (component.localPointToGlobal (position));
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }

    void clickCentreOf (juce::Component& component) { click (component, component.getLocalBounds().getCentre()); }

    /** A place on the page's empty left side, where nothing takes a click. */
    juce::Point<int> emptyPlaceOnPage()
    {
        return { 24, page().getHeight() - 24 };
    }

    //==============================================================================
    /** What the screen shows where the page is. */
    juce::Image pictureOfPage() { return desktop.capture (page().getScreenBounds()); }

    /** Once a window over the page has closed: the page shows again as it
        did before the window opened, in the area the window covered, with
        no mouse move or other event to make it repaint. */
    bool pageRepainted (const juce::Image& before, juce::Rectangle<int> coveredOnScreen, const char* what)
    {
        const auto pageArea = page().getScreenBounds();
        const auto covered = coveredOnScreen.getIntersection (pageArea);

        if (covered.isEmpty())
            return true;

        const auto inPicture = covered - pageArea.getPosition();
        const auto expected = before.getClippedImage (inPicture);
        juce::Image seen;

        if (until ([&] { seen = desktop.capture (covered); return differingShare (seen, expected) < 0.25; }))
            return true;

        ADD_FAILURE() << what << " left its picture on the page: " << juce::roundToInt (100.0 * differingShare (seen, expected))
                      << "% of " << covered.toString() << " differs";
        gallery::save (juce::String ("desktop-left-behind-") + what, seen);
        return false;
    }

    /** On the window manager's desktop, the whole screen into the gallery. */
    void galleryPicture (const juce::String& name)
    {
        if (! TestDesktop::current().windowManager)
            return;

        // A moment for the window that just opened to paint.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
        gallery::save ("desktop-" + name, desktop.capture (desktop.workArea()));
    }

    juce::Component* waitForBox()
    {
        juce::Component* box = nullptr;
        until ([&] { return (box = page().getOpenCallOut()) != nullptr && box->isShowing(); });
        return box;
    }

    /** The editor's keys work: H opens the history box and Escape closes it. */
    ::testing::AssertionResult keysReachTheEditor()
    {
        if (! until ([this] { return windowHasTheFocus(); }))
            return ::testing::AssertionFailure() << "the window never got the X server's focus back";

        // As a person's next key comes: once the window has handed the
        // focus on to its content.
        if (! until ([this] { return main().hasKeyboardFocus (true); }))
            return ::testing::AssertionFailure() << "the window kept the focus from its content";

        press (KeyPress ('h'));

        if (waitForBox() == nullptr)
            return ::testing::AssertionFailure() << "H did not open the history box";

        if (! historyPictured)
        {
            galleryPicture ("history");
            historyPictured = true;
        }

        press (KeyPress (KeyPress::escapeKey));

        if (! until ([this] { return page().getOpenCallOut() == nullptr && findWindow<juce::CallOutBox>() == nullptr; }))
            return ::testing::AssertionFailure() << "Escape did not close the history box";

        return ::testing::AssertionSuccess();
    }

    /** After a road that failed: the focus back as a click would bring it,
        so that the next road starts as it should. */
    void recover()
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (200);

        if (auto* box = findWindow<juce::AlertWindow>())
            box->exitModalState (0);

        if (auto* dialog = findWindow<juce::FileChooserDialogBox>())
            dialog->exitModalState (0);

        page().dismissPopUp();
        world.window->toFront (true);
        main().getPlayerPage().grabKeyboardFocus();
        until ([this] { return windowHasTheFocus() && findWindow<juce::CallOutBox>() == nullptr; });
    }

    //==============================================================================
    /** The sign-in form filled in and sent as World does it; what this
        road is about is the editor's keys once the onboarding is over. */
    bool signIn()
    {
        world.submitSignIn (e2e::userMail(), e2e::userPassword());
        return world.waitForEditor (deadlineMs);
    }

    /** The file dialog once it shows where it stays, as a person sees it
        before clicking into it: shown, framed by the window manager if one
        runs, and where the program believes it is (a window manager may
        place it after it was made, and a click at the old place misses). */
    juce::FileChooserDialogBox* waitForDialog()
    {
        const auto managed = TestDesktop::current().windowManager;
        juce::FileChooserDialogBox* dialog = nullptr;

        until ([&]
               {
                   if ((dialog = findWindow<juce::FileChooserDialogBox>()) == nullptr)
                       return false;

                   const auto shown = XDesktop::windowOf (*dialog);
                   return desktop.isViewable (shown) && (! managed || desktop.topLevelOf (shown) != shown)
                          && desktop.screenBounds (shown) == dialog->getScreenBounds();
               });

        // It opens centred over the program's window, each with the frame
        // the window manager drew around it, where it was put, even though
        // the window manager framed it meanwhile.
        if (dialog != nullptr)
        {
            const auto withFrame = [this] (const juce::Component& topLevel)
            {
                const auto id = XDesktop::windowOf (topLevel);
                return desktop.frameExtents (id).addedTo (desktop.screenBounds (id));
            };

            const auto offset = withFrame (*dialog).getCentre() - withFrame (*world.window).getCentre();
            EXPECT_LE (std::abs (offset.x) + std::abs (offset.y), 2)
                << "the dialog is at " << withFrame (*dialog).toString() << ", the program's window at "
                << withFrame (*world.window).toString() << ", both with their frames";
        }

        return dialog;
    }

    /** Waits until the dialog's window has the keyboard focus with the
        caret in its file name field, as a person sees it before typing,
        without a click. */
    bool caretInFileNameField (juce::FileChooserDialogBox& dialog)
    {
        juce::TextEditor* field = nullptr;

        for (auto* c : dialog.getChildren())
            if (auto* browser = dynamic_cast<juce::FileBrowserComponent*> (c->getChildComponent (0)); browser != nullptr && field == nullptr)
                for (auto* part : browser->getChildren())
                    if (auto* editor = dynamic_cast<juce::TextEditor*> (part))
                        field = editor;

        if (field == nullptr)
        {
            ADD_FAILURE() << "the dialog has no file name field";
            return false;
        }

        if (until ([&] { return field->hasKeyboardFocus (false) && desktop.isInside (desktop.inputFocus(), XDesktop::windowOf (dialog)); }))
            return true;

        auto* focused = juce::Component::getCurrentlyFocusedComponent();
        ADD_FAILURE() << "the file name field never got the keys; they go to "
                      << (focused == nullptr ? juce::String ("nothing") : focused->getName() + " (" + typeid (*focused).name() + ")");
        return false;
    }

    bool dialogGone()
    {
        return until ([] { return findWindow<juce::FileChooserDialogBox>() == nullptr; });
    }

    bool cancelVideoDialogWithItsButton()
    {
        const auto before = pictureOfPage();
        press (KeyPress ('i', ModifierKeys::ctrlModifier, 0));
        auto* dialog = waitForDialog();

        if (dialog == nullptr)
            return false;

        const auto covered = dialog->getScreenBounds();
        galleryPicture ("video-dialog");
        auto* cancel = findChildNamed (*dialog, "Cancel");

        if (cancel == nullptr)
            return false;

        clickCentreOf (*cancel);
        return dialogGone() && pageRepainted (before, covered, "the video dialog");
    }

    bool cancelOpenDialogWithEscape()
    {
        const auto before = pictureOfPage();
        press (KeyPress ('o', ModifierKeys::ctrlModifier, 0));
        auto* dialog = waitForDialog();

        if (dialog == nullptr)
            return false;

        // Escape with the caret in the file name field, where the keys go.
        const auto covered = dialog->getScreenBounds();

        if (! caretInFileNameField (*dialog))
            return false;

        press (KeyPress (KeyPress::escapeKey));
        return dialogGone() && pageRepainted (before, covered, "the open dialog");
    }

    bool chooseVideoInDialog()
    {
        const auto entries = main().getProjectDataController().getHistory().size();
        press (KeyPress ('i', ModifierKeys::ctrlModifier, 0));

        auto* dialog = waitForDialog();

        if (dialog == nullptr)
            return false;

        // The whole path in the file name field, typed without a click
        // first: one Return opens it.
        if (! caretInFileNameField (*dialog))
            return false;

        desktop.type (clip.getFullPathName());
        press (KeyPress (KeyPress::returnKey));

        return dialogGone() && until ([&] { return page().hasVideo() && world.lastEntry() == HistoryActionType::SelectVideo
                                                   && main().getProjectDataController().getHistory().size() > entries; });
    }

    bool saveProjectThroughDialog()
    {
        press (KeyPress ('s', ModifierKeys::ctrlModifier, 0));
        auto* dialog = waitForDialog();

        if (dialog == nullptr || ! caretInFileNameField (*dialog))
            return false;

        // The dialog proposes the video's name.
        press (KeyPress (KeyPress::returnKey));
        return dialogGone() && until ([this] { return ! main().getCurrentProjectUrl().isEmpty(); });
    }

    bool saveProjectAsATypedPath()
    {
        press (KeyPress ('s', ModifierKeys::ctrlModifier | ModifierKeys::shiftModifier, 0));
        auto* dialog = waitForDialog();

        if (dialog == nullptr || ! caretInFileNameField (*dialog))
            return false;

        // The proposed name gives way to a whole path, which one Return saves.
        const auto target = clip.getSiblingFile ("typed").getChildFile ("Typed.zelq");

        if (! target.getParentDirectory().createDirectory())
            return false;

        press (KeyPress ('a', ModifierKeys::ctrlModifier, 0));
        desktop.type (target.getFullPathName());
        press (KeyPress (KeyPress::returnKey));

        return dialogGone() && until ([&] { return main().getCurrentProjectUrl().getLocalFile() == target && target.existsAsFile(); });
    }

    bool exportAudioAndCloseTheMessage()
    {
        const auto before = pictureOfPage();
        press (KeyPress ('e', ModifierKeys::ctrlModifier, 0));
        juce::Component::SafePointer<juce::Component> box (waitForBox());

        if (box == nullptr)
        {
            ADD_FAILURE() << "Ctrl+E did not open the export box";
            return false;
        }

        galleryPicture ("export");

        if (box == nullptr)
        {
            ADD_FAILURE() << "the export box closed by itself";
            return false;
        }

        auto* audio = findChildNamed (*box, "Audio");

        if (audio == nullptr)
        {
            ADD_FAILURE() << "the export box has no Audio button";
            return false;
        }

        clickCentreOf (*audio);
        auto* dialog = waitForDialog();

        if (dialog == nullptr)
        {
            ADD_FAILURE() << "a click on Audio opened no file dialog";
            return false;
        }

        if (! caretInFileNameField (*dialog))
            return false;

        press (KeyPress (KeyPress::returnKey));

        juce::AlertWindow* message = nullptr;

        if (! dialogGone())
        {
            ADD_FAILURE() << "Return did not close the file dialog";
            return false;
        }

        if (! until ([&] { return (message = findWindow<juce::AlertWindow>()) != nullptr; }))
        {
            ADD_FAILURE() << "the export's message never showed";
            return false;
        }

        const auto covered = message->getScreenBounds();
        galleryPicture ("export-done");
        press (KeyPress (KeyPress::returnKey));
        return until ([] { return findWindow<juce::AlertWindow>() == nullptr; })
            && pageRepainted (before, covered, "the message box");
    }

    bool closePopUpWithReturn()
    {
        press (KeyPress ('S', ModifierKeys::shiftModifier, 0));

        if (waitForBox() == nullptr)
            return false;

        galleryPicture ("snapshot");
        desktop.type ("One");
        press (KeyPress (KeyPress::returnKey));
        return until ([this] { return page().getOpenCallOut() == nullptr; });
    }

    bool closePopUpWithAClickOutside()
    {
        press (KeyPress ('v'));

        if (waitForBox() == nullptr)
            return false;

        galleryPicture ("volume");
        click (page(), emptyPlaceOnPage());
        return until ([this] { return page().getOpenCallOut() == nullptr; });
    }

    bool closePopUpWithItsButton()
    {
        press (KeyPress (KeyPress::deleteKey));
        auto* box = waitForBox();

        if (box == nullptr)
            return false;

        galleryPicture ("removal");
        auto* cancel = findChildNamed (*box, "Cancel");

        if (cancel == nullptr)
            return false;

        clickCentreOf (*cancel);
        return until ([this] { return page().getOpenCallOut() == nullptr; });
    }

    /** One click on the menu's title opens it (a failure when not). */
    juce::Component* openMenu (const juce::String& name)
    {
        pageBeforeMenu = pictureOfPage();
        // The bar's children are its titles, in the menus' order.
        auto* bar = main().getMenuBarComponent();
        auto* title = bar->getChildComponent (main().getMenuBarNames().indexOf (name));

        if (title == nullptr)
        {
            ADD_FAILURE() << "no title \"" << name << "\" on the bar";
            return nullptr;
        }

        clickCentreOf (*title);
        juce::Component* menu = nullptr;

        if (! until ([&] { return (menu = e2e::findOpenMenu()) != nullptr; }))
        {
            ADD_FAILURE() << "one click on \"" << name << "\" did not open its menu";
            return nullptr;
        }

        menuArea = menu->getScreenBounds();
        return menu;
    }

    bool menuClosed (const juce::String& name)
    {
        return until ([] { return e2e::findOpenMenu() == nullptr; })
            && pageRepainted (pageBeforeMenu, menuArea, ("the " + name + " menu").toRawUTF8());
    }

    bool chooseMenuItemWithKeys()
    {
        // Transport: "Play / Pause", "Stop".
        if (openMenu ("Transport") == nullptr)
            return false;

        press (KeyPress (KeyPress::downKey));
        press (KeyPress (KeyPress::downKey));
        press (KeyPress (KeyPress::returnKey));
        return menuClosed ("Transport");
    }

    bool dismissMenuWithEscape()
    {
        if (openMenu ("File") == nullptr)
            return false;

        press (KeyPress (KeyPress::escapeKey));
        return menuClosed ("File");
    }

    bool dismissMenuWithAClickOutside()
    {
        if (openMenu ("Edit") == nullptr)
            return false;

        click (page(), emptyPlaceOnPage());
        return menuClosed ("Edit");
    }

    /** Each menu in turn, opened by one click on its title and closed. */
    bool openEveryMenu()
    {
        for (const auto& name : main().getMenuBarNames())
        {
            if (openMenu (name) == nullptr)
                return false;

            galleryPicture ("menu-" + name.toLowerCase());
            press (KeyPress (KeyPress::escapeKey));

            if (! menuClosed (name))
                return false;
        }

        return true;
    }

    bool closeSectionSettingsWithEscape()
    {
        const auto boxes = world.sectionBoxes();

        if (boxes.empty())
            return false;

        clickCentreOf (*boxes.front());

        if (waitForBox() == nullptr)
            return false;

        galleryPicture ("section-settings");
        press (KeyPress (KeyPress::escapeKey));
        return until ([this] { return page().getOpenCallOut() == nullptr; });
    }

    /** Another program's window takes the focus, as a click into it or
        Alt+Tab gives it. */
    bool focusAnotherProgram()
    {
        if (other == 0)
            other = desktop.addWindow ({ 600, 500, 300, 200 }, "Another program");

        // As a person sees it on the screen before turning to it: a window
        // manager that is asked to activate a window it does not manage yet
        // does nothing.
        const auto managed = TestDesktop::current().windowManager;
        until ([this, managed] { return desktop.isViewable (other) && (! managed || desktop.frameExtents (other).getTop() > 0); });

        if (managed)
            desktop.activate (other);
        else
            desktop.focus (other);

        if (until ([this] { return desktop.inputFocus() == other; }))
            return true;

        ADD_FAILURE() << "the other program's window never got the focus: the server's focus is on " << desktop.inputFocus()
                      << ", the active window is " << desktop.activeWindow() << ", the other window is " << other
                      << (desktop.isViewable (other) ? " (shown)" : " (not shown)") << ", the program's window is " << window;
        return false;
    }

    bool backByTitleBarClick()
    {
        if (! focusAnotherProgram())
            return false;

        const auto content = desktop.screenBounds (window);
        const auto frame = desktop.frameExtents (window);
        desktop.click ({ content.getX() + 200, content.getY() - frame.getTop() / 2 });
        return true;
    }

    bool backByActivation()
    {
        if (! focusAnotherProgram())
            return false;

        desktop.activate (window);
        return true;
    }

    /** Minimised, then brought back from the task bar. */
    bool backFromBeingMinimised()
    {
        desktop.iconify (window);

        if (! until ([this] { return desktop.isIconic (window) && ! desktop.isViewable (window); }))
            return false;

        desktop.activate (window);
        return true;
    }

    bool backByClickOnEmptyPage()
    {
        if (! focusAnotherProgram())
            return false;

        click (page(), emptyPlaceOnPage());
        return true;
    }

    //==============================================================================
    XDesktop desktop;
    juce::File clip;
    e2e::World world;
    XDesktop::WindowId window = 0, other = 0;
    juce::Image pageBeforeMenu;
    juce::Rectangle<int> menuArea;
    bool historyPictured = false;
};

struct Road
{
    const char* name;
    bool (Walk::*take)();
    bool needsWindowManager;
    bool needsBareServer;
};

// In order: the first road signs in, the second loads a video that the
// later ones work on.
const Road roads[] = {
    { "signed in and onboarded", &Walk::signIn, false, false },
    { "the video dialog cancelled with its button", &Walk::cancelVideoDialogWithItsButton, false, false },
    { "the open dialog cancelled with Escape", &Walk::cancelOpenDialogWithEscape, false, false },
    { "a video chosen in its dialog", &Walk::chooseVideoInDialog, false, false },
    { "the project saved through its dialog", &Walk::saveProjectThroughDialog, false, false },
    { "the project saved as a path typed whole", &Walk::saveProjectAsATypedPath, false, false },
    { "the music exported and its message closed", &Walk::exportAudioAndCloseTheMessage, false, false },
    { "a pop-up closed with Return", &Walk::closePopUpWithReturn, false, false },
    { "a pop-up closed with a click outside", &Walk::closePopUpWithAClickOutside, false, false },
    { "a pop-up closed with its own button", &Walk::closePopUpWithItsButton, false, false },
    { "a pop-up closed with Escape", &Walk::closeSectionSettingsWithEscape, false, false },
    { "every menu opened and closed", &Walk::openEveryMenu, false, false },
    { "a menu item chosen", &Walk::chooseMenuItemWithKeys, false, false },
    { "a menu dismissed with Escape", &Walk::dismissMenuWithEscape, false, false },
    { "a menu dismissed with a click outside", &Walk::dismissMenuWithAClickOutside, false, false },
    { "back from another program by a click on the title bar", &Walk::backByTitleBarClick, true, false },
    { "back from another program as Alt+Tab asks", &Walk::backByActivation, true, false },
    { "back from being minimised", &Walk::backFromBeingMinimised, true, false },
    { "back from another program by a click on the page", &Walk::backByClickOnEmptyPage, false, true },
};

void walkEveryRoad()
{
    ASSERT_TRUE (TestDesktop::currentProblem().empty()) << TestDesktop::currentProblem();

    Walk walk;
    ASSERT_TRUE (walk.desktop.isOpen());
    const auto managed = TestDesktop::current().windowManager;

    for (const auto& road : roads)
    {
        if ((road.needsWindowManager && ! managed) || (road.needsBareServer && managed))
            continue;

        SCOPED_TRACE (road.name);

        if (! (walk.*road.take)())
        {
            ADD_FAILURE() << "the road itself failed";
            walk.recover();
            continue;
        }

        const auto keys = walk.keysReachTheEditor();
        EXPECT_TRUE (keys);

        if (! keys)
            walk.recover();
    }
}
} // namespace

TEST (EditorKeysDisplay, WorkWithoutAClickAfterEveryDialogPopUpAndMenu)
{
    if (! prepareBareXServer())
        GTEST_SKIP() << "needs an X display";

    walkEveryRoad();
}

TEST (EditorKeysDesktopDisplay, WorkWithoutAClickAfterEveryDialogPopUpMenuAndActivation)
{
    if (! prepareBareXServer())
        GTEST_SKIP() << "needs an X display";

    walkEveryRoad();
}
