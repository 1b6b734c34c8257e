/*
 * Drives the real main window from inside the test process: the constructor prepares the
 * catalogue, the store, the client and the options before it builds the window, and the destructor
 * takes the window down first. Gestures and keys are injected straight into the window's peer or
 * the target component, then the message loop runs briefly so that their effects arrive. Whatever
 * takes longer is awaited with shelltest::pumpUntil, which polls a condition while messages keep
 * flowing. Several waits compare against a count taken just before the action, so the count has to
 * come first. The remaining functions turn history, timeline, store and catalogue into plain lists
 * that a test can compare.
 */
#include "EndToEnd.h"

#include "support/BareXServer.h"
#include "support/MediaFixtures.h"
#include "support/MessageBoxes.h"
#include "support/MouseEvents.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace e2e
{
namespace
{
// Searches subfolders too and lists files alone, so an empty folder leaves no trace in the result.
std::vector<std::string> filesUnder (const juce::File& folder)
{
    std::vector<std::string> paths;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles))
        paths.push_back (entry.getFile().getRelativePathFrom (folder).toStdString());

    // The directory iterator promises no order; sorting lets two lists be compared with ==.
    std::sort (paths.begin(), paths.end());
    return paths;
}

// Trims both documents to one package. The catalogue must hold at least one, since the first is
// kept and its id read.
void keepFirstPackage (CatalogueService& catalogue)
{
    // Filled in by the first edit and copied by the lambda of the second, so the catalogue has to
    // be edited before the assets.
    int kept = -1;

    catalogue.editCatalogue ([&kept] (nlohmann::json& json)
                             {
        auto& packages = json["packages"];
        packages.erase (packages.begin() + 1, packages.end());
        kept = packages[0]["id"].get<int>();

        // Samples point at their package by id. With packages 7 and 9, kept is 7 and each sample
        // whose package is 9 goes, so no sample refers to a package that has been removed.
        auto& samples = json["samples"];
        samples.erase (std::remove_if (samples.begin(), samples.end(), [kept] (const nlohmann::json& s) { return s["package"] != kept; }),
                       samples.end()); });

    catalogue.editAssets ([kept] (nlohmann::json& json)
                          {
        // Matched by id and not by position, so the two documents need not list their packages in
        // the same order.
        auto& packages = json["packages"];
        packages.erase (std::remove_if (packages.begin(), packages.end(), [kept] (const nlohmann::json& p) { return p["id"] != kept; }),
                        packages.end()); });
}
} // namespace

juce::String userMail()
{
    return juce::String::fromUTF8 (LocalService::defaultUser().mail.c_str());
}

juce::String userPassword()
{
    return juce::String::fromUTF8 (LocalService::defaultUser().password.c_str());
}

