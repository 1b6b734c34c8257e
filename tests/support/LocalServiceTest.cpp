// The local service is what the program's tests and its demo run talk to;
// these checks pin the parts of it that other suites rely on.

#include "support/LocalService.h"
#include "support/PathState.h"
#include "support/ProgramProcess.h"

#include "services/web/Server.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <grp.h>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
/** A two-file catalogue folder laid out as the catalogue generator writes it. */
juce::File makeCatalogue()
{
    // The folder has a fixed name in the temporary directory, so a second call there writes over
    // the same files.
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("catalogue");
    folder.getChildFile ("files/7").createDirectory();
    folder.getChildFile ("files/7/loop one.wav").replaceWithText ("RIFF-bytes-of-a-loop");

    // There is no "fxSamples" member here: the first test expects the service to hand out an empty
    // array for it.
    const nlohmann::json catalogue {
        { "packages", { { { "id", 7 }, { "name", "Seven" }, { "tempo", 120 } } } },
        { "samples", { { { "id", 70 }, { "package", 7 }, { "name", "loop one.wav" } } } },
        { "tagCollections", nlohmann::json::array() },
        { "fxPacks", nlohmann::json::array() },
    };
    // The service puts its own address in place of {{BASE_URL}}. The file name is escaped here,
    // "loop%20one.wav" for "loop one.wav". The cover image is named but not written, which gives
    // the tests a file that is missing.
    const nlohmann::json assets {
        { "packages", { { { "id", 7 }, { "imageUrl", "{{BASE_URL}}files/7/cover.png" } } } },
        { "samples", { { { "id", 70 }, { "sampleUrl", "{{BASE_URL}}files/7/loop%20one.wav" } } } },
        { "fxSamples", nlohmann::json::array() },
    };

    folder.getChildFile ("catalogue.json").replaceWithText (catalogue.dump());
    folder.getChildFile ("assets.json").replaceWithText (assets.dump());
    return folder;
}

// What came back for one request. The body is kept for refusals too, since the tests compare the
// text of a 404 or 503.
struct Download
{
    int status = 0;
    std::string body;
};

Download download (const juce::String& url)
{
    int status = 0;
    Download result;
    // JUCE writes the status through the pointer while it opens the stream, so the local has to
    // outlive this call and is copied into the result afterwards. When no stream can be opened the
    // body stays empty.
    auto stream = juce::URL (url).createInputStream (juce::URL::InputStreamOptions (juce::URL::ParameterHandling::inAddress).withStatusCode (&status));

    if (stream != nullptr)
        result.body = stream->readEntireStreamAsString().toStdString();

    result.status = status;
    return result;
}
} // namespace

// Goes through the program's own client for the catalogue and through plain downloads for the
// files, so both the rewritten addresses and what lies behind them are checked.
TEST (LocalService, ServesTheCatalogueWithItsOwnAddressAndTheFiles)
{
    LocalService::Options options;
    options.catalogueFolder = makeCatalogue();
    LocalService service (options);
    Server server (service.getBaseUrl());

    std::string packages, samples, fxSamples, sampleUrls;
    bool catalogueOk = false, assetsOk = false;

    auto state = Server::LoginState::NotLoggedIn;
    // The callback writes into a local that the next line reads, so the test counts on login
    // having called back before it returns. The same holds for getPackages and getAssets below.
    server.login ("anna@example.test", "open sesame", [&state] (Server::LoginState s) { state = s; });
    ASSERT_EQ (state, Server::LoginState::LoggedIn);

    // The callback gets its lists by position: packages first, samples second and the effect
    // samples last. The unnamed strings between them are not checked.
    server.getPackages (
        [&] (bool ok, juce::String p, juce::String s, juce::String, juce::String, juce::String fx)
        {
            catalogueOk = ok;
            packages = p.toStdString();
            samples = s.toStdString();
            fxSamples = fx.toStdString();
        });
    EXPECT_TRUE (catalogueOk);
    // Compared as text, so the order of members counts. They come sorted by name: a sample reads
    // id, name, package, although makeCatalogue lists package before name.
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

    // One download against the shared service. Where script has a value it is queued just before
    // the download; nullopt queues nothing.
    struct Case
    {
        const char* name;
        std::optional<nlohmann::json> script;
        juce::String url;
        int status;
        std::string body;
    };

    // The order matters: the 503 is scripted for one answer, and the row after it shows that the
    // real file is served again. "%2E%2E" is an escaped "..", so that row asks for assets.json
    // next to the files folder, a file that does exist; its 404 shows that the path cannot climb
    // out.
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

    // Three of the five rows ask for this file: the first, the scripted failure and the one after
    // it. The scripted answer is logged like a real one, and the log holds the path with its space
    // decoded.
    const auto gets = service.getRequests ("files/7/loop one.wav");
    ASSERT_EQ (gets.size(), 3u);
    EXPECT_EQ (gets[0].method, "GET");
    // download sends no token, so this also shows that catalogue files need no sign-in.
    EXPECT_FALSE (gets[0].hasHeader ("Authorization"));
}

// The same list of requests is sent before and after the sign-in, so the token is the one thing
// that turns 401 into 200.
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
        // Starts at -1, which is no HTTP status, so a callback that had not run by the time
        // sendRequest returned would show up as a mismatch.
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

    // Signs in on the same Server object that statusOf uses, so the requests that follow carry its
    // token.
    server.login ("anna@example.test", "open sesame", [] (Server::LoginState) {});

    for (const auto kind : privateKinds)
    {
        SCOPED_TRACE (server.getRequestUrl (kind));
        EXPECT_EQ (statusOf (kind), 200) << "signed in";
    }

    // The client is not told: it still sends the old token, and the 401 comes from the service
    // having forgotten it.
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
    // With inPostData the URL's parameters would go into the body, so the text is set with
    // withPOSTData and reaches the service as it stands, JSON or not.
    auto stream = juce::URL (url).withPOSTData (body).createInputStream (
        juce::URL::InputStreamOptions (juce::URL::ParameterHandling::inPostData).withStatusCode (&status).withHttpRequestCmd ("POST"));

    if (stream != nullptr)
        result.body = stream->readEntireStreamAsString().toStdString();

    result.status = status;
    return result;
}

