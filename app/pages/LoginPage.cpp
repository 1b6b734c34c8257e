/*
 * Draws and drives the sign-in form, compares version strings and offers an update. A sign-in goes
 * from login through a posted message to startLoginThread, whose worker calls the LoginServer, and
 * returns through another posted message to onLoginResult; signingIn stays set for that whole
 * round trip. The update check runs separately, from checkForUpdate to showUpdateDialog, and
 * touches none of the sign-in flags. Two members steer the focus: caretPlaced limits the first
 * placement of the caret to one per appearance, and lastFocusedControl remembers where the focus
 * goes back to.
 */
#include "LoginPage.h"

#include "app/commands/WebPages.h"
#include "platform/desktop/WindowPlacement.h"
#include "services/files/AppSettings.h"
#include "ui/look/AppFonts.h"
#include "ui/look/Palette.h"

#include <cstdlib>

namespace
{
// JUCE colours are ARGB, so the leading byte is the alpha: 0x80 is 128 of 255, about half opaque,
// and 0xcc is 204 of 255, or 80 percent.
const juce::Colour linkColour { 0x80ffffff };
const juce::Colour statusColour { 0xccffffff };
const juce::Colour highlightColour { 0x80ffffff };

constexpr int labelHeight = 20;
constexpr int controlHeight = 40;

const char* const connectionAdvice = "Please check your internet connection.\nIf the issue persist, please contact us.";
} // namespace

//==============================================================================
void LoginCard::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    g.setColour (Palette::panel);
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 16.0f);
    g.setColour (Palette::outline);
    // The half-pixel inset puts the 1-pixel stroke wholly inside the card. Drawn on the bare
    // bounds, the outer half of the line would be clipped.
    g.drawRoundedRectangle (0.5f, 0.5f, w - 1.0f, h - 1.0f, 16.0f, 1.0f);
}

//==============================================================================
bool isNewerVersion (const juce::String& current, const juce::String& latest)
{
    juce::StringArray currentParts, latestParts;
    currentParts.addTokens (current, ".", {});
    latestParts.addTokens (latest, ".", {});

    // Runs to the end of the longer list. StringArray returns an empty string for an index past
    // its end and atol turns that into 0, so the shorter version needs no length check.
    for (int i = 0; i < juce::jmax (currentParts.size(), latestParts.size()); ++i)
    {
        const auto a = std::atol (currentParts[i].toRawUTF8());
        const auto b = std::atol (latestParts[i].toRawUTF8());

        // The first differing part decides. For "1.9.3" against "1.10" the parts at index 1 are 9
        // and 10, so the result is true and the 3 is never looked at. Comparing the texts instead
        // would sort "1.10" before "1.9".
        if (a != b)
            return a < b;
    }

    // Equal in every part, as "1.2" and "1.2.0" are, so there is nothing to offer.
    return false;
}

