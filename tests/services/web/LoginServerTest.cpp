/*
 * Runs sign-ins through LoginServer and Server against a LocalService and checks what they leave
 * behind: stored credentials, the log file, the reports sent and the filled UserAccount. The
 * sign-in state comes back through a callback, while account details, and the mail after a sign-in
 * on a worker, pass through JUCE's message queue, so the tests pump that queue before they look.
 * Where a Server sits in an inner scope, leaving it waits for requests still running, and the
 * checks after it rely on that.
 */
#include "services/web/LoginServer.h"

#include "services/files/AppSettings.h"
#include "services/files/LogFile.h"
#include "support/LocalService.h"
#include "support/MessageLoop.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <optional>
#include <thread>

namespace
{
LocalService::Options twoUsers()
{
    LocalService::Options options;
    options.users.push_back ({ "bo@example.test", "second", { { "firstName", "Bo" }, { "isSuperUser", false } } });
    return options;
}

std::string fileText (const juce::File& file)
{
    return file.loadFileAsString().toStdString();
}
} // namespace

TEST (LoginServer, SuccessStoresReportsOpensTheLogAndFillsTheAccount)
{
    LocalService service (twoUsers());
    const auto previousLog = std::string ("VELMORA - Log File\r\nsomething went wrong last time\r\n");
    const auto logFile = LogFile::defaultLogFile();
    logFile.getParentDirectory().createDirectory();
    // The text after the header line lets the test tell the previous run's log from the new one:
    // it has to turn up in the crash report and be gone from the file.
    logFile.replaceWithText (previousLog);

    AppSettings settings ("Velmora");
    Server server (service.getBaseUrl());
    UserAccount account;
    LoginServer loginServer (&settings, &server);

    // As the login page does it: sign in on a worker, post the state back.
    std::optional<Server::LoginState> state;
    // Neither empty nor the expected mail, so the later check can only pass if the posted lambda
    // ran and read the account.
    std::string mailWhenStateArrived = "unset";

    std::thread worker (
        [&]
        {
            loginServer.login ("anna@example.test",
                               "open sesame",
                               &account,
                               [&] (Server::LoginState result)
                               {
                                   // Queued messages run in order, so the mail read here is
                                   // already set only if login posted its own account write before
                                   // calling this callback.
                                   juce::MessageManager::callAsync (
                                       [&, result]
                                       {
                                           state = result;
                                           mailWhenStateArrived = account.mail;
                                       });
                               });
        });
    // Joining without pumping leaves the posted writes in the queue, which is why the account
    // still reads empty below.
    worker.join();

    EXPECT_EQ (account.mail, "") << "the account is written on the message thread only";
    ASSERT_TRUE (pumpUntil ([&] { return state.has_value(); }));
    EXPECT_EQ (*state, Server::LoginState::LoggedIn);
    EXPECT_EQ (mailWhenStateArrived, "anna@example.test");

    EXPECT_EQ (settings.getMail(), "anna@example.test");
    EXPECT_EQ (settings.getPassword(), "open sesame");
    EXPECT_EQ (AppSettings ("Velmora").getPassword(), "open sesame");
    EXPECT_EQ (fileText (logFile), "VELMORA - Log File\r\n");

    ASSERT_TRUE (pumpUntil ([&] { return account.firstName == "Anna"; }));
    EXPECT_TRUE (account.isSuperUser);

    const auto logs = service.waitForRequests ("api/private/log", 1);
    ASSERT_EQ (logs.size(), 1u);
    EXPECT_NE (logs[0].body.find ("user=anna%40example.test"), std::string::npos);

    const auto crashLogs = service.waitForRequests ("api/private/push_crashlog", 1);
    ASSERT_EQ (crashLogs.size(), 1u);
    // %0D%0A is the escaped line end after the header, so this matches the old text, although the
    // file itself now holds the header alone.
    EXPECT_NE (crashLogs[0].body.find ("log_text=VELMORA%20-%20Log%20File%0D%0Asomething"), std::string::npos);

    // A second sign-in in the same run, on the message thread: new
    // credentials, reported again, details asked again, the log left open.
    LogFile::getInstance (nullptr).write ("kept");
    LogFile::getInstance (nullptr).flush();

    state.reset();
    // Called on the message thread, so state and mail are checked straight after the return with
    // no pumping between.
    loginServer.login ("bo@example.test", "second", &account, [&] (Server::LoginState result) { state = result; });
    EXPECT_EQ (state, Server::LoginState::LoggedIn);
    EXPECT_EQ (account.mail, "bo@example.test");
    EXPECT_EQ (settings.getMail(), "bo@example.test");

    ASSERT_TRUE (pumpUntil ([&] { return account.firstName == "Bo"; }));
    EXPECT_FALSE (account.isSuperUser);
    EXPECT_EQ (service.waitForRequests ("api/private/log", 2).size(), 2u);
    EXPECT_EQ (service.getRequests ("api/private/user_info").size(), 2u);
    // Still one, against two log and two user_info requests: the second sign-in of the run sends
    // no crash log.
    EXPECT_EQ (service.getRequests ("api/private/push_crashlog").size(), 1u);
    EXPECT_EQ (fileText (logFile), "VELMORA - Log File\r\nkept\r\n");
}