/** A folder only this user can enter, as the owner's key needs. */
juce::File privateFolder (const juce::String& name)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (name);
    EXPECT_TRUE (folder.createDirectory());
    // chmod sets the mode exactly, whereas a newly made directory gets whatever the umask leaves
    // of it.
    EXPECT_EQ (::chmod (folder.getFullPathName().toRawUTF8(), 0700), 0);
    return folder;
}

juce::File writeKey (const juce::String& name, const juce::String& key)
{
    // Each key name gets a folder of its own, "owner.key folder" for "owner.key". The service
    // writes its proofs next to the key, so two keys do not share a place for them.
    const auto file = privateFolder (name + " folder").getChildFile (name);
    EXPECT_TRUE (file.replaceWithText (key + "\n"));
    return file;
}

/** The service script's own check: does the service on port prove key? */
int checkOwner (int port, const juce::File& key)
{
    // Gives the script's exit code: the tests expect 0 for a proven owner and 1 for a check that
    // failed. -1 is kept for a check that could not start or took longer than 20 seconds, so it
    // cannot be mistaken for a refusal.
    juce::ChildProcess check;
    const juce::StringArray command { juce::String (LocalService::python()), LocalService::scriptFile().getFullPathName(), "--check-owner",
                                      "--port", juce::String (port), "--owner-key", key.getFullPathName() };

    if (! check.start (command, 0) || ! check.waitForProcessToFinish (20000))
        return -1;

    return static_cast<int> (check.getExitCode());
}
} // namespace

// Signs in first, so that there is a sign-in the log could give away, then tries the control paths
// from outside and through the fixture.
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
    // For the reads it is enough that they are not answered with 200 and that the user's name does
    // not appear; the POSTs below are pinned to 404.
    EXPECT_NE (download (base + "__test/ping").status, 200);
    EXPECT_NE (download (base + "__test/requests").status, 200);
    EXPECT_EQ (download (base + "__test/requests").body.find ("anna"), std::string::npos);
    EXPECT_EQ (post (base + "__test/script", R"({"path": "api/login_check", "json": {"token": "mine"}})").status, 404);
    EXPECT_EQ (post (base + "__test/reset", "").status, 404);
    // control throws on a status other than 200, so the fixture's own call fails loudly instead of
    // returning an empty list.
    EXPECT_THROW (service.getRequests(), std::runtime_error);

    // A second sign-in, because a scripted answer would show at the next request to that path: had
    // the script above been taken, the token would now be "mine".
    server.login ("anna@example.test", "open sesame", [&state] (Server::LoginState s) { state = s; });
    EXPECT_EQ (state, Server::LoginState::LoggedIn);
    EXPECT_NE (server.getToken(), "mine");
}

// Sends the password in three shapes, the client's JSON, a form text and JSON to another path, and
// then looks for it in both records: the log read over the control path and the log file.
TEST (LocalService, NeverRecordsAPassword)
{
    const auto logFile = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("requests.jsonl");
    LocalService::Options options;
    options.requestLog = logFile;
    LocalService service (options);
    const auto base = service.getBaseUrl();

    Server server (service.getBaseUrl());
    server.login ("anna@example.test", "open sesame", [] (Server::LoginState) {});
    // The service cannot tell where a password sits in a body it cannot parse, and records an
    // empty body for it, as requests[1] shows below.
    post (base + "api/login_check", "username=anna&password=open%20sesame");  // not JSON
    post (base + "api/private/log", R"({"password": "open sesame", "note": "kept"})");

    const auto requests = service.getRequests();
    // Exactly the three requests sent above: neither the fixture's readiness pings nor this
    // reading of the log is recorded.
    ASSERT_EQ (requests.size(), 3u);
    // Parsed before comparing, so the order of the members does not matter. Only the password is
    // masked; the user name stays.
    EXPECT_EQ (nlohmann::json::parse (requests[0].body), (nlohmann::json { { "password", "********" }, { "username", "anna@example.test" } }));
    EXPECT_EQ (requests[1].body, "");
    EXPECT_EQ (nlohmann::json::parse (requests[2].body), (nlohmann::json { { "note", "kept" }, { "password", "********" } }));

    const auto logText = logFile.loadFileAsString();
    juce::StringArray lines;
    lines.addLines (logText.trim());
    // One line per request, so the file has the same three entries as the control path.
    ASSERT_EQ (lines.size(), 3);
    // Looks for both the plain and the form-escaped spelling. This covers the text of the lines
    // but not the bodies, which are base64 and are decoded one by one below.
    EXPECT_FALSE (logText.contains ("open sesame") || logText.contains ("open%20sesame"));

    for (const auto& line : lines)
    {
        juce::MemoryOutputStream body;
        // A line whose body does not decode stops the test, since an empty result would pass the
        // next check without having looked at anything.
        ASSERT_TRUE (juce::Base64::convertFromBase64 (body, juce::String (nlohmann::json::parse (line.toStdString())["bodyBase64"].get<std::string>())));
        EXPECT_FALSE (body.toString().contains ("sesame")) << line;
    }

    struct stat info {};
    ASSERT_EQ (::stat (logFile.getFullPathName().toRawUTF8(), &info), 0);
    // st_mode also holds the file type; the mask leaves the nine permission bits.
    EXPECT_EQ (info.st_mode & 0777, 0600u) << "the request log is its owner's only";
}