// The order of the steps matters: the catalogue is cut down before the store is filled, a package
// is taken out after that, and all of it is done before the window exists and can start reading.
World::World (Setup setupToUse)
    : setup (setupToUse)
    , folder (testmedia::makeScratchFolder())
{
    if (setup.onePackage)
        keepFirstPackage (catalogue);

    if (setup.storeFilled)
        catalogue.fillStore();

    // The store keeps each package in a folder named after its number, so removing 3 deletes the
    // folder "3" and whatever lies below it.
    if (setup.missingPackage != 0)
        CatalogueService::store().getChildFile (juce::String (setup.missingPackage)).deleteRecursively();

    // Anything that reaches for the process's own client finds the test's
    // service too.
    ::setenv ("VELMORA_SERVICE_URL", catalogue.service.getBaseUrl().toRawUTF8(), 1);
    server = std::make_unique<Server> (catalogue.service.getBaseUrl(), setup.serviceTimeoutMs);

    MainComponent::Options options;
    // A plain pointer: World keeps ownership, and the server has to outlive the window.
    options.server = server.get();
    options.openAudioDevice = false;

    // Without this factory the program falls back to its own dialogs, and answerDialog has nothing
    // to answer.
    if (! setup.programDialogs)
        options.chooserFactory = choosers.factory();

    if (setup.withAudio)
    {
        jack = std::make_unique<JackDummyServer>();

        // When the JACK server does not come up, openAudioDevice stays false and the test goes on
        // without a device.
        if (jack->isRunning())
        {
            options.openAudioDevice = true;
            options.audioDeviceType = "JACK";
        }
    }

    // The log of the requests starts with the program's own.
    catalogue.service.reset();

    // The X server's own pointer waits in the screen's last corner, outside
    // the window: a box's window appearing under it would bring its position
    // in between the test's own mouse events (a hover lost, a click whose
    // release lands elsewhere).
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        juce::Desktop::setMousePosition (display->totalArea.getBottomRight() - juce::Point<int> (1, 1));

    window = std::make_unique<JUCEVideoPlayerApplication::MainWindow> (JUCEVideoPlayerApplication::windowTitle(), options);
    // Replaces the real quit with a counter, so that a confirmed quit does not end the test
    // process.
    main().quitApplication = [this]
    { ++applicationQuits; };

    // The downloader belongs to the main component's asset manager, so its bounds can be set only
    // now that the window exists.
    if (setup.downloadTimeoutMs > 0)
        main().getAssetManager().downloader->setTimeout (setup.downloadTimeoutMs);

    if (setup.largestFileBytes > 0)
        main().getAssetManager().downloader->setLimits (setup.largestFileBytes, AssetTransfer::freeSpaceMargin);

    // The gallery's size, set before the window takes the focus: a resize
    // later makes the X server hand the focus round again, which takes it
    // away from the field being typed into.
    main().setSize (pictureWidth, pictureHeight);
    window->toFront (true);

    // Keys reach the window only once the X server has given it the focus;
    // the sign-in page then puts the caret into its first field.
    EXPECT_TRUE (shelltest::pumpUntil ([this]
                                       { return main().getLoginPage().emailEditor.hasKeyboardFocus (false); },
                                       60000))
        << "the window never got the keyboard focus";
}

// The flag is cleared before the boxes are closed: closing one may still deliver an answer to the
// callback of requestQuit, which then returns without touching this object.
World::~World()
{
    *alive = false;
    messageboxes::closeAll();
    closeWindow();
}

// After this main() must not be called, since it dereferences the window. The short run of the
// loop delivers messages that were posted while the window went down.
void World::closeWindow()
{
    window.reset();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
}

// Looks at the page's direct parent and its own visible flag, so a page that was built but not
// added to the main component does not count.
bool World::isShowing (juce::Component& page)
{
    return page.getParentComponent() == &main() && page.isVisible();
}

bool World::press (const juce::KeyPress& key)
{
    // Once a message box has closed, a desktop's window manager hands the
    // focus back to the window, which gives it to the component that had it
    // before the box; a bare X server hands it nowhere, or to the window
    // itself, which keeps the keys from the content.
    if (auto* focused = juce::Component::getCurrentlyFocusedComponent(); focused == nullptr || focused == window.get())
        main().grabKeyboardFocus();

    return shelltest::pressKey (main(), key);
}

void World::click (juce::Component& component, juce::Point<float> position, juce::ModifierKeys modifiers)
{
    mouseDown (component, position, modifiers);
    mouseUp (component, position, modifiers);
}

void World::mouseDown (juce::Component& component, juce::Point<float> position, juce::ModifierKeys modifiers)
{
    sendMouse (component, position, modifiers.withFlags (juce::ModifierKeys::leftButtonModifier));
}

// Sends the same state as mouseDown. The framework takes it as a drag because the button is
// already down; without a mouseDown before it, it would count as a press.
void World::drag (juce::Component& component, juce::Point<float> position, juce::ModifierKeys modifiers)
{
    sendMouse (component, position, modifiers.withFlags (juce::ModifierKeys::leftButtonModifier));
}

void World::dragBy (juce::Component& component, juce::Point<float> from, juce::Point<float> offset)
{
    mouseDown (component, from);
    // One step for about 4 pixels: an offset of (24, 32) is 40 pixels long and gives 10 steps of
    // (2.4, 3.2). Very short offsets would round to 0, so at least one step is made, which also
    // keeps the division below valid.
    const auto steps = std::max (1, juce::roundToInt (offset.getDistanceFromOrigin() / 4.0f));

    // Counts from 1 up to and including steps, so the last move lands on from + offset, exactly
    // where the button is released.
    for (int i = 1; i <= steps; ++i)
        drag (component, from + offset * (static_cast<float> (i) / static_cast<float> (steps)));

    mouseUp (component, from + offset);
}

