#pragma once

#include "app/pages/Page.h"
#include "services/web/LoginServer.h"
#include "ui/look/LoginTextEditorLookAndFeel.h"
#include "ui/widgets/LoadingLabel.h"

#include <atomic>
#include <memory>
#include <thread>

class AppSettings;
class Server;
struct UserAccount;

/** Told of a successful sign-in. Message thread, once per successful
    attempt. */
class LoginPageDelegate
{
public:
    virtual ~LoginPageDelegate() = default;

    virtual void loggedIn() = 0;
};

/** The rounded panel behind the sign-in form. No behaviour but its paint. */
class LoginCard final : public juce::Component
{
public:
    LoginCard() = default;

    void paint (juce::Graphics&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LoginCard)
};

/** True when latest names a later version than current: both are split at
    "." and compared number by number (a missing or non-numeric part counts
    as 0), so "1.2.24.1" is newer than "1.2.24" and "1.2" is not. */
bool isNewerVersion (const juce::String& current, const juce::String& latest);

/** Offers the update in a modal box titled "Update Available" with the
    buttons "Download" (Return) and "Later" (Escape); returns 1 for
    "Download", 0 otherwise. Message thread; runs a nested modal loop. */
int runUpdateDialog (const juce::String& latestVersion);

/** runUpdateDialog; on "Download" opens the download page in the browser
    and ends the application's message loop. When no browser can be
    started, a box says so with the page's address and the program goes on.
    Message thread. */
void showUpdateDialog (const juce::String& latestVersion);

/**
    The first page: a card with the e-mail and password fields, the "Login"
    button, a "Forgotten password?" link and an error line, and an animated
    status line below it.

    The fields start with the stored mail and password, but the page never
    signs in by itself: an attempt starts from the button or from Return.
    The attempt runs on a worker thread through the LoginServer; its result
    comes back to the message thread, where a success goes to the delegate
    and a failure is shown on the page. Only one attempt runs at a time:
    Return and the button do nothing while one runs.

    At start-up the page asks the service for the latest version and offers
    an update when the service knows a newer one.

    When the page is shown in a window the caret goes to the e-mail field, or
    to the password field when a mail is remembered; whenever the window
    itself takes the keyboard focus later, the focus goes back to the form's
    control that had it. Tab moves from the mail to the password to the
    button.

    Threads: everything runs on the message thread except the sign-in worker
    (LoginServer::login, with copies of the mail and password, and a callback
    that only posts its result back through a SafePointer) and the version
    answer (the service's request thread, which only posts). The destructor
    waits for a running worker, so the worker never outlives the LoginServer,
    the settings or the account; the service client's time-out bounds that
    wait.
*/
class LoginPage final
    : public Page
    , public juce::TextEditor::Listener
    , public juce::KeyListener
    , private juce::FocusChangeListener
{
public:
    /** None of the pointers is owned; all must outlive the page. server is
        the service client the sign-in and version check use. */
    LoginPage (AssetManager* assetManagerToUse,
               AudioKernel* audioKernelToUse,
               UserAccount* userAccountToUse,
               AppSettings* settingsToUse,
               Server* serverToUse);

    /** Waits for a sign-in in progress to end (see the class comment). */
    ~LoginPage() override;

    //==============================================================================
    /** Starts a sign-in with the fields' texts; nothing while one runs or
        without a delegate. */
    void login();

    /** Shows a failure: 0 clears the error line; 1 (the service failed) and
        2 (the catalogue check failed) show "Login failed" and a box titled
        "Authentication failed!" or "Login takes longer than usual."; 3 shows
        "Login failed" alone; other values change nothing. */
    void showLoginError (int errorCase);

    /** True from the start of an attempt until its result has been shown. */
    bool isSigningIn() const noexcept { return signingIn; }

    /** Waits for a running sign-in's worker (message thread). The owner
        calls this before it destroys what the worker uses. */
    void waitForWorker();

    /** Puts the caret in the mail field, or in the password field when the
        mail field holds text. */
    void focusFirstEmptyField();

    /** Gives the keyboard focus back to the control that had it last, or
        else to the first empty field. At once: keys that arrive next reach
        it. */
    void placeCaret();

    //==============================================================================
    void paint (juce::Graphics&) override;
    void resized() override;
    void visibilityChanged() override;
    void parentHierarchyChanged() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    void textEditorTextChanged (juce::TextEditor&) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;

    bool keyPressed (const juce::KeyPress& key, juce::Component* originatingComponent) override;
    using juce::Component::keyPressed;

    //==============================================================================
    /** Told of every successful sign-in; not owned. */
    LoginPageDelegate* delegate = nullptr;

    // The form, reachable by the owner and by tests.
    juce::Label emailLabel;
    juce::TextEditor emailEditor;
    juce::Label passwordLabel;
    juce::TextEditor passwordEditor;
    juce::DrawableButton loginButton { "Login", juce::DrawableButton::ImageFitted };
    juce::Label forgotPasswordLink;
    juce::Label errorLabel;
    LoadingLabel statusLabel;

    /** The card's size, in pixels. */
    static constexpr int cardWidth = 328;
    static constexpr int cardHeight = 280;

private:
    //==============================================================================
    void startLoginThread (juce::String mail, juce::String password);
    void onLoginResult (Server::LoginState state);
    void checkForUpdate();

    /** Notes which control of the form holds the focus; when the window
        itself takes the focus (as it does when the system gives it the
        focus), puts it back there, or in the first empty field. */
    void globalFocusChanged (juce::Component* focusedComponent) override;

    UserAccount* const userAccount;
    AppSettings* const settings;
    Server* const server;

    LoginServer loginServer;
    LoginTextEditorLookAndFeel textEditorLookAndFeel;
    LoginCard card;

    bool signingIn = false;
    bool caretPlaced = false;
    juce::Component::SafePointer<juce::Component> lastFocusedControl;
    std::thread worker;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LoginPage)
};
