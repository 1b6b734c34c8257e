#pragma once

#include "app/shell/JUCEVideoPlayerApplication.h"
#include "app/shell/MainComponent.h"
#include "support/AssetTestSupport.h"
#include "support/JackDummyServer.h"
#include "support/ScriptedFileChooser.h"
#include "support/ShellTestSupport.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

/**
    The whole program as a user meets it: the real main window and main
    component, signed in against the local service that serves the test's
    own copy of the generated catalogue, playing through a JACK server with
    the dummy back end, with web pages going to a recording browser stand-in.

    The test acts through the window as a user would (keys, clicks, the
    buttons of the message boxes) and looks at what the user would see, the
    files on disk and the requests the service received.

    Message thread (the test's thread).
*/
namespace e2e
{
/** How a run starts. */
struct Setup
{
    /** The asset store already holds every file of the catalogue, so the
        onboarding goes straight to the editor. */
    bool storeFilled = true;

    /** The served catalogue is cut down to its first package (and no effect
        pack), for the download faults. */
    bool onePackage = false;

    /** The service client's time-out, in milliseconds (curl counts whole
        seconds). */
    int serviceTimeoutMs = 3000;

    /** With storeFilled, the files of this package are taken out of the
        store again, so that the onboarding downloads that one package (and
        the others stay usable whatever happens to it); 0 for none. */
    int missingPackage = 0;

    /** How long an asset file may go without receiving anything, in
        milliseconds; 0 keeps the program's own time-out. */
    int downloadTimeoutMs = 0;

    /** The largest asset file the downloads keep, in bytes; 0 keeps the
        program's own bound. */
    juce::int64 largestFileBytes = 0;

    /** Plays through the JACK dummy back end; without it no device opens. */
    bool withAudio = true;

    /** The program's own file dialogs, in windows of their own that the
        test answers through the X server, instead of dialogs that the test
        answers in place (answerDialog). */
    bool programDialogs = false;
};

class World final
{
public:
    explicit World (Setup setup = {});

    /** Closes what is left open and ends the window, as the application's
        shutdown does. */
    ~World();

    /** The size of the window's content, that of the gallery's pictures. */
    static constexpr int pictureWidth = 1280, pictureHeight = 800;

    //==============================================================================
    MainComponent& main() { return window->getMainComponent(); }

    /** True when the page is the one the main component shows. */
    bool isShowing (juce::Component& page);

    /** Types text into the field as a user would: into the field, select
        what is there and type over it, key by key. */
    void typeInto (juce::TextEditor& field, const juce::String& text);

    /** Mouse gestures through the window, at a position of component (which
        must be on screen), as the system delivers them. */
    void click (juce::Component& component, juce::Point<float> position, juce::ModifierKeys modifiers = {});
    void mouseDown (juce::Component& component, juce::Point<float> position, juce::ModifierKeys modifiers = {});
    void drag (juce::Component& component, juce::Point<float> position, juce::ModifierKeys modifiers = {});
    void mouseUp (juce::Component& component, juce::Point<float> position, juce::ModifierKeys modifiers = {});

    /** Puts the pointer over a position of component, without buttons,
        until condition holds. A window that appears or goes under the X
        server's own pointer may send that pointer's position after ours, so
        the move is sent again until the condition holds. */
    bool hoverUntil (juce::Component& component, juce::Point<float> position, const std::function<bool()>& condition);

    /** A press at from, a move by offset in small steps as a hand makes
        it, and the release there. */
    void dragBy (juce::Component& component, juce::Point<float> from, juce::Point<float> offset);

    /** Sends one key press to the window. */
    bool press (const juce::KeyPress& key);

    /** Return in a text field. */
    void pressReturnIn (juce::TextEditor& field);

    /** Fills the sign-in form and presses Return. */
    void submitSignIn (const juce::String& mail, const juce::String& password);

    /** Pumps until the sign-in attempt has ended. */
    bool waitForSignInResult (int timeoutMs = 60000);

    /** Pumps until the editor page is shown. */
    bool waitForEditor (int timeoutMs = 60000);

    /** Signs in with the default user and waits for the editor page. */
    bool signInToEditor();

    /** True when the message loop runs a posted call within timeoutMs: the
        window is not frozen. */
    static bool answersPromptly (int timeoutMs = 10000);

    /** The quit check as the window's close button runs it; the answer, or
        nothing when no answer came within timeoutMs (for example while a
        message box is open: the test answers it, then asks again with
        waitForQuitAnswer). */
    void requestQuit();
    bool hasQuitAnswer() const { return quitAnswers > 0; }
    bool lastQuitAnswer() const { return lastAnswer; }
    bool waitForQuitAnswer (int timeoutMs = 60000);

    /** Ends the window (and the main component) now, as the application's
        shutdown does after the quit message. */
    void closeWindow();

    //==============================================================================
    // The editor

    /** A clip of a test pattern with a sine tone as its sound (AAC), made
        in the test's own folder. */
    juce::File makeClip (const juce::String& name, double seconds = 8.0);

    /** Imports the clip as a user does: the editor's browse button, the
        video dialog answered with the file; waits until the song is made
        for it. */
    bool importClip (const juce::File& clip);

    /** Runs a menu item as a user does with the keyboard: the menu opened
        from the bar, the item reached with the arrow keys and Return. False
        when the menu or the item is not there. */
    bool chooseMenuItem (const juce::String& menuName, const juce::String& itemText);

    /** Answers the newest file dialog of that kind (a failure when none is
        open); an empty file cancels it. */
    void answerDialog (const FileChooserKind& kind, const juce::File& file);

    /** Pumps until a dialog of that kind is open. */
    bool waitForDialog (const FileChooserKind& kind, int timeoutMs = 60000);

    /** The history's entry types, oldest first. */
    std::vector<HistoryActionType> historyTypes();

    /** The type of the newest history entry (None without any). */
    HistoryActionType lastEntry();

    /** The section boxes of the timeline, left to right. */
    std::vector<SectionView*> sectionBoxes();

    /** The sections of the project as "type@beats", in order. */
    juce::StringArray sectionLayout();

    /** The paths of the files the asset store holds, relative to it. */
    std::vector<std::string> storedFiles() const;

    /** The paths of the files the served catalogue names, relative to the
        service's files/ (which the store mirrors). */
    std::vector<std::string> catalogueFiles() const;

    //==============================================================================
    Setup setup;
    CatalogueService catalogue;
    std::unique_ptr<Server> server;
    std::unique_ptr<JackDummyServer> jack;
    shelltest::BrowserStub browser;
    ScriptedChoosers choosers;
    juce::File folder;
    std::unique_ptr<JUCEVideoPlayerApplication::MainWindow> window;

    /** How often the program asked to end (the "Quit" command after a yes
        of the quit check). */
    int applicationQuits = 0;

private:
    void sendMouse (juce::Component& component, juce::Point<float> position, juce::ModifierKeys modifiers);

    juce::int64 mouseTime = 0;
    size_t signInRequestsBefore = 0;
    int quitAnswers = 0;
    bool lastAnswer = false;
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);
};

/** The default user of the local service. */
juce::String userMail();
juce::String userPassword();

/** The program's open menus, newest first: in windows of their own, or
    inside a window (as the menu bar's open). */
std::vector<juce::Component*> openMenus();

/** The newest open menu; null when none is open. */
juce::Component* findOpenMenu();
} // namespace e2e
