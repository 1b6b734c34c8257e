/*
 * Checks Server against a LocalService that can be scripted to delay, refuse, break off or garble
 * its answers and that records what it received. The pure parts come first (form and JSON
 * encoding, the answer check, the base URL), then single requests, signing in again after a 401,
 * the typed operations and the destructor. Requests are sent in two ways: sendNow has the outcome
 * before it returns, while background requests hand theirs to Outcomes or to locals that outlive
 * the Server. Destroying a Server waits for its requests, so checks placed after its scope see the
 * final counts.
 */
#include "services/web/Server.h"

#include "support/LocalService.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <iterator>
#include <optional>
#include <set>
#include <thread>

namespace
{
/** What one request's callback received. */
struct Outcome
{
    bool ok = false;
    nlohmann::json answer;
    // No case expects -1, so a callback that never ran can't pass for a failed connection, which
    // reports 0.
    int status = -1;
};

/** Collects outcomes from request threads; waits for them with a bound. */
class Outcomes
{
public:
    // The callback keeps a pointer to this object, so the Outcomes must live until the request has
    // called it.
    Server::ResponseCallback callback()
    {
        return [this] (bool ok, nlohmann::json answer, int status)
        {
            const std::lock_guard<std::mutex> guard (lock);
            received.push_back ({ ok, std::move (answer), status });
            // Notifying with the lock held means waitFor can't return, and its caller destroy this
            // object, before the notify is done.
            changed.notify_all();
        };
    }

    // Returns a copy of whatever has come when count is reached or the time is up, so a time-out
    // shows only as a short vector and callers have to check its size. A time-out of 0 just takes
    // a snapshot.
    std::vector<Outcome> waitFor (size_t count, int timeoutMs = 60000)
    {
        std::unique_lock<std::mutex> guard (lock);
        changed.wait_for (guard, std::chrono::milliseconds (timeoutMs), [&] { return received.size() >= count; });
        return received;
    }

private:
    std::mutex lock;
    std::condition_variable changed;
    std::vector<Outcome> received;
};

// Passing false, true as the last two arguments has the callback run before sendRequest returns,
// so it may write to the local outcome by reference. Tests of background requests pass true, false
// and collect through callbacks that live longer.
Outcome sendNow (Server& server, Server::RequestKind kind, Server::Parameters params = {})
{
    Outcome outcome;
    server.sendRequest (
        kind,
        std::move (params),
        [&outcome] (bool ok, nlohmann::json answer, int status) { outcome = { ok, std::move (answer), status }; },
        false,
        true);
    return outcome;
}

// Turns login's callback into a return value, which works because login calls back before it
// returns; otherwise NotLoggedIn would come out. Mail and password are read as UTF-8, so the bytes
// C3 A9 arrive as one é, not two characters.
Server::LoginState signIn (Server& server, const std::string& mail, const std::string& password)
{
    auto state = Server::LoginState::NotLoggedIn;
    server.login (juce::String::fromUTF8 (mail.c_str()), juce::String::fromUTF8 (password.c_str()), [&state] (Server::LoginState s) { state = s; });
    return state;
}

std::string bearerOf (const LocalService::Request& request)
{
    return request.header ("Authorization");
}

/** A port on 127.0.0.1 where nothing listens: bound but never listening,
    so no other process can take it while the test runs. */
class RefusingPort
{
public:
    RefusingPort()
    {
        // Port 0 asks the system for a free port, and getsockname reads back the one it picked. If
        // any call fails, port stays 0.
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
        socklen_t length = sizeof (address);

        if (fd >= 0
            && ::bind (fd, reinterpret_cast<sockaddr*> (&address), sizeof (address)) == 0
            && ::getsockname (fd, reinterpret_cast<sockaddr*> (&address), &length) == 0)
            port = ntohs (address.sin_port);
    }

    ~RefusingPort()
    {
        if (fd >= 0)
            ::close (fd);
    }

    juce::String getBaseUrl() const { return "http://127.0.0.1:" + juce::String (port) + "/"; }

private:
    int fd = ::socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int port = 0;
};
} // namespace