int runUpdateDialog (const juce::String& latestVersion)
{
    juce::AlertWindow box ("Update Available",
                           "A new version (" + latestVersion + ") of Velmora is available! Would you like to download it now?",
                           juce::MessageBoxIconType::WarningIcon);
    box.addButton ("Download", 1, juce::KeyPress (juce::KeyPress::returnKey));
    box.addButton ("Later", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    platform::placeDialog (box);
    // runModalLoop gives back the value of the button that closed the box. Whatever is not 1 is
    // folded into 0, so the caller has just two cases to handle.
    return box.runModalLoop() == 1 ? 1 : 0;
}

void showUpdateDialog (const juce::String& latestVersion)
{
    if (runUpdateDialog (latestVersion) != 1)
        return;

    // Without a browser the box that says so stays, with the address, and
    // the program goes on.
    if (webPages::openOrSayWhy (webPages::address (webPages::download)))
        juce::JUCEApplicationBase::quit();
}

//==============================================================================
LoginPage::LoginPage (AssetManager* assetManagerToUse,
                      AudioKernel* audioKernelToUse,
                      UserAccount* userAccountToUse,
                      AppSettings* settingsToUse,
                      Server* serverToUse)
    : Page (assetManagerToUse, audioKernelToUse)
    , userAccount (userAccountToUse)
    , settings (settingsToUse)
    , server (serverToUse)
    , loginServer (settingsToUse, serverToUse)
{
    addAndMakeVisible (card);
    addAndMakeVisible (statusLabel);
    statusLabel.setColour (juce::Label::textColourId, statusColour);

    emailLabel.setText ("Email", juce::dontSendNotification);
    passwordLabel.setText ("Password", juce::dontSendNotification);
    emailLabel.setJustificationType (juce::Justification::bottomLeft);
    passwordLabel.setJustificationType (juce::Justification::bottomLeft);

    forgotPasswordLink.setColour (juce::Label::textColourId, linkColour);
    forgotPasswordLink.setJustificationType (juce::Justification::centred);
    forgotPasswordLink.setText ("Forgotten password?", juce::dontSendNotification);
    // A Label has no click callback of its own, so the page listens to its mouse events. Passing
    // false leaves out events of the label's children.
    forgotPasswordLink.addMouseListener (this, false);

    emailEditor.setTextToShowWhenEmpty ("Enter your email", Palette::secondaryText);
    passwordEditor.setTextToShowWhenEmpty ("Enter your password", Palette::secondaryText);

    for (auto* editor : { &emailEditor, &passwordEditor })
    {
        editor->setJustification (juce::Justification::centred);
        editor->addListener (this);
        editor->setLookAndFeel (&textEditorLookAndFeel);
        editor->setColour (juce::TextEditor::backgroundColourId, Palette::panel);
        editor->setColour (juce::TextEditor::textColourId, Palette::text);
        editor->setColour (juce::TextEditor::highlightColourId, highlightColour);
        editor->setColour (juce::CaretComponent::caretColourId, Palette::text);
        editor->setFont (getAppFont (5));
    }

    for (auto* label : { &emailLabel, &passwordLabel, &errorLabel, &forgotPasswordLink })
    {
        // The link keeps the half-transparent colour it got above, the same one mouseExit puts
        // back after a hover.
        if (label != &forgotPasswordLink)
            label->setColour (juce::Label::textColourId, Palette::secondaryText);

        label->setFont (getAppFont (6));
    }

    // These become children of the card, not of the page, so the bounds that resized gives them
    // are relative to the card's top left corner.
    for (auto* component : std::initializer_list<juce::Component*> { &emailLabel, &emailEditor, &passwordLabel, &passwordEditor,
                                                                    &loginButton, &errorLabel, &forgotPasswordLink })
        card.addAndMakeVisible (component);

    errorLabel.setJustificationType (juce::Justification::centredTop);
    // U+2022 is the bullet. It changes only what is drawn: getText still returns the typed
    // password, which login depends on.
    passwordEditor.setPasswordCharacter ((juce::juce_wchar) 0x2022);

    // Tab goes from the mail to the password to the button.
    emailEditor.setExplicitFocusOrder (1);
    passwordEditor.setExplicitFocusOrder (2);
    loginButton.setExplicitFocusOrder (3);

    loginButton.onClick = [this] { login(); };

    // Without settings both fields start empty and show their placeholder texts.
    if (settings != nullptr)
    {
        emailEditor.setText (settings->getMail(), true);
        passwordEditor.setText (settings->getPassword(), true);
    }

    // Posted, so the check starts from the message loop after this constructor has returned. The
    // SafePointer covers a page that is deleted before the message arrives.
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<LoginPage> (this)]
                                     {
                                         if (safe != nullptr)
                                             safe->checkForUpdate();
                                     });

    // The page is its own key listener: keys that the focused child leaves unused travel up the
    // parents and end in keyPressed.
    addKeyListener (this);
    setWantsKeyboardFocus (true);
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

LoginPage::~LoginPage()
{
    // Comes first because the worker uses loginServer and userAccount. Destroying a std::thread
    // that is still joinable would also terminate the program.
    waitForWorker();
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    removeKeyListener (this);
    forgotPasswordLink.removeMouseListener (this);
    // textEditorLookAndFeel is declared after the editors and is therefore destroyed before them,
    // so they must let go of it here.
    emailEditor.setLookAndFeel (nullptr);
    passwordEditor.setLookAndFeel (nullptr);
}

//==============================================================================
void LoginPage::login()
{
    // Done before the check below, so an old error disappears even when no attempt starts.
    errorLabel.setText ({}, juce::dontSendNotification);

    // signingIn is set before anything is posted, so a second Return or click that comes before
    // the worker exists is already turned away here.
    if (delegate == nullptr || signingIn)
        return;

    signingIn = true;
    statusLabel.setText ("Checking authentication server", juce::dontSendNotification);
    loginButton.setEnabled (false);

    // The texts are copied now, so edits made during the attempt do not affect it. Posting lets
    // login return before startLoginThread, which may have to wait for an earlier worker.
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<LoginPage> (this),
                                      mail = emailEditor.getText(),
                                      password = passwordEditor.getText()]
                                     {
                                         if (safe != nullptr)
                                             safe->startLoginThread (mail, password);
                                     });
}

