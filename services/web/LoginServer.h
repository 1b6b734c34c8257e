#pragma once

#include "services/web/Server.h"
#include "services/web/UserAccount.h"

class AppSettings;

/**
    The sign-in front end of the login page.

    login() signs in through the Server on the calling thread (the login
    page's worker). On success it stores the credentials in the settings,
    reports the user, opens the run's log file (which may send the previous
    run's log), records the mail in the UserAccount and asks for the user's
    details; then, whatever the result, it calls the caller's callback on the
    same thread.

    The UserAccount is written on the message thread only: from a worker
    thread the writes are posted there, the mail before the caller's callback
    runs, so a callback that posts the state finds the mail set when its
    message arrives. A write that arrives after the account has been deleted,
    or after the message loop has ended, is dropped.
*/
class LoginServer
{
public:
    /** settings may be null (nothing is stored); server must outlive every
        sign-in made through this object. */
    LoginServer (AppSettings* settings, Server* server);

    virtual ~LoginServer() = default;

    /** Signs in on the calling thread and returns after callback has run.
        account must be alive when this is called. */
    void login (juce::String mail, juce::String password, UserAccount* account, std::function<void (Server::LoginState)> callback);

private:
    //==============================================================================
    void onLoginState (Server::LoginState state,
                       const juce::String& mail,
                       const juce::String& password,
                       const juce::WeakReference<UserAccount>& account,
                       const std::function<void (Server::LoginState)>& callback);

    static void onUserInfo (const juce::WeakReference<UserAccount>& account, bool ok, juce::String firstName, juce::String lastName, bool isSuperUser);

    AppSettings* settings;
    Server* server;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LoginServer)
};
