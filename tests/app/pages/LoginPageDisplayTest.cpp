/*
 * Runs the real login page in a window on an X display, against a local service whose answers can
 * be scripted. The fixture owns the service, settings, account and window, and makePage builds the
 * page on them. Tests then type, press keys or click, and pump the message loop until the result
 * shows, since sign-in, focus changes and the version check finish later. Whatever a page reads or
 * asks for when it is built, stored credentials or a scripted version, must be set up before
 * makePage.
 */
#include "app/pages/LoginPage.h"

#include "app/commands/WebPages.h"

#include "services/files/AppSettings.h"
#include "services/web/UserAccount.h"

#include "support/AppLook.h"
#include "support/BareXServer.h"
#include "support/Gallery.h"
#include "support/LocalService.h"
#include "support/LookTestSupport.h"
#include "support/MessageBoxes.h"
#include "support/MouseEvents.h"
#include "support/ShellTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// A count rather than a flag, so that a sign-in reported twice fails too.
struct CountingDelegate final : public LoginPageDelegate
{
    void loggedIn() override { ++calls; }
    int calls = 0;
};

struct LoginPageDisplay : public ::testing::Test
{
    void SetUp() override
    {
        // Skipping here leaves out the test body, but TearDown still runs, with page and window
        // null.
        if (! prepareBareXServer())
            GTEST_SKIP() << "needs an X display";

        look = std::make_unique<ScopedAppLook>();
        window = std::make_unique<looktest::DesktopWindow> (1280, 800);

        // The server's focus event for the new window moves the focus when
        // it is handled: let that happen before anything is typed.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
    }

    // The page goes before the window, because it is a child of the window's content. The objects
    // it points to are fixture members and live longer.
    void TearDown() override
    {
        messageboxes::closeAll();
        page.reset();
        window.reset();
    }

    // May be called again within a test: the new page is built first, then the old one is
    // destroyed, and references from earlier calls become invalid.
    LoginPage& makePage()
    {
        page = std::make_unique<LoginPage> (nullptr, nullptr, &account, &settings, &server);
        // Set before the page is shown and before a sign-in can finish, so that no success goes
        // uncounted.
        page->delegate = &delegate;
        page->setBounds (0, 0, 1280, 800);
        window->content().addAndMakeVisible (*page);
        return *page;
    }

    /** Presses the button and waits until the attempt's result is shown. */
    void signIn()
    {
        page->login();
        // login() must enter the signing-in state before it returns, or the wait below would end
        // at once. A failed ASSERT in this helper leaves only the helper, not the calling test.
        ASSERT_TRUE (page->isSigningIn());
        ASSERT_TRUE (shelltest::pumpUntil ([this] { return ! page->isSigningIn(); }));
        // Lets messages still queued at the end of the attempt be handled.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    }

    // Counted at the service, so it shows what was really sent, not what the page claims.
    size_t signInRequests() const { return service.getRequests ("api/login_check").size(); }

    // The order matters: server takes its address from service when it is constructed, so service
    // has to come first.
    LocalService service;
    Server server { service.getBaseUrl(), 3000 };
    AppSettings settings { "Velmora" };
    UserAccount account;
    CountingDelegate delegate;
    std::unique_ptr<ScopedAppLook> look;
    std::unique_ptr<looktest::DesktopWindow> window;
    std::unique_ptr<LoginPage> page;
};

// The account that the service accepts without a script.
const auto anna = LocalService::defaultUser();
} // namespace

TEST_F (LoginPageDisplay, StartsFromTheStoredAccountAndSendsNothingUntilAsked)
{
    // Stored before the page exists, because the page fills its fields from the settings when it
    // is built.
    settings.setCredentials (anna.mail, anna.password);
    auto& login = makePage();
    // Gives an unwanted automatic sign-in time to reach the service. Without this wait the zero
    // below would prove little.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (300);

    EXPECT_EQ (login.emailEditor.getText(), juce::String (anna.mail));
    EXPECT_EQ (login.passwordEditor.getText(), juce::String (anna.password));
    EXPECT_EQ (login.errorLabel.getText(), "");
    EXPECT_EQ (login.statusLabel.getText(), "");
    EXPECT_TRUE (login.loginButton.isEnabled());
    EXPECT_EQ (signInRequests(), 0u);

    // A remembered mail: the caret waits in the password field.
    EXPECT_TRUE (shelltest::pumpUntil ([&] { return login.passwordEditor.hasKeyboardFocus (false); }));
    gallery::saveComponent ("LoginPage-remembered", login);
}