//==============================================================================
TEST (ServerEncoding, FormValuesAreEscapedBytewise)
{
    struct Case
    {
        const char* value;
        const char* expected;
    };

    // Space becomes %20, not +, and ~ is escaped although many encoders leave it. é is the two
    // UTF-8 bytes C3 A9 and gets one escape for each.
    const Case cases[] {
        { "plain", "plain" },
        { "a b", "a%20b" },
        { "a&b=c", "a%26b%3Dc" },
        { "\xc3\xa9", "%C3%A9" },
        { "~", "%7E" },
        { "12;7", "12%3B7" },
        { ",$_-.*!'()", ",$_-.*!'()" },
        { "+/?#%", "%2B%2F%3F%23%25" },
        { "line\r\nnext", "line%0D%0Anext" },
        { "", "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value);
        EXPECT_EQ (Server::escapeFormValue (juce::String::fromUTF8 (c.value)), juce::String (c.expected));
    }

    // Pairs come out sorted by key whatever order they were given in: version, user, exportType
    // becomes exportType, user, version. An empty value keeps its key, as in fxPackIds=.
    EXPECT_EQ (Server::encodeForm ({ { "version", "1.2.24" }, { "user", "a b@c" }, { "exportType", "video" } }),
               "exportType=video&user=a%20b%40c&version=1.2.24");
    EXPECT_EQ (Server::encodeForm ({ { "fxPackIds", "" }, { "packageIds", "12;7" } }), "fxPackIds=&packageIds=12%3B7");
}

TEST (ServerEncoding, SignInBodyIsValidJsonForEveryPassword)
{
    EXPECT_EQ (Server::encodeJson ({ { "password", "p" }, { "username", "m@x.test" } }),
               "{\r\n  \"password\": \"p\",\r\n  \"username\": \"m@x.test\"\r\n}");

    const char* passwords[] { "quote\"back\\slash", "bell\x07tab\tnew\nline\r", "caf\xc3\xa9 \xf0\x9f\x8e\xb5", "{\"a\":1}", "" };

    for (const auto* password : passwords)
    {
        SCOPED_TRACE (password);
        const auto body = Server::encodeJson ({ { "password", juce::String::fromUTF8 (password) }, { "username", "m" } });

        // Parsing the body back and comparing covers the escaping without spelling it out per
        // password; a quote or control character left bare would make parse throw.
        nlohmann::json parsed;
        ASSERT_NO_THROW (parsed = nlohmann::json::parse (body));
        EXPECT_EQ (parsed["password"], password);

        // Plain char may be signed, in which case byte 0xC3 would be -61 and pass the comparison;
        // the cast makes it 195.
        for (const auto c : body)
            EXPECT_LT (static_cast<unsigned char> (c), 0x80) << "non-ASCII is written as \\u escapes";
    }
}

TEST (ServerEncoding, JoinStringsAndArrayTexts)
{
    struct JoinCase
    {
        std::vector<std::string> parts;
        const char* expected;
    };

    // The separator goes in only once the result is non-empty, so leading empty parts vanish while
    // later ones count: "", "a" gives "a", but "a", "" gives "a;" and "a", "", "b" gives "a;;b".
    const JoinCase joins[] {
        { {}, "" }, { { "", "a" }, "a" }, { { "a", "", "b" }, "a;;b" }, { { "a", "" }, "a;" }, { { "", "" }, "" }, { { "12", "7" }, "12;7" },
    };

    for (const auto& c : joins)
        EXPECT_EQ (joinStrings (c.parts, ";"), c.expected);

    struct ArrayCase
    {
        const char* answer;
        const char* expected;
    };

    // Only an array held by a member of a top-level object gives text. It is written without
    // spaces and with object keys sorted, so {"z": 1, "a": "x"} becomes {"a":"x","z":1}; a string,
    // null, a missing member and a top-level array leave the target empty.
    const ArrayCase arrays[] {
        { R"({"packages": [ {"z": 1, "a": "x"}, 2 ]})", R"([{"a":"x","z":1},2])" },
        { R"({"packages": "[1]"})", "" },
        { R"({"packages": null})", "" },
        { R"({"other": []})", "" },
        { R"([[1]])", "" },
    };

    for (const auto& c : arrays)
    {
        SCOPED_TRACE (c.answer);
        juce::String target;
        getJsonArrayText (nlohmann::json::parse (c.answer), "packages", target);
        EXPECT_EQ (target, c.expected);
    }
}

TEST (ServerEncoding, AnswerCheck)
{
    // Fifty thousand nested arrays: reading it as an answer would overflow
    // the stack in the dumps that follow.
    const auto deepAnswer = "{\"packages\":" + std::string (50000, '[') + std::string (50000, ']') + "}";

    struct Case
    {
        const char* body;
        bool ok;
        bool isNull;
    };

    // ok and isNull are separate: a null errCode in the top-level object marks failure yet the
    // parsed answer is kept, whereas unreadable text gives failure and null. errCode 17, or a null
    // one nested in an array, is no failure, and a bare 3 is a valid answer.
    const Case cases[] {
        { "", false, true },
        { "{not json", false, true },
        { "{}", true, false },
        { "[]", true, false },
        { "3", true, false },
        { R"({"errCode": null})", false, false },
        { R"({"errCode": 17})", true, false },
        { R"({"errCode": "x"})", true, false },
        { R"([{"errCode": null}])", true, false },
        { deepAnswer.c_str(), false, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.body).substr (0, 40));
        // Starts as the opposite of the expected value, so parseResponse has to set it in every
        // case.
        bool ok = ! c.ok;
        const auto answer = Server::parseResponse (c.body, ok);
        EXPECT_EQ (ok, c.ok);
        EXPECT_EQ (answer.is_null(), c.isNull);
    }
}

