// The local service is what the program's tests and its demo run talk to;
// these checks pin the parts of it that other suites rely on.

#include "support/LocalService.h"

#include "services/web/Server.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
/** A two-file catalogue folder laid out as the catalogue generator writes it. */
juce::File makeCatalogue()
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("catalogue");
    folder.getChildFile ("files/7").createDirectory();
    folder.getChildFile ("files/7/loop one.wav").replaceWithText ("RIFF-bytes-of-a-loop");

    const nlohmann::json catalogue {
        { "packages", { { { "id", 7 }, { "name", "Seven" }, { "tempo", 120 } } } },
        { "samples", { { { "id", 70 }, { "package", 7 }, { "name", "loop one.wav" } } } },
        { "tagCollections", nlohmann::json::array() },
        { "fxPacks", nlohmann::json::array() },
    };
    const nlohmann::json assets {
        { "packages", { { { "id", 7 }, { "imageUrl", "{{BASE_URL}}files/7/cover.png" } } } },
        { "samples", { { { "id", 70 }, { "sampleUrl", "{{BASE_URL}}files/7/loop%20one.wav" } } } },
        { "fxSamples", nlohmann::json::array() },
    };

    folder.getChildFile ("catalogue.json").replaceWithText (catalogue.dump());
    folder.getChildFile ("assets.json").replaceWithText (assets.dump());
    return folder;
}

struct Download
{
    int status = 0;
    std::string body;
};

Download download (const juce::String& url)
{
    int status = 0;
    Download result;
    auto stream = juce::URL (url).createInputStream (juce::URL::InputStreamOptions (juce::URL::ParameterHandling::inAddress).withStatusCode (&status));

    if (stream != nullptr)
        result.body = stream->readEntireStreamAsString().toStdString();

    result.status = status;
    return result;
}
} // namespace

