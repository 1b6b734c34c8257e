// The local service is what the program's tests and its demo run talk to;
// these checks pin the parts of it that other suites rely on.

#include "support/LocalService.h"

#include "services/web/Server.h"

#include <gtest/gtest.h>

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