// First the outcome through the script's own check, with the right key, a wrong key and a service
// without one, then the exchange behind it, step by step with a fixed challenge.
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

    // The proof never comes over the socket: it lies in the key's folder,
    // for its owner alone. /__owner is never recorded.
    const juce::String challenge ("0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef");
    // The challenge is 64 lower-case hexadecimal digits, the form the service accepts. The reply
    // says no more than "written"; the proof has to be fetched from the key's folder.
    const auto answer = post (owned.getBaseUrl() + "__owner", challenge);
    EXPECT_EQ (answer.status, 200);
    EXPECT_EQ (answer.body, "written");

    // The challenge is part of the file's name, so a caller who can enter the folder finds the
    // answer to its own question.
    const auto proof = key.getParentDirectory().getChildFile (".owner-answer-" + challenge);
    ASSERT_TRUE (proof.existsAsFile());
    EXPECT_EQ (proof.loadFileAsString().length(), 64);
    // Looks for the first nine digits of the key written above, so a proof that simply carried the
    // key would fail here.
    EXPECT_FALSE (proof.loadFileAsString().contains ("4f1c0ffee"));
    struct stat info {};
    ASSERT_EQ (::stat (proof.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_mode & 0777, 0600u);

    // The same challenge as before, whose answer file still lies in the folder.
    EXPECT_EQ (post (owned.getBaseUrl() + "__owner", challenge).status, 409) << "one answer per challenge";
    // The two 400s are for form: the first text is neither hexadecimal nor 64 long, the second has
    // the right length and digits but in upper case.
    EXPECT_EQ (post (owned.getBaseUrl() + "__owner", "a challenge of some length").status, 400);
    EXPECT_EQ (post (owned.getBaseUrl() + "__owner", challenge.toUpperCase()).status, 400);
    EXPECT_TRUE (owned.getRequests().empty());

    // The inner block ends the service as it closes, which leaves a port number that was just in
    // use and has no listener any more.
    int closedPort = 0;
    {
        const LocalService stopped;
        closedPort = stopped.getPort();
    }
    EXPECT_EQ (checkOwner (closedPort, key), 1) << "nothing listening";
}

namespace
{
/** Forwards every connection to 127.0.0.1:PORT to the target port, both
    ways, each on a thread of its own, as a program in the middle would: a
    relay on the port a user expects their own service on. */
class TcpRelay final
{
public:
    // sin_port stays 0, so the system picks the port and getsockname reads it back. The socket
    // listens before the thread starts, so a client may connect as soon as the constructor
    // returns.
    explicit TcpRelay (int targetPort) : target (targetPort)
    {
        listener = ::socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
        socklen_t length = sizeof (address);

        if (listener < 0 || ::bind (listener, reinterpret_cast<sockaddr*> (&address), sizeof (address)) != 0
            || ::listen (listener, 8) != 0 || ::getsockname (listener, reinterpret_cast<sockaddr*> (&address), &length) != 0)
            throw std::runtime_error ("the relay cannot listen");

        // Set before the acceptor thread starts and not changed after that, so getPort needs no
        // lock.
        port = ntohs (address.sin_port);
        acceptor = std::thread ([this] { acceptConnections(); });
    }

    // The order matters. Shutting the listener down wakes accept4 with an error and ends the
    // acceptor, and after its join no connection is added. Shutting the sockets down then wakes
    // the pumps from their endless poll, so their joins return. The descriptors are closed last:
    // closed earlier, their numbers could be given to something else while a pump still used them.
    ~TcpRelay()
    {
        ::shutdown (listener, SHUT_RDWR);
        acceptor.join();

        {
            const std::lock_guard<std::mutex> lock (socketsLock);

            for (const auto fd : sockets)
                ::shutdown (fd, SHUT_RDWR);
        }

        for (auto& connection : connections)
            connection.join();

        for (const auto fd : sockets)
            ::close (fd);

        ::close (listener);
    }

    int getPort() const { return port; }

private:
    void acceptConnections()
    {
        for (;;)
        {
            const int client = ::accept4 (listener, nullptr, nullptr, SOCK_CLOEXEC);

            // The destructor's shutdown of the listener arrives here as an error, which is how the
            // thread ends.
            if (client < 0)
                return;

            const int upstream = ::socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in address {};
            address.sin_family = AF_INET;
            address.sin_port = htons (static_cast<uint16_t> (target));
            address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);

            {
                // Both sockets are noted before the connection is tried, so the destructor closes
                // them also when connect fails. The lock is held for the list alone, not during
                // connect.
                const std::lock_guard<std::mutex> lock (socketsLock);
                sockets.push_back (client);

                if (upstream >= 0)
                    sockets.push_back (upstream);
            }

            // With no way to the target the client is shut down at once, so it sees an end instead
            // of waiting for an answer. Its descriptor stays in the list until the destructor
            // closes it.
            if (upstream >= 0 && ::connect (upstream, reinterpret_cast<sockaddr*> (&address), sizeof (address)) == 0)
                connections.emplace_back ([client, upstream] { pump (client, upstream); });
            else
                ::shutdown (client, SHUT_RDWR);
        }
    }