TEST (LoginServer, RejectedOrFailedSignInTouchesNothing)
{
    LocalService service;

    struct Case
    {
        const char* name;
        const char* password;
        std::optional<nlohmann::json> script;
        Server::LoginState expected;
    };

    // The last two cases use the right password and script only the sign-in answer: status 500 and
    // an answer without a token both give Failed, while a wrong password gives Rejected.
    const std::vector<Case> cases {
        { "wrong password", "wrong", std::nullopt, Server::LoginState::Rejected },
        { "service error", "open sesame", nlohmann::json { { "path", "api/login_check" }, { "status", 500 } }, Server::LoginState::Failed },
        { "no token", "open sesame", nlohmann::json { { "path", "api/login_check" }, { "json", { { "ok", true } } } }, Server::LoginState::Failed },
    };

    AppSettings settings ("Velmora");
    settings.setCredentials ("earlier@example.test", "earlier");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        service.reset();

        if (c.script)
            service.script (*c.script);

        UserAccount account;

        {
            Server server (service.getBaseUrl());
            LoginServer loginServer (&settings, &server);
            std::optional<Server::LoginState> state;
            loginServer.login ("anna@example.test", c.password, &account, [&] (Server::LoginState result) { state = result; });
            EXPECT_EQ (state, c.expected);
        }

        // Gives any posted write 50 ms to land before the checks that nothing changed.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        EXPECT_EQ (settings.getMail(), "earlier@example.test");
        EXPECT_EQ (settings.getPassword(), "earlier");
        EXPECT_EQ (account.mail, "");
        EXPECT_EQ (account.firstName, "");
        EXPECT_FALSE (LogFile::defaultLogFile().exists());
        EXPECT_EQ (service.getRequests().size(), 1u) << "only the sign-in itself";
    }
}

TEST (LoginServer, DetailsArriveOnTheMessageThreadAndALateAnswerIsDropped)
{
    LocalService service;

    {
        SCOPED_TRACE ("details are posted, not written on the request thread");
        UserAccount account;
        {
            Server server (service.getBaseUrl());
            LoginServer loginServer (nullptr, &server);
            loginServer.login ("anna@example.test", "open sesame", &account, [] (Server::LoginState) {});
        } // the answer has arrived once the server is gone

        EXPECT_EQ (account.mail, "anna@example.test");
        // The answer is in, but its write waits in the queue until pumpUntil dispatches it.
        EXPECT_EQ (account.firstName, "");
        ASSERT_TRUE (pumpUntil ([&] { return account.firstName == "Anna"; }, 60000));
        EXPECT_TRUE (account.isSuperUser);
    }

    {
        SCOPED_TRACE ("the account is gone before its details come");
        service.script ({ { "path", "api/private/user_info" }, { "delay", 0.3 } });

        auto account = std::make_unique<UserAccount>();
        Server server (service.getBaseUrl());
        LoginServer loginServer (nullptr, &server);
        std::optional<Server::LoginState> state;
        loginServer.login ("anna@example.test", "open sesame", account.get(), [&] (Server::LoginState result) { state = result; });
        EXPECT_EQ (state, Server::LoginState::LoggedIn);

        // The request still under way was started with this pointer, so its late answer has to be
        // dropped, not written.
        account.reset();
        service.waitForRequests ("api/private/user_info", 1);
        // Outlasts the scripted delay of 0.3, so the answer is in when the loop below runs; a
        // write to the freed account would happen there.
        juce::Thread::sleep (500);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    }
}