TEST_F (LoginPageDisplay, CaretStartsInTheMailFieldAndTabWalksTheForm)
{
    auto& login = makePage();
    ASSERT_TRUE (shelltest::pumpUntil ([&] { return login.emailEditor.hasKeyboardFocus (false); }));
    gallery::saveComponent ("LoginPage-empty", login);

    // The server's own focus events may still arrive: wait until they have.
    ASSERT_TRUE (looktest::DesktopWindow::focus (login.emailEditor));
    // Keys are handed to the page and not to a field, so the focus decides where the text lands.
    // That is how the two typed texts check the Tab order.
    shelltest::type (login, anna.mail);
    shelltest::pressKey (login, juce::KeyPress (juce::KeyPress::tabKey));
    EXPECT_TRUE (login.passwordEditor.hasKeyboardFocus (false));
    shelltest::type (login, anna.password);
    shelltest::pressKey (login, juce::KeyPress (juce::KeyPress::tabKey));
    EXPECT_TRUE (login.loginButton.hasKeyboardFocus (false));

    EXPECT_EQ (login.emailEditor.getText(), juce::String (anna.mail));
    EXPECT_EQ (login.passwordEditor.getText(), juce::String (anna.password));

    // Return on the focused button signs in without the mouse.
    shelltest::pressKey (login, juce::KeyPress (juce::KeyPress::returnKey));
    // The answer arrives through the message loop, so the count has to be waited for.
    EXPECT_TRUE (shelltest::pumpUntil ([this] { return delegate.calls == 1; }));
}

TEST_F (LoginPageDisplay, AWindowThatTakesTheFocusBackLeavesTheCaretWhereTheUserTyped)
{
    auto& login = makePage();
    ASSERT_TRUE (shelltest::pumpUntil ([&] { return login.emailEditor.hasKeyboardFocus (false); }));
    ASSERT_TRUE (looktest::DesktopWindow::focus (login.emailEditor));

    // Halfway through the mail the window itself gets the focus, as when it
    // comes to the front again: the rest of the mail still goes to the mail.
    shelltest::type (login, "anna@");
    // Takes the focus away from the field. The page gives it back through the message loop, hence
    // the wait on the next line.
    window->content().grabKeyboardFocus();
    EXPECT_TRUE (shelltest::pumpUntil ([&] { return login.emailEditor.hasKeyboardFocus (false); }));
    shelltest::type (login, "example.org");
    // The full address also shows that the returning focus kept the caret and selected nothing.
    // With the text selected, the second half would have replaced "anna@".
    EXPECT_EQ (login.emailEditor.getText(), "anna@example.org");
    EXPECT_TRUE (login.passwordEditor.isEmpty());

    // The same in the password field after Tab.
    shelltest::pressKey (login, juce::KeyPress (juce::KeyPress::tabKey));
    window->content().grabKeyboardFocus();
    EXPECT_TRUE (shelltest::pumpUntil ([&] { return login.passwordEditor.hasKeyboardFocus (false); }));
}