    /** Copies bytes both ways until either side closes. */
    static void pump (int a, int b)
    {
        // Two entries, so that 1 - i is the other side: what is read from entry 0 is sent to entry
        // 1 and the other way round.
        pollfd fds[] = { { a, POLLIN, 0 }, { b, POLLIN, 0 } };
        char buffer[16384];

        for (;;)
        {
            // Waits without a time limit; a shutdown of either socket, by its peer or by the
            // destructor, ends the wait.
            if (::poll (fds, 2, -1) <= 0)
                break;

            for (int i = 0; i < 2; ++i)
            {
                // Hang-ups and errors count as well as data. recv then reports them and ends the
                // loop; if they were passed over, poll would return at once again and again.
                if ((fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0)
                    continue;

                const auto n = ::recv (fds[i].fd, buffer, sizeof (buffer), 0);

                // Nothing read means this side has closed. A send that took fewer bytes than were
                // read also ends the connection, as the rest would be missing from the stream.
                // Both sockets are shut down, so neither side is left waiting for the other.
                if (n <= 0 || ::send (fds[1 - i].fd, buffer, static_cast<size_t> (n), MSG_NOSIGNAL) != n)
                {
                    ::shutdown (a, SHUT_RDWR);
                    ::shutdown (b, SHUT_RDWR);
                    return;
                }
            }
        }
    }

    const int target;
    int listener = -1;
    int port = 0;
    std::thread acceptor;
    std::vector<std::thread> connections; ///< the acceptor's until it has been joined
    // Guards sockets, which the acceptor fills and the destructor walks through. The pumps get
    // their two descriptors by value and do not touch the list.
    std::mutex socketsLock;
    std::vector<int> sockets;             ///< closed once every connection has ended
};
} // namespace

// The relay passes on every byte, so a check that relied on the answer over the socket alone would
// accept it. The same key is checked against both ports to show that the port makes the
// difference.
TEST (LocalService, ARelayToTheUsersOwnServiceDoesNotPassTheOwnerCheck)
{
    const auto key = writeKey ("owner.key", "4f1c0ffee0ddba11c0de5eed0123456789abcdef");
    LocalService::Options options;
    options.ownerKey = key;
    LocalService owned (options);

    // The same user's service, behind another port: it holds the key and
    // can write into the key's folder, yet proves its own port only.
    const TcpRelay relay (owned.getPort());
    // The 404 is the service's own answer for this path, so it proves that the relay reaches the
    // service. Without this, a relay that did not work would also give the refusal expected next.
    EXPECT_EQ (download ("http://127.0.0.1:" + juce::String (relay.getPort()) + "/files/").status, 404) << "the relay forwards";
    EXPECT_EQ (checkOwner (relay.getPort(), key), 1);
    // Asked after the relay's attempt, so it also shows that the failed check did not spoil the
    // service's own proof.
    EXPECT_EQ (checkOwner (owned.getPort(), key), 0);

    // Nothing the checks asked for is left behind.
    EXPECT_EQ (key.getParentDirectory().findChildFiles (juce::File::findFiles, false, ".owner-answer-*").size(), 0);
}

