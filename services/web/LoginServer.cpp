/*
 * Carries the result of a sign-in from the Server to the settings, the log and the UserAccount.
 * The Server calls onLoginState() on the thread that called login(), so that part is finished when
 * login() returns. The user's details come later on a request thread, and both paths write the
 * account through updateAccount(), which moves the write to the message thread.
 */
#include "LoginServer.h"

#include "services/files/AppSettings.h"
#include "services/files/LogFile.h"

#include <juce_events/juce_events.h>

namespace
{
/** Runs the write now on the message thread, else posts it there; it is
    dropped when the account is gone by then. */
void updateAccount (juce::WeakReference<UserAccount> account, std::function<void (UserAccount&)> update)
{
    // The account is looked up when the write runs, not when it is posted, so a deletion on the
    // message thread cannot fall between the check and the write.
    auto apply = [account, update = std::move (update)]
    {
        if (auto* target = account.get())
            update (*target);
    };

    if (juce::MessageManager::existsAndIsCurrentThread())
        apply();
    else
        juce::MessageManager::callAsync (std::move (apply));
}
} // namespace

LoginServer::LoginServer (AppSettings* settingsToUse, Server* serverToUse)
    : settings (settingsToUse),
      server (serverToUse)
{
}

void LoginServer::login (juce::String mail, juce::String password, UserAccount* account, std::function<void (Server::LoginState)> callback)
{
    juce::WeakReference<UserAccount> accountReference (account);

    // Capturing this is fine because the Server runs the callback before its login() returns.
    server->login (mail,
                   password,
                   [this, mail, password, accountReference, callback = std::move (callback)] (Server::LoginState state)
                   { onLoginState (state, mail, password, accountReference, callback); });
}

void LoginServer::onLoginState (Server::LoginState state,
                                const juce::String& mail,
                                const juce::String& password,
                                const juce::WeakReference<UserAccount>& account,
                                const std::function<void (Server::LoginState)>& callback)
{
    if (state == Server::LoginState::LoggedIn)
    {
        if (settings != nullptr)
            settings->setCredentials (mail, password);

        // By now the Server has stored the new token, which this request and the one for the
        // user's details send along.
        server->logUser (mail);
        LogFile::getInstance (server);

        updateAccount (account, [text = mail.toStdString()] (UserAccount& user) { user.mail = text; });

        // Captures the weak reference but not this, as the answer may come after the LoginServer
        // is gone.
        server->getUserInfo ([account] (bool ok, juce::String firstName, juce::String lastName, bool isSuperUser)
                             { onUserInfo (account, ok, firstName, lastName, isSuperUser); });
    }

    callback (state);
}

void LoginServer::onUserInfo (const juce::WeakReference<UserAccount>& account, bool, juce::String firstName, juce::String, bool isSuperUser)
{
    updateAccount (account,
                   [name = firstName.toStdString(), isSuperUser] (UserAccount& user)
                   {
                       user.firstName = name;
                       user.isSuperUser = isSuperUser;
                   });
}
