#pragma once

#include <juce_core/juce_core.h>

#include <nlohmann/json.hpp>

#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <string>
#include <vector>

/**
    The process's client of the web service.

    Every exchange is one HTTP POST to the base URL followed by a fixed path;
    the answer is read whole, checked, parsed as JSON and handed to a callback
    on the thread that performed the request: the calling thread for a
    synchronous request, a thread of its own (std::async) for a background
    one. The client holds the bearer token of the last successful sign-in
    with the mail and password that obtained it, and the futures of its
    background requests, which its destructor waits for.

    Threads: any thread may call any operation. The pending list and the
    credentials sit under one lock (credentialsLock); a header is built from
    a copy of the token taken under that lock. Callbacks run on the request's
    own thread and must hand results to the message thread themselves.
*/
class Server final
{
public:
    /** The request kinds; the value selects path, body encoding and header. */
    enum class RequestKind
    {
        LoginCheck = 0,
        Log = 1,
        LogExport = 2,
        LatestVersion = 3,
        Assets = 4,
        PushCrashLog = 5,
        UserInfo = 6,
        PackagesV2 = 7,
        AssetsV2 = 8
    };

    /** The result of a sign-in; no sign-in gives NotLoggedIn. */
    enum class LoginState
    {
        NotLoggedIn = 0,
        LoggedIn = 1,
        Rejected = 2,
        Failed = 3
    };

    /** (ok, parsed answer or null, HTTP status or 0 when nothing came back). */
    using ResponseCallback = std::function<void (bool ok, nlohmann::json answer, int status)>;

    /** Request parameters; both body encodings list them in key order. */
    using Parameters = std::map<juce::String, juce::String>;

    using LoginCallback = std::function<void (LoginState)>;
    using VersionCallback = std::function<void (juce::String build)>;
    using UserInfoCallback = std::function<void (bool ok, juce::String firstName, juce::String lastName, bool isSuperUser)>;
    using PackagesCallback = std::function<void (bool ok,
                                                 juce::String packages,
                                                 juce::String samples,
                                                 juce::String tagCollections,
                                                 juce::String fxPacks,
                                                 juce::String fxSamples)>;
    using AssetsCallback = std::function<void (bool ok, juce::String packages, juce::String samples, juce::String fxSamples)>;

    /** One request, built for each send and moved to its thread. */
    struct Request
    {
        Server* server = nullptr;
        bool reloginOn401 = false;
        juce::URL url;
        RequestKind kind = RequestKind::LoginCheck;
        Parameters params;
        ResponseCallback callback;
    };

    /** Port of the local service that the program talks to by default. */
    static constexpr int defaultServicePort = 47815;

    /** The connection time-out and the time the answer may stall, in ms. */
    static constexpr int defaultTimeoutMs = 30000;

    /** The base URL used when none is given: $VELMORA_SERVICE_URL when set
        (a "/" is added when missing), else http://127.0.0.1:47815/. */
    static juce::String defaultBaseUrl();

    /** The process's one client, over defaultBaseUrl(); destroyed at exit
        after its background requests have ended. */
    static Server& getInstance();

    /** A client of the service at baseUrl (ending in "/"); timeoutMs bounds
        the connection and any stall of the answer (whole seconds for curl). */
    explicit Server (juce::String baseUrl = defaultBaseUrl(), int timeoutMs = defaultTimeoutMs);

    /** Waits for every background request, also those started while it
        waits (resends after a sign-in again), oldest first; exceptions left
        in their futures are dropped. */
    ~Server();

    //==============================================================================
    // Operations

    /** Signs in on the calling thread; the callback runs before this returns.
        A "token" string stores token, mail and password (LoggedIn). */
    void login (juce::String mail, juce::String password, LoginCallback callback);

    /** Reports a sign-in (background; answer ignored). */
    void logUser (juce::String mail);

    /** Reports an export (background; answer ignored). exportType is
        "audio" or "video", length in whole seconds, result 0 ok / 1 failed. */
    void logExport (int packageId, int length, juce::String exportType, int result);