// Four callers that differ in nothing but the secret they send try the same paths. The refused
// ones then try to change the service's state, and the end of the test checks that nothing
// changed.
TEST (LocalService, ControlPathsNeedTheSecretTheFixtureWasHanded)
{
    LocalService service;
    const auto base = service.getBaseUrl();

    struct stat info {};
    ASSERT_EQ (::stat (service.controlSecretFile().getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_mode & 0777, 0600u) << "the secret is its user's alone";
    // The folder's mode counts beside the file's: 0700 keeps other users from reaching what lies
    // in it, whatever the modes of those files.
    ASSERT_EQ (::stat (service.controlSecretFile().getParentDirectory().getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_mode & 0777, 0700u);
    EXPECT_EQ (service.getControlSecret().size(), 64u);

    Server server (base);
    server.login ("anna@example.test", "open sesame", [] (Server::LoginState) {});
    const auto token = server.getToken();
    ASSERT_FALSE (token.empty());

    // Works like download and post but adds the control header. An empty secret leaves the header
    // out, so the "no secret" row sends none at all rather than an empty one.
    const auto withSecret = [] (const juce::String& url, const juce::String& secret, const juce::String& body, bool isPost)
    {
        int status = 0;
        Download result;
        auto options = juce::URL::InputStreamOptions (isPost ? juce::URL::ParameterHandling::inPostData : juce::URL::ParameterHandling::inAddress)
                           .withStatusCode (&status)
                           .withExtraHeaders (secret.isEmpty() ? juce::String() : "X-Test-Control: " + secret);
        const auto target = isPost ? juce::URL (url).withPOSTData (body) : juce::URL (url);

        if (auto stream = target.createInputStream (isPost ? options.withHttpRequestCmd ("POST") : options))
            result.body = stream->readEntireStreamAsString().toStdString();

        result.status = status;
        return result;
    };

    const auto secret = juce::String (service.getControlSecret());
    // As long as the real secret and different in its last character alone: one that ends in "a"
    // gets a "b", one that ends in "3" gets an "a". A comparison that stopped early would let it
    // through.
    const auto wrong = secret.substring (0, 63) + (secret.getLastCharacter() == 'a' ? "b" : "a");

    // Run in order, with the right secret last, so the refusals are seen before an accepted
    // request. The first half of the secret is there to show that a matching beginning is not
    // enough.
    const struct
    {
        const char* name;
        juce::String secret;
        int status;
    } callers[] = {
        { "no secret", {}, 403 },
        { "a wrong secret", wrong, 403 },
        { "the secret's first half", secret.substring (0, 32), 403 },
        { "the secret", secret, 200 },
    };

    for (const auto& caller : callers)
    {
        SCOPED_TRACE (caller.name);
        const auto requests = withSecret (base + "__test/requests", caller.secret, {}, false);
        EXPECT_EQ (requests.status, caller.status);
        // Compares two truth values, so it fails both when a refused caller sees the sign-in and
        // when the accepted one does not.
        EXPECT_EQ (requests.body.find ("anna") != std::string::npos, caller.status == 200) << "the sign-in in the log";
        EXPECT_EQ (withSecret (base + "__test/ping", caller.secret, {}, false).status, caller.status);
        EXPECT_EQ (withSecret (base + "__test/token", caller.secret, juce::String (token), true).status, caller.status);

        // Left out for the caller with the right secret: its reset or revoke would work and wipe
        // out the token and the log that the checks after the loop need.
        if (caller.status != 200)
        {
            EXPECT_EQ (withSecret (base + "__test/script", caller.secret, R"({"path": "api/login_check", "json": {"token": "mine"}})", true).status, 403);
            EXPECT_EQ (withSecret (base + "__test/reset", caller.secret, {}, true).status, 403);
            EXPECT_EQ (withSecret (base + "__test/revoke", caller.secret, {}, true).status, 403);
        }
    }

    // Nothing a refused caller sent took effect: the token still works, the
    // sign-in is not scripted, and the log still holds the first sign-in.
    EXPECT_EQ (service.getRequests ("api/login_check").size(), 1u);
    // A fresh sign-in, to see whether a scripted "mine" is waiting for it. It comes after the log
    // was counted, as it adds a second entry of its own.
    server.login ("anna@example.test", "open sesame", [] (Server::LoginState) {});
    EXPECT_NE (server.getToken(), "mine");
    // Numbers count the sign-ins: the one before the loop is still known as 1, and the one just
    // made is 2.
    EXPECT_EQ (service.tokenNumber (token), 1);
    EXPECT_EQ (service.tokenNumber (server.getToken()), 2);
}

// Gets two different tokens into use, one of them through a refusal and a new sign-in, and then
// searches the headers of the log and the whole log file for both.
TEST (LocalService, NeverRecordsAToken)
{
    const auto logFile = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("requests.jsonl");
    LocalService::Options options;
    options.requestLog = logFile;
    LocalService service (options);

    Server server (service.getBaseUrl());
    server.login ("anna@example.test", "open sesame", [] (Server::LoginState) {});
    const auto first = server.getToken();
    server.logUser ("anna@example.test");
    // Waits for the request to arrive instead of expecting it as soon as logUser returns. It also
    // has to be in before the tokens are revoked below, or it would be the one refused.
    ASSERT_EQ (service.waitForRequests ("api/private/log", 1).size(), 1u);

    // Refused (401): the client signs in again and sends it once more.
    service.revokeTokens();
    server.logUser ("anna@example.test");
    // Three in all: the one accepted above, the one refused after the revocation, and the one
    // repeated with the new token.
    const auto logs = service.waitForRequests ("api/private/log", 3);
    ASSERT_EQ (logs.size(), 3u);
    const auto second = server.getToken();
    ASSERT_NE (first, second);
    // The refused request is still filed under sign-in 1, whose token it carried, and the repeat
    // under 2. The log can thus tell the tokens apart without holding them.
    EXPECT_EQ ((std::vector<int> { logs[0].token, logs[1].token, logs[2].token }), (std::vector<int> { 1, 1, 2 }));

    // Goes through the whole log, not just the requests checked above, so the sign-ins are
    // searched too.
    for (const auto& request : service.getRequests())
    {
        SCOPED_TRACE (request.path);

        for (const auto& [name, value] : request.headers)
        {
            EXPECT_EQ (value.find (first), std::string::npos) << name;
            EXPECT_EQ (value.find (second), std::string::npos) << name;
        }
    }

    const auto logText = logFile.loadFileAsString();
    // The masked form has to be there. Without this, a log that dropped the header, or one with
    // nothing in it, would pass the next check.
    EXPECT_TRUE (logText.contains ("Bearer ********"));
    EXPECT_FALSE (logText.contains (first) || logText.contains (second));
}

namespace
{
/** A user of the machine made for one test and removed after it; valid()
    is false where users cannot be made (not root, no useradd). */
class SecondUser final
{
public:
    // The process id in the name keeps two test processes that run at once from making the same
    // user.
    SecondUser() : name ("velmora-probe-" + std::to_string (::getpid()))
    {
        if (::geteuid() != 0 || ! juce::File ("/usr/sbin/useradd").existsAsFile())
            return;

        juce::ChildProcess add;

        // A system account without a home or a login shell. If useradd cannot start, takes over 30
        // seconds or fails, made stays false, and the destructor then leaves the user list alone.
        if (! add.start (juce::StringArray { "/usr/sbin/useradd", "--system", "--no-create-home", "--shell", "/usr/sbin/nologin", name.c_str() })
            || ! add.waitForProcessToFinish (30000) || add.getExitCode() != 0)
            return;

        // getpwnam returns a pointer into storage that the next lookup may overwrite, so the two
        // ids are copied out.
        if (const auto* entry = ::getpwnam (name.c_str()))
        {
            uid = entry->pw_uid;
            gid = entry->pw_gid;
            made = true;
        }
    }

    ~SecondUser()
    {
        if (made)
        {
            juce::ChildProcess remove;

            if (remove.start (juce::StringArray { "/usr/sbin/userdel", name.c_str() }))
                remove.waitForProcessToFinish (30000);
        }
    }

    bool valid() const { return made; }

    /** Runs the program as this user (no supplementary groups) and gives its
        standard output, or std::nullopt when it did not end with status 0. */
    std::optional<std::string> run (std::vector<std::string> arguments) const
    {
        // Points into the strings of arguments, which is this function's own copy, so the pointers
        // hold until the child has started the program. execve needs the null pointer at the end.
        std::vector<char*> argv;

        for (auto& argument : arguments)
            argv.push_back (argument.data());

        argv.push_back (nullptr);
        // The program gets these two variables and nothing of the test's own environment, such as
        // a temporary directory the other user could not enter.
        std::string path ("PATH=/usr/bin:/bin"), home ("HOME=/tmp");
        char* envp[] = { path.data(), home.data(), nullptr };

        int fds[2];

        // Both ends close by themselves when the program starts. The copy that dup2 puts on
        // descriptor 1 does not inherit that flag, so the program keeps its standard output.
        if (::pipe2 (fds, O_CLOEXEC) != 0)
            return std::nullopt;

        const auto child = ::fork();

        if (child == 0)
        {
            ::dup2 (fds[1], 1);

            // The groups go first, because after setuid the process no longer has the right to
            // change them. If one step fails the child leaves with 127 instead of running the
            // program as root. execve does not search PATH, so the first argument has to be a full
            // path.
            if (::setgroups (0, nullptr) == 0 && ::setgid (gid) == 0 && ::setuid (uid) == 0)
                ::execve (argv[0], argv.data(), envp);

            ::_exit (127);
        }

        ::close (fds[1]);
        std::string output;
        char buffer[4096];

        // Read to the end before waiting for the child, which would block on a full pipe
        // otherwise. The end comes once the last writing end is closed, so the parent had to close
        // its own first.
        for (ssize_t n; (n = ::read (fds[0], buffer, sizeof (buffer))) > 0;)
            output.append (buffer, static_cast<size_t> (n));

        ::close (fds[0]);
        int status = 0;

        // A failed fork is caught here as well: with no child to hold the pipe open, the loop
        // above has ended at once.
        if (child < 0 || ::waitpid (child, &status, 0) != child || ! WIFEXITED (status) || WEXITSTATUS (status) != 0)
            return std::nullopt;

        return output;
    }

private:
    std::string name;
    // Both ids stay 0, which is root's, until made is set; ask valid() before calling run.
    uid_t uid = 0;
    gid_t gid = 0;
    bool made = false;
};

/** What another user of the machine tries against a service: its control
    paths without the secret, its files, and the owner proof. Prints one JSON
    object of what came of each. */
const char* const otherUsersProbe = R"(
import json, os, secrets, subprocess, sys, tempfile, urllib.error, urllib.request
port, secret_file, log_file, owner_dir, service = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5]
opener = urllib.request.build_opener(urllib.request.ProxyHandler({}))
def call(method, path, body=None, headers={}):
    request = urllib.request.Request("http://127.0.0.1:%d/%s" % (port, path), data=body, method=method, headers=headers)
    try:
        with opener.open(request, timeout=10) as answer:
            return answer.status, answer.read().decode("utf-8", "replace")
    except urllib.error.HTTPError as error:
        return error.code, error.read().decode("utf-8", "replace")
def readable(path):
    try:
        with open(path, "rb") as source:
            source.read()
        return True
    except OSError:
        return False
found = {"service readable": readable(service)}
status, body = call("GET", "__test/requests")
found["requests"] = status
found["requests show a sign-in"] = "anna" in body
found["requests with a guessed secret"] = call("GET", "__test/requests", headers={"X-Test-Control": "0" * 64})[0]
found["script"] = call("POST", "__test/script", json.dumps({"path": "api/login_check", "json": {"token": "mine"}}).encode())[0]
found["reset"] = call("POST", "__test/reset", b"")[0]
found["revoke"] = call("POST", "__test/revoke", b"")[0]
found["secret readable"] = readable(secret_file)
found["request log readable"] = readable(log_file)
challenge = secrets.token_hex(32)
status, body = call("POST", "__owner", challenge.encode())
found["owner proof over the socket"] = len(body) >= 64
found["owner proof readable"] = readable(os.path.join(owner_dir, ".owner-answer-" + challenge))
own = tempfile.mkdtemp()
key = os.path.join(own, "service.key")
with open(key, "w") as out:
    out.write(secrets.token_hex(32))
found["own owner check"] = subprocess.run([sys.executable, service, "--check-owner", "--port", str(port), "--owner-key", key]).returncode
subprocess.run(["rm", "-rf", own])
print(json.dumps(found))
)";
} // namespace