TEST (LocalService, ServesTheCatalogueWithItsOwnAddressAndTheFiles)
{
    LocalService::Options options;
    options.catalogueFolder = makeCatalogue();
    LocalService service (options);
    Server server (service.getBaseUrl());

    std::string packages, samples, fxSamples, sampleUrls;
    bool catalogueOk = false, assetsOk = false;

    auto state = Server::LoginState::NotLoggedIn;
    server.login ("anna@example.test", "open sesame", [&state] (Server::LoginState s) { state = s; });
    ASSERT_EQ (state, Server::LoginState::LoggedIn);

    server.getPackages (
        [&] (bool ok, juce::String p, juce::String s, juce::String, juce::String, juce::String fx)
        {
            catalogueOk = ok;
            packages = p.toStdString();
            samples = s.toStdString();
            fxSamples = fx.toStdString();
        });
    EXPECT_TRUE (catalogueOk);
    EXPECT_EQ (packages, R"([{"id":7,"name":"Seven","tempo":120}])");
    EXPECT_EQ (samples, R"([{"id":70,"name":"loop one.wav","package":7}])");
    EXPECT_EQ (fxSamples, "[]") << "a member missing from the file is an empty array";

    server.getAssets ([&] (bool ok, juce::String, juce::String s, juce::String)
                      {
                          assetsOk = ok;
                          sampleUrls = s.toStdString();
                      },
                      { "7" },
                      {});
    EXPECT_TRUE (assetsOk);

    const auto url = service.getBaseUrl() + "files/7/loop%20one.wav";
    EXPECT_EQ (sampleUrls, R"([{"id":70,"sampleUrl":")" + url.toStdString() + R"("}])");

    struct Case
    {
        const char* name;
        std::optional<nlohmann::json> script;
        juce::String url;
        int status;
        std::string body;
    };

    const std::vector<Case> cases {
        { "a file", std::nullopt, url, 200, "RIFF-bytes-of-a-loop" },
        { "a missing file", std::nullopt, service.getBaseUrl() + "files/7/cover.png", 404, "not found" },
        { "outside the files", std::nullopt, service.getBaseUrl() + "files/%2E%2E/assets.json", 404, "not found" },
        { "scripted failure", nlohmann::json { { "path", "files/7/loop one.wav" }, { "status", 503 } }, url, 503, "scripted failure" },
        { "back to normal", std::nullopt, url, 200, "RIFF-bytes-of-a-loop" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        if (c.script)
            service.script (*c.script);

        const auto result = download (c.url);
        EXPECT_EQ (result.status, c.status);
        EXPECT_EQ (result.body, c.body);
    }

    const auto gets = service.getRequests ("files/7/loop one.wav");
    ASSERT_EQ (gets.size(), 3u);
    EXPECT_EQ (gets[0].method, "GET");
    EXPECT_FALSE (gets[0].hasHeader ("Authorization"));
}

TEST (LocalService, PrivatePathsNeedAHandedOutToken)
{
    LocalService service;
    Server server (service.getBaseUrl());

    const Server::RequestKind privateKinds[] { Server::RequestKind::Log,
                                               Server::RequestKind::LogExport,
                                               Server::RequestKind::Assets,
                                               Server::RequestKind::PushCrashLog,
                                               Server::RequestKind::UserInfo,
                                               Server::RequestKind::PackagesV2,
                                               Server::RequestKind::AssetsV2 };

    const auto statusOf = [&server] (Server::RequestKind kind)
    {
        int status = -1;
        server.sendRequest (kind, {}, [&status] (bool, nlohmann::json, int s) { status = s; }, false, true);
        return status;
    };

    for (const auto kind : privateKinds)
    {
        SCOPED_TRACE (server.getRequestUrl (kind));
        EXPECT_EQ (statusOf (kind), 401) << "before sign-in";
    }

    EXPECT_EQ (statusOf (Server::RequestKind::LatestVersion), 200) << "the version check runs before sign-in";

    server.login ("anna@example.test", "open sesame", [] (Server::LoginState) {});

    for (const auto kind : privateKinds)
    {
        SCOPED_TRACE (server.getRequestUrl (kind));
        EXPECT_EQ (statusOf (kind), 200) << "signed in";
    }

    service.revokeTokens();
    EXPECT_EQ (statusOf (Server::RequestKind::UserInfo), 401) << "a token the service no longer knows";
}

namespace
{
/** A POST with a body, straight to the service; status 0 when nothing came. */
Download post (const juce::String& url, const juce::String& body)
{
    int status = 0;
    Download result;
    auto stream = juce::URL (url).withPOSTData (body).createInputStream (
        juce::URL::InputStreamOptions (juce::URL::ParameterHandling::inPostData).withStatusCode (&status).withHttpRequestCmd ("POST"));

    if (stream != nullptr)
        result.body = stream->readEntireStreamAsString().toStdString();

    result.status = status;
    return result;
}

juce::File writeKey (const juce::String& name, const juce::String& key)
{
    const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (name);
    EXPECT_TRUE (file.replaceWithText (key + "\n"));
    return file;
}

/** The service script's own check: does the service on port prove key? */
int checkOwner (int port, const juce::File& key)
{
    juce::ChildProcess check;
    const juce::StringArray command { "python3", VELMORA_TEST_TOOLS_DIR "/service/velmora_service.py", "--check-owner",
                                      "--port", juce::String (port), "--owner-key", key.getFullPathName() };

    if (! check.start (command, 0) || ! check.waitForProcessToFinish (20000))
        return -1;

    return static_cast<int> (check.getExitCode());
}
} // namespace

TEST (LocalService, ControlPathsExistOnlyWhenAskedFor)
{
    LocalService::Options options;
    options.testControl = false;
    LocalService service (options);

    Server server (service.getBaseUrl());
    auto state = Server::LoginState::NotLoggedIn;
    server.login ("anna@example.test", "open sesame", [&state] (Server::LoginState s) { state = s; });
    ASSERT_EQ (state, Server::LoginState::LoggedIn);

    // Nobody else on the machine can read the sign-ins or script answers.
    const auto base = service.getBaseUrl();
    EXPECT_NE (download (base + "__test/ping").status, 200);
    EXPECT_NE (download (base + "__test/requests").status, 200);
    EXPECT_EQ (download (base + "__test/requests").body.find ("anna"), std::string::npos);
    EXPECT_EQ (post (base + "__test/script", R"({"path": "api/login_check", "json": {"token": "mine"}})").status, 404);
    EXPECT_EQ (post (base + "__test/reset", "").status, 404);
    EXPECT_THROW (service.getRequests(), std::runtime_error);

    server.login ("anna@example.test", "open sesame", [&state] (Server::LoginState s) { state = s; });
    EXPECT_EQ (state, Server::LoginState::LoggedIn);
    EXPECT_NE (server.getToken(), "mine");
}

TEST (LocalService, NeverRecordsAPassword)
{
    const auto logFile = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("requests.jsonl");
    LocalService::Options options;
    options.requestLog = logFile;
    LocalService service (options);
    const auto base = service.getBaseUrl();

    Server server (service.getBaseUrl());
    server.login ("anna@example.test", "open sesame", [] (Server::LoginState) {});
    post (base + "api/login_check", "username=anna&password=open%20sesame");  // not JSON
    post (base + "api/private/log", R"({"password": "open sesame", "note": "kept"})");

    const auto requests = service.getRequests();
    ASSERT_EQ (requests.size(), 3u);
    EXPECT_EQ (nlohmann::json::parse (requests[0].body), (nlohmann::json { { "password", "********" }, { "username", "anna@example.test" } }));
    EXPECT_EQ (requests[1].body, "");
    EXPECT_EQ (nlohmann::json::parse (requests[2].body), (nlohmann::json { { "note", "kept" }, { "password", "********" } }));

    const auto logText = logFile.loadFileAsString();
    juce::StringArray lines;
    lines.addLines (logText.trim());
    ASSERT_EQ (lines.size(), 3);
    EXPECT_FALSE (logText.contains ("open sesame") || logText.contains ("open%20sesame"));

    for (const auto& line : lines)
    {
        juce::MemoryOutputStream body;
        ASSERT_TRUE (juce::Base64::convertFromBase64 (body, juce::String (nlohmann::json::parse (line.toStdString())["bodyBase64"].get<std::string>())));
        EXPECT_FALSE (body.toString().contains ("sesame")) << line;
    }

    struct stat info {};
    ASSERT_EQ (::stat (logFile.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_mode & 0777, 0600u) << "the request log is its owner's only";
}

TEST (LocalService, ProvesItsOwnerOnlyWithTheOwnersKey)
{
    const auto key = writeKey ("owner.key", "4f1c0ffee0ddba11c0de5eed0123456789abcdef");
    const auto otherKey = writeKey ("other.key", "0123456789abcdef0123456789abcdef01234567");

    LocalService::Options options;
    options.ownerKey = key;
    LocalService owned (options);
    LocalService unowned;

    EXPECT_EQ (checkOwner (owned.getPort(), key), 0);
    EXPECT_EQ (checkOwner (owned.getPort(), otherKey), 1);
    EXPECT_EQ (checkOwner (unowned.getPort(), key), 1) << "a service without the key";

    // The proof is never the key itself, and /__owner is never recorded.
    const auto answer = post (owned.getBaseUrl() + "__owner", "a challenge of some length");
    EXPECT_EQ (answer.status, 200);
    EXPECT_EQ (answer.body.size(), 64u);
    EXPECT_EQ (answer.body.find ("4f1c0ffee"), std::string::npos);
    EXPECT_EQ (post (owned.getBaseUrl() + "__owner", "short").status, 400);
    EXPECT_TRUE (owned.getRequests().empty());

    int closedPort = 0;
    {
        const LocalService stopped;
        closedPort = stopped.getPort();
    }
    EXPECT_EQ (checkOwner (closedPort, key), 1) << "nothing listening";
}