// The environment belongs to the whole process, so the variable is cleared at the end as well as
// the start to keep later tests on the default.
TEST (ServerBaseUrl, DefaultsToTheLocalServiceAndFollowsTheEnvironment)
{
    ::unsetenv ("VELMORA_SERVICE_URL");
    EXPECT_EQ (Server::defaultBaseUrl(), "http://127.0.0.1:47815/");

    ::setenv ("VELMORA_SERVICE_URL", "http://127.0.0.1:9000/velmora", 1);
    // The slash is added when the variable lacks one; without it the request path would run into
    // the base, as in velmoraapi/private/user_info.
    EXPECT_EQ (Server::defaultBaseUrl(), "http://127.0.0.1:9000/velmora/");
    EXPECT_EQ (Server().getRequestUrl (Server::RequestKind::UserInfo), "http://127.0.0.1:9000/velmora/api/private/user_info");

    ::unsetenv ("VELMORA_SERVICE_URL");
}

//==============================================================================
TEST (ServerRequests, StatusTable)
{
    LocalService service;
    Server server (service.getBaseUrl());

    struct Case
    {
        const char* name;
        nlohmann::json script;
        bool ok;
        nlohmann::json answer;
        int status;
    };

    const auto object = nlohmann::json { { "build", "9.9.9" } };
    // Status and success are separate: a 200 still fails with a null errCode, an empty body or
    // broken JSON. A status of 500 drops even a valid body, while a connection that gives no
    // status reports 0. The endless body keeps its 200 but is cut off, so its answer is null.
    const std::vector<Case> cases {
        { "200 object", { { "json", object } }, true, object, 200 },
        { "errCode null", { { "json", { { "errCode", nullptr }, { "message", "m" } } } }, false, { { "errCode", nullptr }, { "message", "m" } }, 200 },
        { "errCode 17", { { "json", { { "errCode", 17 } } } }, true, { { "errCode", 17 } }, 200 },
        { "empty array", { { "json", nlohmann::json::array() } }, true, nlohmann::json::array(), 200 },
        { "empty body", { { "body", "" } }, false, nullptr, 200 },
        { "not JSON", { { "body", "{\"build\": " } }, false, nullptr, 200 },
        { "500 drops the body", { { "status", 500 }, { "json", object } }, false, nullptr, 500 },
        { "404", { { "status", 404 } }, false, nullptr, 404 },
        { "401 without sign-in again", { { "status", 401 } }, false, nullptr, 401 },
        { "connection dropped", { { "close", true } }, false, nullptr, 0 },
        { "an answer without end, cut at its bound", { { "endless", true } }, false, nullptr, 200 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto script = c.script;
        script["path"] = "api/latest_version";
        service.script (script);

        const auto outcome = sendNow (server, Server::RequestKind::LatestVersion);
        EXPECT_EQ (outcome.ok, c.ok);
        EXPECT_EQ (outcome.answer, c.answer);
        EXPECT_EQ (outcome.status, c.status);
    }

    const RefusingPort refusing;
    Server nowhere (refusing.getBaseUrl(), 2000);
    const auto outcome = sendNow (nowhere, Server::RequestKind::LatestVersion);
    EXPECT_FALSE (outcome.ok);
    EXPECT_TRUE (outcome.answer.is_null());
    EXPECT_EQ (outcome.status, 0);
}

TEST (ServerRequests, FailedStatusIsPrintedWithoutLineEnd)
{
    LocalService service;
    Server server (service.getBaseUrl());
    service.script ({ { "path", "api/private/log" }, { "status", 500 } });

    testing::internal::CaptureStdout();
    sendNow (server, Server::RequestKind::Log, { { "user", "x" } });
    const auto printed = testing::internal::GetCapturedStdout();

    EXPECT_NE (printed.find ("Server request " + service.getBaseUrl().toStdString() + "api/private/log\r\n"), std::string::npos);
    EXPECT_NE (printed.find ("Status code: 500\r\nResponse headers: \r\n"), std::string::npos);
    // The expected text is exactly 36 characters, so comparing the last 36 proves nothing follows
    // it, not even a line end.
    EXPECT_EQ (printed.substr (printed.size() - 36), "Failed to connect, status code = 500");
}

TEST (ServerRequests, HeadersAndBodiesAsSent)
{
    LocalService service;
    Server server (service.getBaseUrl());

    // Before any sign-in the bearer is empty.
    Outcomes outcomes;
    // Waiting for this one before signing in makes it requests[0] and the sign-in requests[1].
    server.sendRequest (Server::RequestKind::LatestVersion, {}, outcomes.callback(), true, false);
    ASSERT_EQ (outcomes.waitFor (1).size(), 1u);

    ASSERT_EQ (signIn (server, "anna@example.test", "open sesame"), Server::LoginState::LoggedIn);
    const auto token = server.getToken();
    ASSERT_EQ (service.tokenNumber (token), 1);
    // These six calls bring the total to eight with the two before. Some run in the background, so
    // they may reach the service in another order, and the checks below look bodies up by path.
    server.getAssets ({}, { "12", "7" }, {});
    server.logExport (3, 95, "video", 0);
    server.logUser ("anna@example.test");
    server.pushCrashLog ("VELMORA - Log File\r\nboom (x) 100%\r\n");
    server.getUserInfo ({});
    server.getPackages ({});

    const auto requests = service.waitForRequests ({}, 8);
    ASSERT_EQ (requests.size(), 8u);

    const auto& version = requests[0];
    EXPECT_EQ (version.method, "POST");
    EXPECT_EQ (version.path, "api/latest_version");
    EXPECT_TRUE (version.hasHeader ("Authorization"));
    EXPECT_EQ (juce::String (bearerOf (version)).trimEnd(), "Bearer");
    EXPECT_EQ (version.body, "");
    EXPECT_EQ (version.header ("Content-Length"), "0");

    const auto& login = requests[1];
    EXPECT_EQ (login.header ("Content-Type"), "application/json");
    EXPECT_FALSE (login.hasHeader ("Authorization"));
    // The service never records a password; that it arrives unchanged shows
    // in the sign-ins of PasswordsReachTheServiceUnchanged.
    EXPECT_EQ (nlohmann::json::parse (login.body), (nlohmann::json { { "password", "********" }, { "username", "anna@example.test" } }));
    EXPECT_EQ (login.body.find ("open sesame"), std::string::npos);

    // The name depends on the machine running the test, so it goes through the same escaping,
    // which FormValuesAreEscapedBytewise checks by itself.
    const auto os = Server::escapeFormValue (juce::SystemStats::getOperatingSystemName()).toStdString();
    // Keys are sorted and differ between requests: the crash report says build_version and
    // os_version where the logs say version and operatingSystem. The ids "12" and "7" are joined
    // to 12;7 and escaped to 12%3B7; the empty id list still sends fxPackIds=.
    const std::map<std::string, std::string> expectedBodies {
        { "api/v2/private/assets", "fxPackIds=&packageIds=12%3B7" },
        { "api/private/logExport", "exportType=video&length=95&operatingSystem=" + os + "&packageId=3&result=0&version=1.2.24" },
        { "api/private/log", "operatingSystem=" + os + "&user=anna%40example.test&version=1.2.24" },
        { "api/private/push_crashlog", "build_version=1.2.24&log_text=VELMORA%20-%20Log%20File%0D%0Aboom%20(x)%20100%25%0D%0A&os_version=" + os },
        { "api/private/user_info", "" },
        { "api/v2/private/packages", "" },
    };

    for (size_t i = 2; i < requests.size(); ++i)
    {
        SCOPED_TRACE (requests[i].path);
        EXPECT_EQ (requests[i].method, "POST");
        // The log never holds the token; the sign-in that handed it out
        // tells which one came.
        EXPECT_EQ (bearerOf (requests[i]), "Bearer ********");
        EXPECT_EQ (requests[i].token, service.tokenNumber (token));
        ASSERT_EQ (expectedBodies.count (requests[i].path), 1u);
        EXPECT_EQ (requests[i].body, expectedBodies.at (requests[i].path));
        EXPECT_EQ (requests[i].header ("Content-Type"), "application/x-www-form-urlencoded");
    }
}

//==============================================================================
TEST (ServerRequests, A401SignsInAgainAndResendsOnce)
{
    LocalService service;

    {
        SCOPED_TRACE ("expired token: sign in again, resend with the new token");
        Server server (service.getBaseUrl());
        ASSERT_EQ (signIn (server, "anna@example.test", "open sesame"), Server::LoginState::LoggedIn);
        const auto oldToken = server.getToken();
        service.revokeTokens();

        Outcomes outcomes;
        server.sendRequest (Server::RequestKind::UserInfo, {}, outcomes.callback(), true, false);
        const auto received = outcomes.waitFor (1);
        ASSERT_EQ (received.size(), 1u);
        EXPECT_TRUE (received[0].ok);
        EXPECT_EQ (received[0].status, 200);
        EXPECT_EQ (received[0].answer["firstName"], "Anna");

        const auto userInfo = service.getRequests ("api/private/user_info");
        ASSERT_EQ (userInfo.size(), 2u);
        EXPECT_EQ (userInfo[0].token, service.tokenNumber (oldToken));
        EXPECT_EQ (userInfo[1].token, service.tokenNumber (server.getToken()));
        // Numbers count up as tokens are handed out: the first sign-in got 1 and the one after the
        // 401 got 2.
        EXPECT_EQ (userInfo[1].token, userInfo[0].token + 1);
        EXPECT_NE (server.getToken(), oldToken);
        EXPECT_EQ (service.getRequests ("api/login_check").size(), 2u);
        EXPECT_EQ (server.getNumPending(), 2u) << "the resend runs in the background too";
    }

    struct Case
    {
        const char* name;
        std::vector<nlohmann::json> scripts;
        size_t userInfoRequests;
        size_t loginRequests;
    };

    // The first sign-in counts too, so two login requests mean exactly one more. Only a successful
    // one leads to a resend: with a second 401 user_info is asked twice, with a rejected or failed
    // sign-in once. The callback gets 401 in all three, even where the sign-in answered 500.
    const std::vector<Case> cases {
        { "second 401 ends it", { { { "path", "api/private/user_info" }, { "status", 401 }, { "times", 2 } } }, 2, 2 },
        { "sign-in again rejected",
          { { { "path", "api/private/user_info" }, { "status", 401 } }, { { "path", "api/login_check" }, { "status", 401 } } },
          1,
          2 },
        { "sign-in again fails", { { { "path", "api/private/user_info" }, { "status", 401 } }, { { "path", "api/login_check" }, { "status", 500 } } }, 1, 2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        service.reset();
        auto server = std::make_unique<Server> (service.getBaseUrl());
        ASSERT_EQ (signIn (*server, "anna@example.test", "open sesame"), Server::LoginState::LoggedIn);

        // Scripted after the first sign-in; set earlier, the login_check scripts would hit that
        // one.
        for (const auto& script : c.scripts)
            service.script (script);

        Outcomes outcomes;
        server->sendRequest (Server::RequestKind::UserInfo, {}, outcomes.callback(), true, false);
        const auto received = outcomes.waitFor (1);
        ASSERT_EQ (received.size(), 1u);
        EXPECT_FALSE (received[0].ok);
        EXPECT_TRUE (received[0].answer.is_null());
        EXPECT_EQ (received[0].status, 401);

        server.reset(); // waits for anything still running
        EXPECT_EQ (service.getRequests ("api/private/user_info").size(), c.userInfoRequests);
        EXPECT_EQ (service.getRequests ("api/login_check").size(), c.loginRequests);
        // A time-out of 0 is enough, since the destroyed server can't call back any more.
        EXPECT_EQ (outcomes.waitFor (2, 0).size(), 1u) << "the callback runs exactly once";
    }
}

TEST (ServerOperations, LoginStateTable)
{
    LocalService service;

    struct Case
    {
        const char* name;
        std::optional<nlohmann::json> script;
        const char* password;
        Server::LoginState expected;
        bool tokenReplaced;
    };

    // A token member of the wrong type, null included, counts as Rejected; no token at all, an
    // unreadable answer or a 500 is Failed. A null errCode wins over a token that is there, while
    // errCode 17 does not. The nullopt rows leave the answer to the service's own password check.
    const std::vector<Case> cases {
        { "token string", std::nullopt, "open sesame", Server::LoginState::LoggedIn, true },
        { "wrong password: 401", std::nullopt, "wrong", Server::LoginState::Rejected, false },
        { "token not a string", nlohmann::json { { "json", { { "token", 42 } } } }, "open sesame", Server::LoginState::Rejected, false },
        { "token null", nlohmann::json { { "json", { { "token", nullptr } } } }, "open sesame", Server::LoginState::Rejected, false },
        { "no token", nlohmann::json { { "json", { { "message", "hi" } } } }, "open sesame", Server::LoginState::Failed, false },
        { "errCode null with a token",
          nlohmann::json { { "json", { { "errCode", nullptr }, { "token", "t" } } } },
          "open sesame",
          Server::LoginState::Failed,
          false },
        { "errCode 17 with a token", nlohmann::json { { "json", { { "errCode", 17 }, { "token", "t17" } } } }, "open sesame", Server::LoginState::LoggedIn, true },
        { "500", nlohmann::json { { "status", 500 }, { "json", { { "token", "t" } } } }, "open sesame", Server::LoginState::Failed, false },
        { "not JSON", nlohmann::json { { "body", "token" } }, "open sesame", Server::LoginState::Failed, false },
        { "array", nlohmann::json { { "json", nlohmann::json::array ({ "token" }) } }, "open sesame", Server::LoginState::Failed, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Server server (service.getBaseUrl());
        ASSERT_EQ (signIn (server, "anna@example.test", "open sesame"), Server::LoginState::LoggedIn);
        // Each case starts signed in, which lets it show that a failed sign-in keeps the earlier
        // token instead of clearing it.
        const auto before = server.getToken();

        if (c.script)
        {
            auto script = *c.script;
            script["path"] = "api/login_check";
            service.script (script);
        }

        EXPECT_EQ (signIn (server, "anna@example.test", c.password), c.expected);
        EXPECT_EQ (server.getToken() != before, c.tokenReplaced);
        EXPECT_FALSE (server.getToken().empty());
    }

    const RefusingPort refusing;
    Server nowhere (refusing.getBaseUrl(), 2000);
    EXPECT_EQ (signIn (nowhere, "anna@example.test", "open sesame"), Server::LoginState::Failed);
    EXPECT_EQ (nowhere.getToken(), "");
}

TEST (ServerOperations, PasswordsReachTheServiceUnchanged)
{
    // Each would be changed by a missed step: quotes and line ends by bad JSON escaping, é and the
    // four-byte character by a wrong charset, %20&=+ by form encoding or decoding.
    const char* passwords[] { "quote\"back\\slash", "tab\tnew\nline\r", "caf\xc3\xa9 \xf0\x9f\x8e\xb5", "{\"a\":1}", "%20&=+" };

    LocalService::Options options;
    options.users.clear();

    for (size_t i = 0; i < std::size (passwords); ++i)
        options.users.push_back ({ "user" + std::to_string (i) + "@example.test", passwords[i] });

    LocalService service (options);
    Server server (service.getBaseUrl());

    for (const auto& user : options.users)
    {
        SCOPED_TRACE (user.password);
        EXPECT_EQ (signIn (server, user.mail, user.password), Server::LoginState::LoggedIn);
        // An added x must be refused, which shows that the service really compares the password.
        EXPECT_EQ (signIn (server, user.mail, user.password + "x"), Server::LoginState::Rejected);
    }

    for (const auto& request : service.getRequests ("api/login_check"))
        EXPECT_EQ (nlohmann::json::parse (request.body)["password"], "********");
}

TEST (ServerOperations, UserDetailsKeepDefaultsForMissingOrMistypedMembers)
{
    LocalService service;

    struct Case
    {
        const char* name;
        nlohmann::json script;
        bool calledBack;
        const char* firstName;
        const char* lastName;
        bool isSuperUser;
    };

    // Members are judged one by one: with firstName 7 and isSuperUser 1 both keep their defaults,
    // yet lastName "Berg" is taken. An array counts as an answer without members and still calls
    // back; a failed request doesn't call back at all.
    const std::vector<Case> cases {
        { "all members", { { "json", { { "firstName", "Anna" }, { "lastName", "Berg" }, { "isSuperUser", true } } } }, true, "Anna", "Berg", true },
        { "no lastName", { { "json", { { "firstName", "Anna" } } } }, true, "Anna", "", false },
        { "empty object", { { "json", nlohmann::json::object() } }, true, "", "", false },
        { "null members", { { "json", { { "firstName", "Anna" }, { "lastName", nullptr }, { "isSuperUser", nullptr } } } }, true, "Anna", "", false },
        { "mistyped members", { { "json", { { "firstName", 7 }, { "lastName", "Berg" }, { "isSuperUser", 1 } } } }, true, "", "Berg", false },
        { "not an object", { { "json", nlohmann::json::array ({ 1 }) } }, true, "", "", false },
        { "errCode null", { { "json", { { "errCode", nullptr }, { "firstName", "Anna" } } } }, false, "", "", false },
        { "500", { { "status", 500 } }, false, "", "", false },
        { "not JSON", { { "body", "<html>" } }, false, "", "", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto script = c.script;
        script["path"] = "api/private/user_info";
        service.script (script);

        // Needed because failed and empty answers leave the same empty strings; only the count
        // tells them apart.
        std::atomic<int> calls { 0 };
        // Plain variables that the callback writes while the request runs, so they may be read
        // only after the server's destructor has waited.
        juce::String firstName, lastName;
        bool isSuperUser = false;

        {
            Server server (service.getBaseUrl());
            server.getUserInfo (
                [&] (bool ok, juce::String first, juce::String last, bool superUser)
                {
                    EXPECT_TRUE (ok);
                    firstName = first;
                    lastName = last;
                    isSuperUser = superUser;
                    ++calls;
                });
        } // the destructor waits for the request

        EXPECT_EQ (calls, c.calledBack ? 1 : 0);
        EXPECT_EQ (firstName, c.firstName);
        EXPECT_EQ (lastName, c.lastName);
        EXPECT_EQ (isSuperUser, c.isSuperUser);
    }
}

TEST (ServerOperations, LatestVersionAndCatalogueAnswers)
{
    LocalService service;
    Server server (service.getBaseUrl());

    struct VersionCase
    {
        nlohmann::json script;
        std::optional<std::string> build;
    };

    // An empty optional means the callback never ran: a build that is a number, a missing one and
    // a 503 are all passed over in silence.
    const std::vector<VersionCase> versions {
        { { { "json", { { "build", "1.3.0" } } } }, "1.3.0" },
        { { { "json", { { "build", 130 } } } }, std::nullopt },
        { { { "json", { { "version", "1.3.0" } } } }, std::nullopt },
        { { { "status", 503 } }, std::nullopt },
    };

    for (const auto& c : versions)
    {
        SCOPED_TRACE (c.script.dump());
        auto script = c.script;
        script["path"] = "api/latest_version";
        service.script (script);

        std::optional<std::string> build;
        {
            Server local (service.getBaseUrl());
            local.getLatestVersion ([&build] (juce::String text) { build = text.toStdString(); });
        }
        EXPECT_EQ (build, c.build);
    }

    struct CatalogueCase
    {
        const char* name;
        nlohmann::json script;
        bool ok;
        std::vector<std::string> texts;
    };

    // The texts come in the order packages, samples, tagCollections, fxPacks, fxSamples. A string
    // instead of an array or a missing member empties its own slot and leaves ok true; a failed
    // request or an answer nested too deep gives false and five empty texts.
    const std::vector<CatalogueCase> catalogues {
        { "arrays",
          { { "json", { { "packages", { { { "id", 1 }, { "name", "P" } } } }, { "samples", nlohmann::json::array() }, { "tagCollections", { 1, 2 } }, { "fxPacks", nlohmann::json::array() }, { "fxSamples", { "x" } } } } },
          true,
          { R"([{"id":1,"name":"P"}])", "[]", "[1,2]", "[]", R"(["x"])" } },
        { "a string and a missing member",
          { { "json", { { "packages", "[]" }, { "samples", { 1 } } } } },
          true,
          { "", "[1]", "", "", "" } },
        { "failed", { { "status", 500 } }, false, { "", "", "", "", "" } },
        { "nested fifty thousand deep",
          { { "body", "{\"packages\":" + std::string (50000, '[') + std::string (50000, ']') + "}" } },
          false,
          { "", "", "", "", "" } },
    };

    for (const auto& c : catalogues)
    {
        SCOPED_TRACE (c.name);
        auto script = c.script;
        script["path"] = "api/v2/private/packages";
        service.script (script);

        std::vector<std::string> texts;
        bool ok = ! c.ok;
        // The callback has run when getPackages returns. On failure it runs too, unlike
        // getUserInfo's: had it not, texts would have no elements instead of five empty ones.
        server.getPackages (
            [&] (bool success, juce::String a, juce::String b, juce::String d, juce::String e, juce::String f)
            {
                ok = success;
                texts = { a.toStdString(), b.toStdString(), d.toStdString(), e.toStdString(), f.toStdString() };
            });

        EXPECT_EQ (ok, c.ok);
        EXPECT_EQ (texts, c.texts);
    }

    service.script ({ { "path", "api/v2/private/assets" }, { "json", { { "packages", { 1 } }, { "samples", "no" } } } });
    std::vector<std::string> assetTexts;
    server.getAssets ([&] (bool ok, juce::String a, juce::String b, juce::String d)
                      { assetTexts = { ok ? "ok" : "failed", a.toStdString(), b.toStdString(), d.toStdString() }; },
                      { "1" },
                      { "2" });
    EXPECT_EQ (assetTexts, (std::vector<std::string> { "ok", "[1]", "", "" }));
}

//==============================================================================
TEST (ServerLifetime, DestructorWaitsForEveryRequestAndSurvivesThrowingCallbacks)
{
    LocalService service;
    std::vector<std::string> finished;
    std::mutex finishedLock;

    // Holds the name by value, since the lambda outlives this call, and finished and its lock by
    // reference; both are declared outside the server's scope, so they are still there when the
    // last request calls back.
    const auto record = [&] (std::string name)
    {
        return [&, name] (bool, nlohmann::json, int)
        {
            const std::lock_guard<std::mutex> guard (finishedLock);
            finished.push_back (name);
        };
    };

    {
        Server server (service.getBaseUrl());
        ASSERT_EQ (signIn (server, "anna@example.test", "open sesame"), Server::LoginState::LoggedIn);

        // The delay of 0.6 keeps both log requests open past the 401 that comes at 0.3, so the
        // destructor is already waiting when the sign-in again starts.
        service.script ({ { "path", "api/private/log" }, { "delay", 0.6 }, { "times", 2 } });
        server.sendRequest (Server::RequestKind::Log, {}, record ("older"), true, false);
        server.sendRequest (Server::RequestKind::Log, {}, record ("newer"), true, false);

        // This one is answered 401 while the destructor already waits: its
        // sign-in again and resend join the list during the wait.
        service.script ({ { "path", "api/private/user_info" }, { "delay", 0.3 }, { "status", 401 } });
        server.sendRequest (Server::RequestKind::UserInfo, {}, record ("resent"), true, false);

        // An exception that left a thread function would end the process, so getting past this
        // scope shows it was caught. This request records no name.
        server.sendRequest (
            Server::RequestKind::LatestVersion, {}, [] (bool, nlohmann::json, int) { throw std::runtime_error ("callback failed"); }, true, false);
    }

    std::sort (finished.begin(), finished.end());
    EXPECT_EQ (finished, (std::vector<std::string> { "newer", "older", "resent" }));
    EXPECT_EQ (service.getRequests ("api/private/user_info").size(), 2u);
}

TEST (ServerLifetime, AServiceThatNeverAnswersDoesNotHangTheCaller)
{
    LocalService service;
    service.script ({ { "path", "api/v2/private/packages" }, { "delay", 30 } });

    // The service would hold its answer for 30, far past the limit of 10 seconds below; the 1000
    // given here is what ends the wait.
    Server server (service.getBaseUrl(), 1000);
    const auto start = std::chrono::steady_clock::now();
    const auto outcome = sendNow (server, Server::RequestKind::PackagesV2);
    const auto waited = std::chrono::steady_clock::now() - start;

    EXPECT_FALSE (outcome.ok);
    EXPECT_TRUE (outcome.answer.is_null());
    EXPECT_LT (waited, std::chrono::seconds (10)) << "bounded by the stall time-out, not by the service";
}

TEST (ServerLifetime, ConcurrentSignInsAndRequestsKeepHeadersWhole)
{
    LocalService service;

    {
        Server server (service.getBaseUrl());
        ASSERT_EQ (signIn (server, "anna@example.test", "open sesame"), Server::LoginState::LoggedIn);

        std::vector<std::thread> threads;

        for (int t = 0; t < 6; ++t)
        {
            threads.emplace_back (
                [&server, t]
                {
                    for (int i = 0; i < 3; ++i)
                    {
                        // Even t signs in for i = 0 and 2 and logs for i = 1; odd t does the
                        // reverse. Three threads of each kind make 9 sign-ins and 9 log requests,
                        // and the sign-in before the threads brings login_check to 10.
                        if ((t + i) % 2 == 0)
                            server.login ("anna@example.test", "open sesame", [] (Server::LoginState) {});
                        else
                            server.logUser ("anna@example.test");
                    }
                });
        }

        // Threads have to be joined inside the scope, as they use server by reference; its
        // destructor then waits for the log requests.
        for (auto& thread : threads)
            thread.join();
    }

    // Every token the service hands out stays valid, so no request may be
    // refused; a torn read of the stored token would send something else.
    EXPECT_EQ (service.getRequests ("api/login_check").size(), 10u);

    const auto logs = service.getRequests ("api/private/log");
    EXPECT_EQ (logs.size(), 9u);

    for (const auto& log : logs)
    {
        EXPECT_EQ (bearerOf (log), "Bearer ********");
        EXPECT_GT (log.token, 0) << "a token the service handed out";
    }
}