// Sets up a service with an owner's key and a request log, signs in, and lets a real second user
// of the machine run a probe against it. The probe reports what it got as JSON; afterwards the
// test checks that the service's state is untouched.
TEST (LocalService, AnotherUserCanNeitherControlNorReadNorBorrowTheOwnersProof)
{
    const SecondUser other;

    if (! other.valid())
        GTEST_SKIP() << "needs root and useradd to make a second user";

    // The test's folders are opened for passing through, so that only the
    // service's own files and folders stand in the other user's way.
    const auto temporary = juce::File::getSpecialLocation (juce::File::tempDirectory);

    // 0711 lets other users pass through to a path they know but not list the folder.
    for (const auto& folder : { temporary, temporary.getParentDirectory() })
        ASSERT_EQ (::chmod (folder.getFullPathName().toRawUTF8(), 0711), 0);

    // What the other user runs is a copy in a folder opened for them: the
    // checkout may lie where they cannot reach (a home or a temporary
    // folder of mode 0700).
    const auto theirs = temporary.getChildFile ("for the other user");
    const auto service = theirs.getChildFile ("velmora_service.py");
    ASSERT_TRUE (theirs.createDirectory());
    ASSERT_TRUE (LocalService::scriptFile().copyFileTo (service));
    // Set by chmod, so that the other user can enter and read here whatever umask the test runs
    // under.
    ASSERT_EQ (::chmod (theirs.getFullPathName().toRawUTF8(), 0755), 0);
    ASSERT_EQ (::chmod (service.getFullPathName().toRawUTF8(), 0644), 0);

    const auto key = writeKey ("owner.key", "4f1c0ffee0ddba11c0de5eed0123456789abcdef");
    const auto logFile = temporary.getChildFile ("requests.jsonl");
    LocalService::Options options;
    options.ownerKey = key;
    options.requestLog = logFile;
    LocalService running (options);

    Server server (running.getBaseUrl());
    // Leaves one sign-in in the log and one token in use: what the probe must not see, and what
    // must still be there afterwards.
    server.login ("anna@example.test", "open sesame", [] (Server::LoginState) {});
    const auto token = server.getToken();
    ASSERT_FALSE (token.empty());

    // The order is the one the probe reads from sys.argv[1] on: port, secret file, request log,
    // the key's folder and the copied script. The interpreter is given by its full path because
    // run does not search for it.
    const auto output = other.run ({ "/usr/bin/python3", "-c", otherUsersProbe, std::to_string (running.getPort()),
                                     running.controlSecretFile().getFullPathName().toStdString(),
                                     logFile.getFullPathName().toStdString(),
                                     key.getParentDirectory().getFullPathName().toStdString(),
                                     service.getFullPathName().toStdString() });
    // Empty when the probe ended with an error, which would otherwise look like a user who was
    // refused everything.
    ASSERT_TRUE (output.has_value());

    const auto found = nlohmann::json::parse (*output);
    // The objects are compared as a whole, so an answer that is missing or has been added fails
    // the test too. The last entry is the owner check with a key the other user made: 1, as the
    // service does not hold that key.
    const nlohmann::json expected {
        { "service readable", true }, // so the refusals below are the service's own doing
        { "requests", 403 },
        { "requests show a sign-in", false },
        { "requests with a guessed secret", 403 },
        { "script", 403 },
        { "reset", 403 },
        { "revoke", 403 },
        { "secret readable", false },
        { "request log readable", false },
        { "owner proof over the socket", false },
        { "owner proof readable", false },
        { "own owner check", 1 },
    };
    EXPECT_EQ (found, expected);

    // The owner's service is as it was: the token works, nothing scripted,
    // the log holds the sign-in.
    EXPECT_EQ (running.tokenNumber (token), 1);
    // Exactly one: a reset would have emptied the log, and the probe does not try to sign in.
    EXPECT_EQ (running.getRequests ("api/login_check").size(), 1u);
    int status = 0;
    server.sendRequest (Server::RequestKind::UserInfo, {}, [&status] (bool, nlohmann::json, int s) { status = s; }, false, true);
    EXPECT_EQ (status, 200);
    EXPECT_EQ (checkOwner (running.getPort(), key), 0);
}