    /** Asks for the latest version (background); the callback runs on the
        request thread only when the answer holds "build" as a string. */
    void getLatestVersion (VersionCallback callback);

    /** Sends the previous run's log (background; answer ignored). */
    void pushCrashLog (juce::String logText);

    /** Asks for the user's details (background); the callback runs on the
        request thread only after a good answer. Members that are missing,
        null or of another type keep their defaults ("", "", false). */
    void getUserInfo (UserInfoCallback callback);

    /** Fetches the catalogue on the calling thread: each text is the compact
        JSON of that array of the answer, "" when it is missing or no array. */
    void getPackages (PackagesCallback callback);

    /** Fetches the asset addresses of the given packs on the calling thread. */
    void getAssets (AssetsCallback callback, std::vector<std::string> packageIds, std::vector<std::string> fxPackIds);

    //==============================================================================
    // Requests

    /** Builds the request and runs it here (synchronous: returns after the
        callback) or on a thread of its own (returns at once). */
    void sendRequest (RequestKind kind, Parameters params, ResponseCallback callback, bool reloginOn401, bool synchronous);

    /** The base URL followed by the kind's path. */
    juce::String getRequestUrl (RequestKind kind) const;

    /** Performs the request and calls its callback once, unless a 401 leads
        to a sign-in again, which then owns the callback. */
    void runRequest (Request request);

    /** The answer check: null and false for an empty or unreadable body
        (text nested deeper than maximumJsonDepth is unreadable); otherwise the parsed value, ok unless it is an object whose
        "errCode" is null. */
    static nlohmann::json parseResponse (const juce::String& body, bool& ok);

    /** The form body: key=value pairs in key order joined by "&", each value
        escaped byte-wise with only A-Z a-z 0-9 , $ _ - . * ! ' ( ) left as
        they are (a space becomes %20). Keys are written unchanged. */
    static juce::String encodeForm (const Parameters& params);

    /** One form value escaped as encodeForm() does. */
    static juce::String escapeFormValue (const juce::String& value);

    /** The sign-in body: a JSON object of the parameters as strings, always
        valid JSON (control characters escaped), non-ASCII as \\uXXXX,
        laid out with a two-space indent and CR LF line ends. */
    static std::string encodeJson (const Parameters& params);

    /** The operating system's name as sent in reports. */
    static juce::String operatingSystem();

    /** The application version sent in reports. */
    static juce::String applicationVersion();

    /** The stored bearer token (a copy, taken under the lock). */
    std::string getToken() const;

    /** The number of background requests started so far. */
    size_t getNumPending() const;

private:
    //==============================================================================
    void retryAfterLogin (LoginState state, RequestKind kind, Parameters params, ResponseCallback callback);
    void onLoginResponse (bool ok, const nlohmann::json& answer, int status, const juce::String& mail, const juce::String& password, const LoginCallback& callback);
    static void onUserInfoResponse (bool ok, const nlohmann::json& answer, const UserInfoCallback& callback);
    static void onLatestVersionResponse (bool ok, const nlohmann::json& answer, const VersionCallback& callback);
    static void onPackagesResponse (bool ok, const nlohmann::json& answer, const PackagesCallback& callback);
    static void onAssetsResponse (bool ok, const nlohmann::json& answer, const AssetsCallback& callback);

    const juce::String baseUrl;
    const int timeoutMs;

    mutable std::mutex credentialsLock;
    std::vector<std::future<void>> pending;
    std::string token;
    juce::String user;
    juce::String password;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Server)
};

/** The parts in order; the separator goes before a part only when the text
    built so far is not empty ("", "a" -> "a"; "a", "", "b" -> "a;;b"). */
std::string joinStrings (const std::vector<std::string>& parts, const std::string& separator);

/** Appends the compact JSON text of answer[name] to target when the answer is
    an object whose member is an array; otherwise leaves target alone. */
void getJsonArrayText (const nlohmann::json& answer, const std::string& name, juce::String& target);