// Keeps the keyboard modifiers and drops the buttons. With no button down beforehand it is a plain
// move, which is how hoverUntil uses it.
void World::mouseUp (juce::Component& component, juce::Point<float> position, juce::ModifierKeys modifiers)
{
    sendMouse (component, position, modifiers.withoutMouseButtons());
}

bool World::hoverUntil (juce::Component& component, juce::Point<float> position, const std::function<bool()>& condition)
{
    return shelltest::pumpUntil ([&]
                                 {
                                     mouseUp (component, position);
                                     return condition();
                                 },
                                 60000);
}

// The assertion leaves only this function, after recording the failure; the calling gesture
// carries on with its next event.
void World::sendMouse (juce::Component& component, juce::Point<float> position, juce::ModifierKeys modifiers)
{
    auto* peer = component.getPeer();
    ASSERT_NE (peer, nullptr) << "the component is not on screen";

    // Events a little apart in time, so that two clicks are not one double click.
    mouseTime += 400;
    // The peer expects positions relative to itself, so the component's position goes through
    // screen coordinates.
    const auto inPeer = peer->globalToLocal (component.localPointToGlobal (position));
    sendToPeer (*peer, inPeer, modifiers, juce::Time::currentTimeMillis() + mouseTime);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
}

void World::typeInto (juce::TextEditor& field, const juce::String& text)
{
    // The keys go to the field itself, one by one, as its window hands them
    // on. Sent through the window they would depend on the X server's focus,
    // which a bare server hands round late and at odd moments (a resize, a
    // click that raises the window), so that keys would go astray.
    field.grabKeyboardFocus();
    // Select all, then delete: the field is emptied even when text is empty, so typing an empty
    // string clears it.
    field.keyPressed (juce::KeyPress ('a', juce::ModifierKeys::ctrlModifier, 0));
    field.keyPressed (juce::KeyPress (juce::KeyPress::deleteKey));

    for (const auto character : text)
        field.keyPressed (juce::KeyPress (static_cast<int> (character), {}, character));

    juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    // Catches characters that the field refused or changed, here and not in some later step that
    // depends on the text.
    EXPECT_EQ (field.getText(), text);
}

void World::pressReturnIn (juce::TextEditor& field)
{
    field.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
}

void World::submitSignIn (const juce::String& mail, const juce::String& password)
{
    auto& page = main().getLoginPage();
    typeInto (page.emailEditor, mail);
    typeInto (page.passwordEditor, password);
    // Counted before Return is pressed, so that waitForSignInResult can tell this attempt's
    // request from earlier ones.
    signInRequestsBefore = catalogue.service.getRequests ("api/login_check").size();
    pressReturnIn (page.passwordEditor);
}

// Waits for the request first: right after Return the page may not be signing in yet, and
// isSigningIn alone could look finished too early. After 2 earlier requests it waits for the
// third. Each of the two waits gets the full timeoutMs, so the call can take up to twice that.
bool World::waitForSignInResult (int timeoutMs)
{
    auto& page = main().getLoginPage();
    catalogue.service.waitForRequests ("api/login_check", signInRequestsBefore + 1, timeoutMs);
    return shelltest::pumpUntil ([&page]
                                 { return ! page.isSigningIn(); },
                                 timeoutMs);
}

bool World::waitForEditor (int timeoutMs)
{
    return shelltest::pumpUntil ([this]
                                 { return main().isEditorReady() && isShowing (main().getPlayerPage()); },
                                 timeoutMs);
}

// The sign-in page has to be showing before its fields are typed into, hence the wait in front.
bool World::signInToEditor()
{
    shelltest::pumpUntil ([this]
                          { return isShowing (main().getLoginPage()); },
                          60000);
    submitSignIn (userMail(), userPassword());
    return waitForEditor();
}