namespace
{
/** The service's script started straight from the test under umask 000,
    with its port file, control secret and request log at the given paths;
    ended when this object goes. */
class ServiceUnderOpenUmask final
{
public:
    // After "-c" and its text, sh takes the next word as $0, here the interpreter, and the rest as
    // "$@". exec puts the service in the shell's place, so the process being watched is the
    // service itself. Under umask 000 no permission bit is taken away, so private modes have to
    // come from the script.
    ServiceUnderOpenUmask (const juce::File& portFile, const juce::File& secretFile, const juce::File& requestLog)
        : port (portFile)
        // The paths go as arguments, never inside the shell's text.
        , process (juce::File ("/bin/sh"),
                   { "-c", "umask 000 && exec \"$0\" \"$@\"", LocalService::python(), LocalService::scriptFile().getFullPathName().toStdString(),
                     "--port", "0", "--port-file", portFile.getFullPathName().toStdString(), "--test-control",
                     "--control-secret", secretFile.getFullPathName().toStdString(),
                     "--request-log", requestLog.getFullPathName().toStdString(), "--parent-pid", std::to_string (::getpid()) },
                   portFile.getParentDirectory())
    {
    }

    /** Waits until the service listens (true) or has ended (false). */
    bool waitUntilServing()
    {
        // It says where it listens once its port file is written.
        const auto deadline = juce::Time::getMillisecondCounter() + 20000;

        // Ends on whichever comes first: the process is gone, its output has the line, or 20
        // seconds have passed.
        while (process.isRunning() && ! process.getOutput().contains ("local service on")
               && juce::Time::getMillisecondCounter() < deadline)
            juce::Thread::sleep (10);

        // Asked again because the loop does not say why it ended. A service that printed the line
        // and then ended counts as not serving.
        return process.isRunning() && process.getOutput().contains ("local service on");
    }

    std::string output() const { return process.getOutput().toStdString(); }

    // Reads the port file at each call, so it is of use once waitUntilServing has returned true.
    juce::String baseUrl() const { return "http://127.0.0.1:" + port.loadFileAsString().trim() + "/"; }

private:
    juce::File port;
    ProgramProcess process;
};
} // namespace