void LoginPage::startLoginThread (juce::String mail, juce::String password)
{
    // A thread that has finished its work stays joinable until it is joined, and assigning to a
    // joinable std::thread terminates the program. Each new attempt therefore joins the previous
    // worker first.
    waitForWorker();

    worker = std::thread ([this, safe = juce::Component::SafePointer<LoginPage> (this), mail, password]
                          {
                              // The page waits for this thread before its members go, so
                              // loginServer and userAccount are alive here; only the
                              // posted result has to check that the page still is.
                              loginServer.login (mail, password, userAccount, [safe] (Server::LoginState state)
                                                 {
                                                     juce::MessageManager::callAsync ([safe, state]
                                                                                      {
                                                                                          if (safe != nullptr)
                                                                                              safe->onLoginResult (state);
                                                                                      });
                                                 });
                          });
}

void LoginPage::onLoginResult (Server::LoginState state)
{
    statusLabel.setText ({}, juce::dontSendNotification);
    // Cleared before the delegate is called, so isSigningIn already returns false inside loggedIn.
    signingIn = false;

    switch (state)
    {
        case Server::LoginState::LoggedIn:
            // The delegate must not delete the page from within loggedIn, because the error line
            // and the button are still used after the call.
            if (delegate != nullptr)
                delegate->loggedIn();

            errorLabel.setText ({}, juce::dontSendNotification);
            break;

        // A refusal is shown in the error line alone, while Failed below goes through
        // showLoginError and adds a box with connection advice.
        case Server::LoginState::Rejected:
            errorLabel.setText ("Login failed", juce::dontSendNotification);
            break;

        case Server::LoginState::Failed:
            showLoginError (1);
            break;

        // Ends the attempt without a message; the button is still enabled again below.
        case Server::LoginState::NotLoggedIn:
        default:
            break;
    }

    loginButton.setEnabled (true);
}

void LoginPage::showLoginError (int errorCase)
{
    // Stays null for case 3, and a null title means that no box follows the error line.
    const char* title = nullptr;

    switch (errorCase)
    {
        case 0:
            errorLabel.setText ({}, juce::dontSendNotification);
            return;
        case 1:
            title = "Authentication failed!";
            break;
        case 2:
            title = "Login takes longer than usual.";
            break;
        case 3:
            break;
        default:
            return;
    }

    errorLabel.setText ("Login failed", juce::dontSendNotification);

    if (title != nullptr)
        juce::AlertWindow::showAsync (juce::MessageBoxOptions()
                                          .withIconType (juce::MessageBoxIconType::WarningIcon)
                                          .withTitle (title)
                                          .withMessage (connectionAdvice)
                                          .withButton ("OK")
                                          .withAssociatedComponent (this),
                                      nullptr);
}

void LoginPage::checkForUpdate()
{
    if (server == nullptr)
        return;

    // The callback captures nothing of the page, so an answer that arrives after the page is gone
    // can still be handled. The dialog is posted because its modal loop has to run on the message
    // thread.
    server->getLatestVersion ([] (juce::String latest)
                              {
                                  if (isNewerVersion (Server::applicationVersion(), latest))
                                      juce::MessageManager::callAsync ([latest] { showUpdateDialog (latest); });
                              });
}

void LoginPage::waitForWorker()
{
    if (worker.joinable())
        worker.join();
}

//==============================================================================
void LoginPage::focusFirstEmptyField()
{
    // Only the mail field is tested. With a mail present the password field is chosen, even if it
    // holds a stored password.
    auto& field = emailEditor.isEmpty() ? emailEditor : passwordEditor;

    if (field.isShowing())
        field.grabKeyboardFocus();
}

void LoginPage::globalFocusChanged (juce::Component* focusedComponent)
{
    // A move within the form is only recorded. This branch also ends the notification that
    // placeCaret's own focus grab causes, so the two do not keep calling each other.
    if (focusedComponent == &emailEditor || focusedComponent == &passwordEditor || focusedComponent == &loginButton)
    {
        lastFocusedControl = focusedComponent;
        return;
    }

    // Only an ancestor of the page taking the focus counts, such as the window. The focus on an
    // unrelated component, or lost altogether, is left alone.
    if (focusedComponent == nullptr || ! focusedComponent->isParentOf (this) || ! isShowing())
        return;

    placeCaret();
}