bool World::answersPromptly (int timeoutMs)
{
    // Shared with the posted call, which may run after the time-out, when this function has
    // already returned.
    auto answered = std::make_shared<std::atomic<bool>> (false);
    juce::MessageManager::callAsync ([answered]
                                     { *answered = true; });
    return shelltest::pumpUntil ([answered]
                                 { return answered->load(); },
                                 timeoutMs);
}

void World::requestQuit()
{
    // The answer may come long after this call, even once World is gone. The callback therefore
    // holds its own share of the alive flag and checks it before it touches a member.
    main().confirmQuit ([this, alive = alive] (bool answer)
                        {
        if (! *alive)
            return;

        ++quitAnswers;
        lastAnswer = answer; });
}

// quitAnswers is not reset, so the first answer satisfies this wait for the rest of World's life.
bool World::waitForQuitAnswer (int timeoutMs)
{
    return shelltest::pumpUntil ([this]
                                 { return hasQuitAnswer(); },
                                 timeoutMs);
}

//==============================================================================
juce::File World::makeClip (const juce::String& name, double seconds)
{
    const auto file = folder.getChildFile (name);
    testmedia::MediaSpec spec;
    spec.audioCodec = "aac";
    spec.seconds = seconds;
    EXPECT_TRUE (testmedia::makeMedia (file, spec));
    return file;
}

bool World::importClip (const juce::File& clip)
{
    auto& player = main().getPlayerPage().getVideoPlayer();
    // Before a video is loaded the placeholder offers the browse button; afterwards the media
    // selector does, so a second import works as well.
    auto& button = player.videoPlaceholder.isShowing() ? player.videoPlaceholder.browseButton
                                                       : player.mediaSelector.videoFileButton;
    // Taken before the click. If the history already holds 3 entries and ends in SelectVideo, the
    // wait below still needs a fourth, so an earlier import cannot pass for this one.
    const auto entries = main().getProjectDataController().getHistory().size();
    click (button, button.getLocalBounds().getCentre().toFloat());

    if (! waitForDialog (fileChooserKinds::videoFile))
        return false;

    answerDialog (fileChooserKinds::videoFile, clip);
    auto& controller = main().getProjectDataController();
    return shelltest::pumpUntil ([&]
                                 { return controller.getHistory().size() > entries && lastEntry() == HistoryActionType::SelectVideo
                                          && main().getPlayerPage().hasVideo(); },
                                 60000);
}

std::vector<juce::Component*> openMenus()
{
    std::vector<juce::Component*> found;
    auto& desktop = juce::Desktop::getInstance();

    // The framework names a menu's component "menu".
    const auto take = [&found] (juce::Component* c)
    {
        if (c->getName() == "menu" && c->isShowing())
            found.push_back (c);
    };

    // Both loops run backwards because the framework keeps the frontmost component last. A
    // window's direct children are taken before the window itself, as they lie on top of it;
    // deeper levels are not searched.
    for (int i = desktop.getNumComponents(); --i >= 0;)
    {
        auto* window = desktop.getComponent (i);

        for (int j = window->getNumChildComponents(); --j >= 0;)
            take (window->getChildComponent (j));

        take (window);
    }

    return found;
}

juce::Component* findOpenMenu()
{
    const auto menus = openMenus();
    return menus.empty() ? nullptr : menus.front();
}

// Looks the item up before opening anything, so an unknown menu or item leaves no menu open. Items
// inside submenus are not found. The final answersPromptly lets messages that were posted ahead of
// it run first, the chosen command among them.
bool World::chooseMenuItem (const juce::String& menuName, const juce::String& itemText)
{
    const auto index = main().getMenuBarNames().indexOf (menuName);

    if (index < 0)
        return false;

    // The place of the item among those the arrow keys stop at.
    auto steps = 0;
    auto found = false;

    const auto menuItems = main().getMenuForIndex (index, menuName);

    for (juce::PopupMenu::MenuItemIterator it (menuItems); it.next();)
    {
        const auto& item = it.getItem();

        // The arrow keys skip separators and disabled items. In a menu of New, a separator, a
        // disabled Undo and Open, reaching Open takes 2 steps. A wanted item that is disabled
        // counts as not found.
        if (item.isSeparator || ! item.isEnabled)
            continue;

        ++steps;

        if (item.text == itemText)
        {
            found = true;
            break;
        }
    }

    if (! found)
        return false;

    main().getMenuBarComponent()->showMenu (index);
    juce::Component* menu = nullptr;

    if (! shelltest::pumpUntil ([&menu]
                                { return (menu = findOpenMenu()) != nullptr; },
                                60000))
        return false;

    // The first Down highlights the first selectable item, so the number of presses equals the
    // item's place counted from 1. The keys go to the menu component itself and do not depend on
    // the X server's focus.
    for (int i = 0; i < steps; ++i)
        menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));

    menu->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));

    // The chosen command runs once the menu has gone.
    return shelltest::pumpUntil ([]
                                 { return findOpenMenu() == nullptr; },
                                 60000)
        && answersPromptly();
}