TEST_F (LoginPageDisplay, EachOutcomeOfASignIn)
{
    // A refused password is shown in the label alone. When the service fails or drops the
    // connection, a box about the internet connection comes on top.
    const struct
    {
        const char* name;
        nlohmann::json script; ///< null: the service's own answer
        std::string password;
        const char* error;
        const char* box; ///< "" for none
        int loggedIn;
    } cases[] = {
        { "accepted", nullptr, anna.password, "", "", 1 },
        { "wrong password", nullptr, "not the password", "Login failed", "", 0 },
        { "service error", { { "path", "api/login_check" }, { "status", 500 } }, anna.password, "Login failed", "Authentication failed!", 0 },
        { "connection dropped", { { "path", "api/login_check" }, { "close", true } }, anna.password, "Login failed", "Authentication failed!", 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The delegate is shared by all rounds, so the success of the first would otherwise count
        // in the next.
        delegate.calls = 0;
        auto& login = makePage();

        // Has to be in place before signIn sends the request. Rounds without a script get the
        // service's real check of the password.
        if (! c.script.is_null())
            service.script (c.script);

        login.emailEditor.setText (anna.mail);
        login.passwordEditor.setText (c.password);
        signIn();

        EXPECT_EQ (delegate.calls, c.loggedIn);
        EXPECT_EQ (login.errorLabel.getText(), c.error);
        EXPECT_EQ (login.statusLabel.getText(), "");
        EXPECT_TRUE (login.loginButton.isEnabled());

        const juce::String box (c.box);

        if (box.isEmpty())
        {
            EXPECT_TRUE (messageboxes::openTitles().isEmpty()) << messageboxes::openTitles().joinIntoString (", ");
        }
        else
        {
            auto* alert = messageboxes::waitFor (box);
            // The lines below dereference the box, so the test must stop here if none came.
            ASSERT_NE (alert, nullptr);
            EXPECT_EQ (messageboxes::message (*alert), "Please check your internet connection.\nIf the issue persist, please contact us.");
            gallery::save ("LoginPage-" + juce::String (c.name).replace (" ", "-"), messageboxes::snapshotWithBoxes (window->content()));
            EXPECT_TRUE (messageboxes::press (*alert, "OK"));
        }

        // Two rounds expect a box with the same title. One left open would be found by the next
        // round and hide that its own never came.
        messageboxes::closeAll();
    }
}

TEST_F (LoginPageDisplay, ReturnSignsInOnceAndOnlyWithoutModifiers)
{
    auto& login = makePage();
    login.emailEditor.setText (anna.mail);
    login.passwordEditor.setText (anna.password);
    ASSERT_TRUE (looktest::DesktopWindow::focus (login.passwordEditor));

    // A fresh attempt would show in isSigningIn at once. The pause after the loop also catches a
    // request sent later.
    for (const auto modifier : { juce::ModifierKeys::shiftModifier, juce::ModifierKeys::ctrlModifier, juce::ModifierKeys::altModifier })
    {
        shelltest::pressKey (login, juce::KeyPress (juce::KeyPress::returnKey, modifier, 0));
        EXPECT_FALSE (login.isSigningIn()) << modifier;
    }

    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
    EXPECT_EQ (signInRequests(), 0u);

    // A slow service: Return again while the attempt runs starts nothing.
    service.script ({ { "path", "api/login_check" }, { "delay", 1.0 }, { "status", 401 } });
    shelltest::pressKey (login, juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (shelltest::pumpUntil ([&] { return login.isSigningIn(); }));
    // While the attempt runs the button is disabled and the status text is shown. Both are checked
    // before the extra presses try to start another.
    EXPECT_FALSE (login.loginButton.isEnabled());
    EXPECT_EQ (login.statusLabel.getText(), "Checking authentication server");

    for (int i = 0; i < 3; ++i)
    {
        shelltest::pressKey (login, juce::KeyPress (juce::KeyPress::returnKey));
        // triggerClick only posts the click, which is handled while the loop below waits, with the
        // attempt still running.
        login.loginButton.triggerClick();
    }

    ASSERT_TRUE (shelltest::pumpUntil ([&] { return ! login.isSigningIn(); }));
    juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
    // Three more Returns and three clicks have added no request to the first. The pause before
    // this gives a late one time to arrive.
    EXPECT_EQ (signInRequests(), 1u);
    EXPECT_EQ (login.errorLabel.getText(), "Login failed");

    // Typing clears the error.
    ASSERT_TRUE (looktest::DesktopWindow::focus (login.passwordEditor));
    shelltest::type (login, "x");
    // The editor reports changed text through the message loop, so the label is cleared only after
    // a short run of it.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (login.errorLabel.getText(), "");
}

TEST_F (LoginPageDisplay, TheForgottenPasswordLinkOpensTheResetPage)
{
    shelltest::BrowserStub browser;
    auto& login = makePage();
    // One event at the link serves for enter, exit and release. The page's handlers are called
    // directly, so the real pointer plays no part.
    const auto up = mouseEventAt (login.forgotPasswordLink, { 10.0f, 10.0f });

    login.mouseEnter (up);
    EXPECT_EQ (login.forgotPasswordLink.findColour (juce::Label::textColourId), juce::Colours::white);
    login.mouseExit (up);
    // White with alpha 0x80, about half transparent: the link's colour when the mouse is not over
    // it.
    EXPECT_EQ (login.forgotPasswordLink.findColour (juce::Label::textColourId), juce::Colour (0x80ffffff));

    login.mouseUp (up);
    const auto opened = browser.waitForAddresses (1);
    ASSERT_EQ (opened.size(), 1);
    EXPECT_TRUE (opened[0].contains ("password")) << opened[0];
}

namespace
{
/** Answers the next box of that title with a key, from inside whatever
    modal loop shows it. */
struct BoxAnswerer final : private juce::Timer
{
    BoxAnswerer (juce::String titleToAnswer, juce::KeyPress keyToPress)
        : title (std::move (titleToAnswer)), key (keyToPress)
    {
        // Timer callbacks also come from a nested modal loop. This lets the box be answered while
        // the call that opened it is still waiting; otherwise that call would block the test.
        startTimer (20);
    }

    void timerCallback() override
    {
        if (auto* box = messageboxes::find (title))
        {
            // Text, buttons and picture are taken before the key is pressed, because the key
            // closes the box and it must not be used afterwards.
            message = messageboxes::message (*box);
            buttons = messageboxes::buttonTexts (*box);

            if (galleryName.isNotEmpty())
                gallery::saveComponent (galleryName, *box);

            messageboxes::pressKey (*box, key);
            answered = true;
            // One answerer answers one box. A second box needs a new object.
            stopTimer();
        }
    }

    juce::String title;
    juce::KeyPress key;
    juce::String message;
    juce::StringArray buttons;
    // Stays false when no box with the title appears, which is what the test for an equal version
    // looks for.
    bool answered = false;
    juce::String galleryName; ///< a picture of the box before its answer, when set
};
} // namespace

TEST_F (LoginPageDisplay, ANewerVersionIsOfferedAndEscapeDeclines)
{
    shelltest::BrowserStub browser;
    // Scripted before makePage, because the page asks for the latest version by itself.
    service.script ({ { "path", "api/latest_version" }, { "json", { { "build", "1.3" } } } });
    BoxAnswerer answerer ("Update Available", juce::KeyPress (juce::KeyPress::escapeKey));
    answerer.galleryName = "box-update-available";
    makePage();

    ASSERT_TRUE (shelltest::pumpUntil ([&] { return answerer.answered; }));
    EXPECT_EQ (answerer.message, "A new version (1.3) of Velmora is available! Would you like to download it now?");
    EXPECT_EQ (answerer.buttons, juce::StringArray ({ "Download", "Later" }));
    // Leaves time for a browser start or a stop message that Escape must not cause.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
    EXPECT_TRUE (browser.openedAddresses().isEmpty());
    EXPECT_FALSE (juce::MessageManager::getInstance()->hasStopMessageBeenSent());

    // The same version as this build offers nothing.
    service.script ({ { "path", "api/latest_version" }, { "json", { { "build", "1.2.24" } } } });
    BoxAnswerer none ("Update Available", juce::KeyPress (juce::KeyPress::escapeKey));
    makePage();
    // The second request proves that the new page did ask. Without it, a missing box could simply
    // mean that no check took place.
    EXPECT_EQ (service.waitForRequests ("api/latest_version", 2).size(), 2u);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
    EXPECT_FALSE (none.answered);
}

TEST_F (LoginPageDisplay, ReturnInTheUpdateOfferDownloadsAndEndsTheApplication)
{
    shelltest::BrowserStub browser;
    BoxAnswerer answerer ("Update Available", juce::KeyPress (juce::KeyPress::returnKey));

    // Returns only after the box has been answered, which is why the result can be checked next
    // without pumping.
    showUpdateDialog ("2.0");

    EXPECT_TRUE (answerer.answered);
    // Choosing the download also asks the application to quit, unlike declining, which leaves it
    // running.
    EXPECT_TRUE (juce::MessageManager::getInstance()->hasStopMessageBeenSent());
    // The message loop has ended: wait for the browser without it.
    for (int i = 0; i < 200 && browser.openedAddresses().isEmpty(); ++i)
        juce::Thread::sleep (10);

    const auto opened = browser.openedAddresses();
    ASSERT_EQ (opened.size(), 1);
    EXPECT_TRUE (opened[0].contains ("download")) << opened[0];
}

TEST_F (LoginPageDisplay, WithoutABrowserTheLinksSaySoWithTheAddressAndTheProgramGoesOn)
{
    // Without a way to hide the browser, the links would open a real one and no box would come.
    if (! shelltest::NoBrowser::isPossible())
        GTEST_SKIP() << "this system's chosen browser cannot be hidden";

    // Must live to the end of the test, as both blocks below open a link.
    const shelltest::NoBrowser noBrowser;
    const auto expectBox = [] (const char* pagePath)
    {
        auto* box = messageboxes::waitFor (webPages::noBrowserTitle);
        ASSERT_NE (box, nullptr);
        EXPECT_EQ (messageboxes::message (*box), webPages::noBrowserText (webPages::address (pagePath)));
        // Checks the text independently of noBrowserText: the address stands on a line of its own
        // at the end. It is built from the default base, so the test needs VELMORA_SERVICE_URL to
        // be unset or equal to it.
        EXPECT_TRUE (messageboxes::message (*box).endsWith ("\n" + juce::String (Server::defaultBaseUrl()) + pagePath));
        messageboxes::closeAll();
    };

    {
        SCOPED_TRACE ("Forgotten password?");
        auto& login = makePage();
        login.mouseUp (mouseEventAt (login.forgotPasswordLink, { 10.0f, 10.0f }));
        expectBox (webPages::passwordReset);
    }

    {
        SCOPED_TRACE ("the update's Download");
        BoxAnswerer answerer ("Update Available", juce::KeyPress (juce::KeyPress::returnKey));
        // The same Return as in the download test, but here the browser cannot start, and the
        // address box has to follow once the offer is closed.
        showUpdateDialog ("2.0");
        EXPECT_TRUE (answerer.answered);
        expectBox (webPages::download);

        // The address is all the user has: the program stays to show it.
        EXPECT_FALSE (juce::MessageManager::getInstance()->hasStopMessageBeenSent());
    }
}