void LoginPage::placeCaret()
{
    // The SafePointer turns null if the control is deleted. The login button is disabled during an
    // attempt and cannot take the focus then, so the form falls back to a text field.
    if (lastFocusedControl != nullptr && lastFocusedControl->isShowing() && lastFocusedControl->isEnabled())
        lastFocusedControl->grabKeyboardFocus();
    else
        focusFirstEmptyField();
}

void LoginPage::visibilityChanged()
{
    parentHierarchyChanged();
}

void LoginPage::parentHierarchyChanged()
{
    // Once per appearance in a window: the caret goes where the user types
    // first. Posted, because the window may not take the focus before its
    // peer exists.
    if (! isShowing())
    {
        // Rearms the placement, so the next appearance moves the caret again.
        caretPlaced = false;
        return;
    }

    if (caretPlaced)
        return;

    // Set before posting, so further hierarchy or visibility changes that come before the message
    // runs do not post a second one.
    caretPlaced = true;
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<LoginPage> (this)]
                                     {
                                         if (safe != nullptr)
                                             safe->focusFirstEmptyField();
                                     });
}

//==============================================================================
void LoginPage::paint (juce::Graphics& g)
{
    g.fillAll (Palette::pageBackground);
}

void LoginPage::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    background->setBounds (0, 0, w, h);

    // The card sits 40 pixels below the vertical centre to leave room for the logo. With a height
    // of 800, c is 260, the card starts at 300, the logo covers 160 to 280 and the status line
    // starts at 612.
    const auto c = h / 2 - cardHeight / 2;
    card.setBounds ((w - cardWidth) / 2, c + 40, cardWidth, cardHeight);

    const struct
    {
        juce::Component* component;
        int height;
        int gapAfter;
    } rows[] = {
        { &emailLabel, labelHeight, 6 },
        { &emailEditor, controlHeight, 6 },
        { &passwordLabel, labelHeight, 6 },
        { &passwordEditor, controlHeight, 22 },
        { &loginButton, controlHeight, 6 },
        { &forgotPasswordLink, labelHeight, 10 },
        { &errorLabel, labelHeight, 6 },
    };

    // The rows are stacked from here: the mail field starts at 14 + 20 + 6 = 40, the button at 174
    // and the error line at 250, ending at 270 of the card's 280 pixels. Sideways, 14 + 300 + 14
    // fills cardWidth exactly. A new row or a larger gap needs a larger cardHeight.
    int y = 14;

    for (const auto& row : rows)
    {
        row.component->setBounds (14, y, 300, row.height);
        y += row.height + row.gapAfter;
    }

    logo->setBounds ((w - 200) / 2, card.getY() - 140, 200, 120);
    statusLabel.setBounds (card.getX(), card.getY() + cardHeight + 32, cardWidth, 24);
}

//==============================================================================
void LoginPage::mouseEnter (const juce::MouseEvent& event)
{
    // The page receives its own mouse events through this method as well, so eventComponent has to
    // tell the link apart.
    if (event.eventComponent == &forgotPasswordLink)
        forgotPasswordLink.setColour (juce::Label::textColourId, Palette::text);
}

void LoginPage::mouseExit (const juce::MouseEvent& event)
{
    if (event.eventComponent == &forgotPasswordLink)
        forgotPasswordLink.setColour (juce::Label::textColourId, linkColour);
}

void LoginPage::mouseUp (const juce::MouseEvent& event)
{
    if (event.eventComponent == &forgotPasswordLink)
        webPages::openOrSayWhy (webPages::address (webPages::passwordReset), this);
}

void LoginPage::textEditorTextChanged (juce::TextEditor&)
{
    // An error belongs to the texts that were sent, so the first edit of either field removes it.
    errorLabel.setText ({}, juce::dontSendNotification);
}

void LoginPage::textEditorReturnKeyPressed (juce::TextEditor&)
{
    login();
}

bool LoginPage::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    const auto modifiers = key.getModifiers();

    // Return with Shift, Ctrl or Alt is not consumed, which leaves such shortcuts to other
    // handlers.
    if (key.getKeyCode() != juce::KeyPress::returnKey
        || modifiers.isShiftDown() || modifiers.isCtrlDown() || modifiers.isAltDown())
        return false;

    login();
    // Consumes the key even when login declined to start an attempt, so Return goes no further up.
    return true;
}