void World::answerDialog (const FileChooserKind& kind, const juce::File& file)
{
    auto* chooser = choosers.latest (kind.key);
    // A dialog that has already been closed fails here too, so one dialog cannot be answered
    // twice.
    ASSERT_TRUE (chooser != nullptr && chooser->isOpen()) << "no " << kind.key << " dialog is open";
    chooser->answer (file);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
}

bool World::waitForDialog (const FileChooserKind& kind, int timeoutMs)
{
    return shelltest::pumpUntil ([this, &kind]
                                 { return choosers.isOpen (kind.key); },
                                 timeoutMs);
}

std::vector<HistoryActionType> World::historyTypes()
{
    std::vector<HistoryActionType> types;

    for (const auto& entry : main().getProjectDataController().getHistory())
        types.push_back (entry.getType());

    return types;
}

// The check for an empty history comes first because back() needs at least one entry.
HistoryActionType World::lastEntry()
{
    const auto& history = main().getProjectDataController().getHistory();
    return history.empty() ? HistoryActionType::None : history.back().getType();
}

// The pointers still belong to the score view, so fetch them again after anything that may rebuild
// the boxes.
std::vector<SectionView*> World::sectionBoxes()
{
    std::vector<SectionView*> boxes;

    for (const auto& box : main().getPlayerPage().getVideoPlayer().transport.timelineSlider.scoreView.getSectionViews())
        boxes.push_back (box.get());

    // Sorted by position on screen, so the result does not depend on the order in which the view
    // keeps its boxes.
    std::sort (boxes.begin(), boxes.end(), [] (const SectionView* a, const SectionView* b)
               { return a->getX() < b->getX(); });
    return boxes;
}

// The type is written as the number of its enum value, so reordering that enum changes the strings
// tests compare with. The project's own order is kept, which makes a wrongly ordered section
// visible.
juce::StringArray World::sectionLayout()
{
    juce::StringArray layout;

    for (const auto& section : main().getProjectDataController().getProject().sections)
        layout.add (juce::String (static_cast<int> (section->type)) + "@" + juce::String (section->scoreTime.toBeats()));

    return layout;
}

std::vector<std::string> World::storedFiles() const
{
    return filesUnder (CatalogueService::store());
}

// Reads the served assets.json anew on each call, so earlier edits show. The result is sorted and
// relative like that of storedFiles, so the two can be compared directly.
std::vector<std::string> World::catalogueFiles() const
{
    const auto assets = nlohmann::json::parse (catalogue.folder.getChildFile ("assets.json").loadFileAsString().toStdString());
    std::vector<std::string> paths;

    // Any text field may hold an address, whatever its key; those without "files/" are passed
    // over. An address ending in "files/3/kick%20a.wav" becomes "3/kick a.wav", the name as it
    // stands on disk.
    for (const auto& list : assets)
        for (const auto& entry : list)
            for (const auto& [key, value] : entry.items())
                if (value.is_string())
                    if (const auto address = juce::String (value.get<std::string>()); address.contains ("files/"))
                        paths.push_back (juce::URL::removeEscapeChars (address.fromFirstOccurrenceOf ("files/", false, false)).toStdString());

    std::sort (paths.begin(), paths.end());
    // unique drops only neighbouring duplicates, so it relies on the sort above; a file named by
    // several entries is then listed once.
    paths.erase (std::unique (paths.begin(), paths.end()), paths.end());
    return paths;
}
} // namespace e2e