// Each case prepares what lies at the three paths, starts the service and looks at the paths
// again. A file of the user's own lies beside them as the target of the links, and has to come
// through each case unchanged.
TEST (LocalService, ItsFilesAreItsOwnersAloneAndNoLinkIsWrittenThrough)
{
    // The values index names, files, was and the before array of each case, so the order has to be
    // the same in all of them.
    enum Place { requestLog, portFile, controlSecret };
    const char* const names[] { "requests.jsonl", "port", "control-secret" };
    const std::string leftOver = "left from before\n";

    using Make = std::function<bool (const juce::File& at, const juce::File& target)>;
    // An empty function stands for a path left free; the loop tests for it before calling.
    const Make nothing = nullptr;

    // Gives a function that writes the left-over text and sets the mode with chmod, so the umask
    // has no part in it. The line end is fixed to "\n" so that the file begins with leftOver
    // exactly when it is compared later.
    const auto plainFile = [&leftOver] (int mode) -> Make
    {
        return [&leftOver, mode] (const juce::File& at, const juce::File&)
        { return at.replaceWithText (leftOver, false, false, "\n") && ::chmod (at.getFullPathName().toRawUTF8(), static_cast<mode_t> (mode)) == 0; };
    };
    const Make symbolicLink = [] (const juce::File& at, const juce::File& target)
    { return ::symlink (target.getFullPathName().toRawUTF8(), at.getFullPathName().toRawUTF8()) == 0; };
    // Points to a name that does not exist. Opening such a link to create a file would make that
    // file, and the last check of the loop looks for it.
    const Make linkToNowhere = [] (const juce::File& at, const juce::File& target)
    { return ::symlink (target.getSiblingFile ("made through the link").getFullPathName().toRawUTF8(), at.getFullPathName().toRawUTF8()) == 0; };
    // A second name for the very file the target is. It is not a link that can be recognised as
    // one: writing into it changes the user's file directly.
    const Make hardLink = [] (const juce::File& at, const juce::File& target)
    { return ::link (target.getFullPathName().toRawUTF8(), at.getFullPathName().toRawUTF8()) == 0; };
    // An ordinary open of a pipe for writing waits for a reader, so this case also shows that the
    // service ends instead of hanging.
    const Make namedPipe = [] (const juce::File& at, const juce::File&)
    { return ::mkfifo (at.getFullPathName().toRawUTF8(), 0644) == 0; };

    // A second name is refused for the request log yet accepted for the other two. The log is
    // appended to, which would write into the user's file. The port file and the secret must get
    // their new contents with the target unchanged, so the old name has to give way to a new file.
    const struct
    {
        const char* what;
        Make before[3]; // at the request log, the port file and the control secret
        bool starts;
    } cases[] = {
        { "nothing there", { nothing, nothing, nothing }, true },
        { "plain files of modes 0666, 0644 and 0666", { plainFile (0666), plainFile (0644), plainFile (0666) }, true },
        { "a port file and a secret with a second name", { plainFile (0644), hardLink, hardLink }, true },
        { "a request log with a second name", { hardLink, nothing, nothing }, false },
        { "a link at the request log", { symbolicLink, nothing, nothing }, false },
        { "a link to nowhere at the request log", { linkToNowhere, nothing, nothing }, false },
        { "a link at the port file", { nothing, symbolicLink, nothing }, false },
        { "a link at the control secret", { nothing, nothing, symbolicLink }, false },
        { "a named pipe at the request log", { namedPipe, nothing, nothing }, false },
    };

    int number = 0;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A folder per case, "service files 1", "service files 2" and so on, so nothing is left
        // over from the case before.
        const auto folder = privateFolder ("service files " + juce::String (++number));
        const auto target = folder.getChildFile ("the user's own file.txt");
        ASSERT_TRUE (target.replaceWithText ("the user's own words\n"));
        ASSERT_EQ (::chmod (target.getFullPathName().toRawUTF8(), 0644), 0);

        juce::File files[3];
        std::string was[3];

        for (const auto index : { requestLog, portFile, controlSecret })
        {
            files[index] = folder.getChildFile (names[index]);

            if (c.before[index] != nullptr)
            {
                ASSERT_TRUE (c.before[index] (files[index], target)) << names[index];
            }

            // Taken after the case has prepared the path and before the service starts; free paths
            // are described as well, so a file made during a refused start would show.
            was[index] = describePath (files[index]);
        }

        // Taken after the links are made, since a hard link already raises the target's link
        // count.
        const auto targetBefore = describePath (target);
        ServiceUnderOpenUmask service (files[portFile], files[controlSecret], files[requestLog]);
        // False stands both for a service that ended and for one that did not report in time; its
        // output is printed to tell which.
        ASSERT_EQ (service.waitUntilServing(), c.starts) << service.output();

        if (! c.starts)
        {
            // Refused before it served anything: every path as it was.
            for (const auto index : { requestLog, portFile, controlSecret })
                EXPECT_EQ (describePath (files[index]), was[index]) << names[index];
        }
        else
        {
            // A request of a known path, to have a line of its own in the request log for the next
            // check.
            EXPECT_EQ (download (service.baseUrl() + "files/none").status, 404);
            const auto lines = juce::StringArray::fromLines (files[requestLog].loadFileAsString().trim());
            // The last line, because in the cases with a file already there the log begins with
            // the left-over text, which is not JSON.
            EXPECT_EQ (nlohmann::json::parse (lines[lines.size() - 1].toStdString()).value ("path", ""), "files/none");

            for (const auto index : { requestLog, portFile, controlSecret })
            {
                SCOPED_TRACE (names[index]);
                // Holds under umask 000 and for files that were there with 0666 or 0644, so the
                // service has to narrow existing files too.
                EXPECT_EQ (permissionsAt (files[index]), 0600);
                EXPECT_TRUE (files[index].existsAsFile());
            }

            const auto portText = files[portFile].loadFileAsString();
            // The line end is part of the check: with it there, a reader can tell a port written
            // out in full from one cut short.
            EXPECT_TRUE (portText.endsWith ("\n") && portText.trim().containsOnly ("0123456789")) << portText;
            EXPECT_EQ (files[controlSecret].loadFileAsString().trim().length(), 64);

            // A request log that was there is appended to, never emptied.
            EXPECT_EQ (files[requestLog].loadFileAsString().startsWith (leftOver), c.before[requestLog] != nullptr);
        }

        // Outside the branches, so it covers the refused starts as well as those where a hard link
        // was accepted.
        EXPECT_EQ (describePath (target), targetBefore) << "a file the service reached through a link";
        EXPECT_FALSE (target.getSiblingFile ("made through the link").exists());
    }
}
