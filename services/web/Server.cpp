/*
 * Turns each operation into a Request, sends it through postHttp() and passes the checked JSON to
 * a static or member handler that picks out the fields for the caller's callback. sendRequest()
 * encodes the body and chooses the thread, and runRequest() does the exchange and sorts the
 * outcomes. A 401 may lead through login() and retryAfterLogin() to one resend with the new token.
 * The token, the stored mail and password and the list of futures share one non-recursive mutex,
 * which must not be held while a request is waited for or a callback runs.
 */
#include "Server.h"

#include "model/project/JsonReading.h"
#include "services/web/HttpPost.h"

#include <cstdlib>
#include <iostream>
#include <sstream>

namespace
{
// The paths have no leading slash because the base URL ends in one. The return after the switch
// serves a value outside the enum, which would give the bare base URL.
const char* requestPath (Server::RequestKind kind)
{
    switch (kind)
    {
        case Server::RequestKind::LoginCheck:   return "api/login_check";
        case Server::RequestKind::Log:          return "api/private/log";
        case Server::RequestKind::LogExport:    return "api/private/logExport";
        case Server::RequestKind::LatestVersion: return "api/latest_version";
        case Server::RequestKind::Assets:       return "api/private/assets";
        case Server::RequestKind::PushCrashLog: return "api/private/push_crashlog";
        case Server::RequestKind::UserInfo:     return "api/private/user_info";
        case Server::RequestKind::PackagesV2:   return "api/v2/private/packages";
        case Server::RequestKind::AssetsV2:     return "api/v2/private/assets";
    }

    return "";
}

// Compares plain ASCII ranges, so the result does not depend on the locale and each byte of a
// multi-byte UTF-8 character is escaped.
bool passesUnescaped (unsigned char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;

    for (auto legal : { ',', '$', '_', '-', '.', '*', '!', '\'', '(', ')' })
        if (c == static_cast<unsigned char> (legal))
            return true;

    return false;
}

juce::String stringMember (const nlohmann::json& object, const char* name)
{
    const auto found = object.find (name);

    if (found == object.end() || ! found->is_string())
        return {};

    return juce::String::fromUTF8 (found->get_ref<const std::string&>().c_str());
}

// Calling an empty std::function throws, so optional callbacks go through here. The login callback
// and the response callbacks are called directly and must be set.
template <typename Callback, typename... Args>
void callIfSet (const Callback& callback, Args&&... args)
{
    if (callback)
        callback (std::forward<Args> (args)...);
}
} // namespace

//==============================================================================
juce::String Server::defaultBaseUrl()
{
    if (const auto* fromEnvironment = std::getenv ("VELMORA_SERVICE_URL"))
    {
        auto url = juce::String::fromUTF8 (fromEnvironment).trim();

        // A value of nothing but spaces counts as unset. The slash is added because request paths
        // are appended as they are: "base" becomes "base/".
        if (url.isNotEmpty())
            return url.endsWithChar ('/') ? url : url + "/";
    }

    return "http://127.0.0.1:" + juce::String (defaultServicePort) + "/";
}

Server& Server::getInstance()
{
    // Built on the first call; the language makes this initialisation thread-safe.
    static Server server;
    return server;
}

Server::Server (juce::String baseUrlToUse, int timeoutMsToUse)
    : baseUrl (std::move (baseUrlToUse)),
      timeoutMs (timeoutMsToUse)
{
}

Server::~Server()
{
    // A resend after a sign-in again may add to the list while we wait, so
    // take the list out under the lock until it stays empty.
    for (;;)
    {
        std::vector<std::future<void>> started;

        {
            // The lock covers the swap alone. The requests waited for below take the same lock for
            // the token or the credentials, so waiting with it held would never end.
            const std::lock_guard<std::mutex> lock (credentialsLock);
            started.swap (pending);
        }

        // A resend enters its future in the list before the request that caused it ends, so once
        // all futures taken out are done, an empty list means that nothing is left running.
        if (started.empty())
            break;

        for (auto& request : started)
        {
            try
            {
                // Waits for the request's thread and rethrows an exception that ended it.
                request.get();
            }
            catch (...)
            {
                // A callback's exception must not end the program at exit.
            }
        }
    }
}

//==============================================================================
juce::String Server::operatingSystem()
{
    return juce::SystemStats::getOperatingSystemName();
}

juce::String Server::applicationVersion()
{
    return JUCE_APPLICATION_VERSION_STRING;
}

std::string Server::getToken() const
{
    const std::lock_guard<std::mutex> lock (credentialsLock);
    return token;
}

size_t Server::getNumPending() const
{
    const std::lock_guard<std::mutex> lock (credentialsLock);
    // Finished requests are still counted, as their futures stay in the list until the destructor
    // takes them out.
    return pending.size();
}

// reloginOn401 has to be false here: a 401 must reach onLoginResponse() as a refusal, while
// signing in again would call this method from within itself without end.
void Server::login (juce::String mail, juce::String passwordToUse, LoginCallback callback)
{
    sendRequest (
        RequestKind::LoginCheck,
        { { "password", passwordToUse }, { "username", mail } },
        [this, mail, passwordToUse, callback = std::move (callback)] (bool ok, nlohmann::json answer, int status)
        { onLoginResponse (ok, answer, status, mail, passwordToUse, callback); },
        false,
        true);
}

// Runs in the background and may sign in again on a 401, so a token that has expired does not lose
// the report.
void Server::logUser (juce::String mail)
{
    sendRequest (RequestKind::Log,
                 { { "operatingSystem", operatingSystem() }, { "user", mail }, { "version", applicationVersion() } },
                 [] (bool, nlohmann::json, int) {},
                 true,
                 false);
}

void Server::logExport (int packageId, int length, juce::String exportType, int result)
{
    sendRequest (RequestKind::LogExport,
                 { { "exportType", exportType },
                   { "length", juce::String (length) },
                   { "operatingSystem", operatingSystem() },
                   { "packageId", juce::String (packageId) },
                   { "result", juce::String (result) },
                   { "version", applicationVersion() } },
                 [] (bool, nlohmann::json, int) {},
                 true,
                 false);
}

// The handler is static and the lambda holds the callback alone. With no parameters the POST goes
// out with an empty body.
void Server::getLatestVersion (VersionCallback callback)
{
    sendRequest (
        RequestKind::LatestVersion,
        {},
        [callback = std::move (callback)] (bool ok, nlohmann::json answer, int)
        { onLatestVersionResponse (ok, answer, callback); },
        true,
        false);
}

void Server::pushCrashLog (juce::String logText)
{
    sendRequest (RequestKind::PushCrashLog,
                 { { "build_version", applicationVersion() }, { "log_text", logText }, { "os_version", operatingSystem() } },
                 [] (bool, nlohmann::json, int) {},
                 true,
                 false);
}

void Server::getUserInfo (UserInfoCallback callback)
{
    sendRequest (
        RequestKind::UserInfo,
        {},
        [callback = std::move (callback)] (bool ok, nlohmann::json answer, int)
        { onUserInfoResponse (ok, answer, callback); },
        true,
        false);
}

// Does not sign in again on a 401, because the resend would run on a thread of its own and this
// call would return before its callback had run. A 401 therefore arrives as ok == false.
void Server::getPackages (PackagesCallback callback)
{
    sendRequest (
        RequestKind::PackagesV2,
        {},
        [callback = std::move (callback)] (bool ok, nlohmann::json answer, int)
        { onPackagesResponse (ok, answer, callback); },
        false,
        true);
}

// Packages "7" and "12" without effect packs give the body "fxPackIds=&packageIds=7%3B12": the
// semicolon is escaped like other reserved characters. As in getPackages(), a 401 is passed on so
// that the callback runs before the return.
void Server::getAssets (AssetsCallback callback, std::vector<std::string> packageIds, std::vector<std::string> fxPackIds)
{
    sendRequest (
        RequestKind::AssetsV2,
        { { "fxPackIds", juce::String::fromUTF8 (joinStrings (fxPackIds, ";").c_str()) },
          { "packageIds", juce::String::fromUTF8 (joinStrings (packageIds, ";").c_str()) } },
        [callback = std::move (callback)] (bool ok, nlohmann::json answer, int)
        { onAssetsResponse (ok, answer, callback); },
        false,
        true);
}

//==============================================================================
void Server::onLoginResponse (bool ok,
                              const nlohmann::json& answer,
                              int status,
                              const juce::String& mail,
                              const juce::String& newPassword,
                              const LoginCallback& callback)
{
    // Failed stands for no verdict: no connection, another status, or an answer without "token".
    // Rejected covers a 401 and a "token" that is not a string, such as null.
    auto state = LoginState::Failed;

    if (ok && answer.contains ("token"))
    {
        state = LoginState::Rejected;

        if (const auto& newToken = answer["token"]; newToken.is_string())
        {
            // The three values change together, so a later sign-in again never pairs one user's
            // mail with another's password. The lock ends with this block, before the callback,
            // which may start requests that take it themselves.
            const std::lock_guard<std::mutex> lock (credentialsLock);
            token = newToken.get<std::string>();
            user = mail;
            password = newPassword;
            state = LoginState::LoggedIn;
        }
    }
    else if (status == 401)
    {
        state = LoginState::Rejected;
    }

    callback (state);
}

void Server::onUserInfoResponse (bool ok, const nlohmann::json& answer, const UserInfoCallback& callback)
{
    // A failed request ends here without a call, so a caller cannot wait for this callback. A good
    // answer that is not an object, such as an array, does call it, with the defaults.
    if (! ok)
        return;

    juce::String firstName, lastName;
    bool isSuperUser = false;

    // Members of another type than expected (null, a number for the flag)
    // keep their defaults rather than throwing on the request thread.
    if (answer.is_object())
    {
        firstName = stringMember (answer, "firstName");
        lastName = stringMember (answer, "lastName");

        if (const auto flag = answer.find ("isSuperUser"); flag != answer.end() && flag->is_boolean())
            isSuperUser = flag->get<bool>();
    }

    callIfSet (callback, true, firstName, lastName, isSuperUser);
}

void Server::onLatestVersionResponse (bool ok, const nlohmann::json& answer, const VersionCallback& callback)
{
    if (! ok || ! answer.is_object())
        return;

    // The callback is skipped unless there is a version to report, so it needs no flag for
    // success.
    if (const auto build = answer.find ("build"); build != answer.end() && build->is_string())
        callIfSet (callback, juce::String::fromUTF8 (build->get_ref<const std::string&>().c_str()));
}

void Server::onPackagesResponse (bool ok, const nlohmann::json& answer, const PackagesCallback& callback)
{
    // Unlike the two handlers above, this one calls back after a failure too, with ok false and
    // five empty texts. With ok true, "[]" means an empty array and "" a member that is missing or
    // no array.
    juce::String packages, samples, tagCollections, fxPacks, fxSamples;

    if (ok)
    {
        getJsonArrayText (answer, "packages", packages);
        getJsonArrayText (answer, "samples", samples);
        getJsonArrayText (answer, "tagCollections", tagCollections);
        getJsonArrayText (answer, "fxPacks", fxPacks);
        getJsonArrayText (answer, "fxSamples", fxSamples);
    }

    callIfSet (callback, ok, packages, samples, tagCollections, fxPacks, fxSamples);
}

// Follows the same rule as onPackagesResponse(): the callback runs on success and on failure, with
// empty texts for what did not come.
void Server::onAssetsResponse (bool ok, const nlohmann::json& answer, const AssetsCallback& callback)
{
    juce::String packages, samples, fxSamples;

    if (ok)
    {
        getJsonArrayText (answer, "packages", packages);
        getJsonArrayText (answer, "samples", samples);
        getJsonArrayText (answer, "fxSamples", fxSamples);
    }

    callIfSet (callback, ok, packages, samples, fxSamples);
}

//==============================================================================
juce::String Server::getRequestUrl (RequestKind kind) const
{
    return baseUrl + requestPath (kind);
}

juce::String Server::escapeFormValue (const juce::String& value)
{
    static constexpr const char* hexDigits = "0123456789ABCDEF";
    std::string escaped;

    for (const auto* p = value.toRawUTF8(); *p != 0; ++p)
    {
        // The byte must be unsigned, as a negative char would index outside hexDigits. For "é" the
        // bytes C3 A9 give "%C3%A9": C3 >> 4 is 12, the digit C, and C3 & 15 is 3.
        const auto c = static_cast<unsigned char> (*p);

        if (passesUnescaped (c))
        {
            escaped += static_cast<char> (c);
        }
        else
        {
            escaped += '%';
            escaped += hexDigits[c >> 4];
            escaped += hexDigits[c & 15];
        }
    }

    return juce::String (escaped);
}

// The map yields its keys sorted, so { b: "x&y", a: "1 2" } becomes "a=1%202&b=x%26y". Escaping
// each value first keeps its own "&" from being read as a separator.
juce::String Server::encodeForm (const Parameters& params)
{
    juce::StringArray pairs;

    for (const auto& [key, value] : params)
        pairs.add (key + "=" + escapeFormValue (value));

    return pairs.joinIntoString ("&");
}

std::string Server::encodeJson (const Parameters& params)
{
    auto object = nlohmann::json::object();

    for (const auto& [key, value] : params)
        object[key.toStdString()] = value.toStdString();

    // The flag true writes non-ASCII characters as escapes, and the replace handler puts a
    // substitute for malformed UTF-8 where dump() would otherwise throw.
    const auto text = object.dump (2, ' ', true, nlohmann::json::error_handler_t::replace);

    // Line breaks only occur between members (inside strings they are
    // escaped), so the framework's CR LF layout is a plain replacement.
    std::string withCrLf;
    // The extra 8 bytes hold one CR for each of up to eight line breaks. The two sign-in members
    // need three, and a longer object would just make the string grow.
    withCrLf.reserve (text.size() + 8);

    for (const auto c : text)
    {
        if (c == '\n')
            withCrLf += '\r';

        withCrLf += c;
    }

    return withCrLf;
}

void Server::sendRequest (RequestKind kind, Parameters params, ResponseCallback callback, bool reloginOn401, bool synchronous)
{
    juce::URL url (getRequestUrl (kind));

    // The sign-in sends JSON and the other kinds a form. runRequest() chooses the matching
    // Content-Type header by the same test, so the two must change together.
    if (kind == RequestKind::LoginCheck)
    {
        const auto body = encodeJson (params);
        url = url.withPOSTData (juce::MemoryBlock (body.data(), body.size()));
    }
    else if (! params.empty())
    {
        url = url.withPOSTData (encodeForm (params));
    }

    // The parameters travel along beside the encoded body because a resend after a 401 encodes
    // them anew.
    Request request { this, reloginOn401, std::move (url), kind, std::move (params), std::move (callback) };

    if (synchronous)
    {
        runRequest (std::move (request));
        return;
    }

    // The lock is taken before the thread starts, so the new request may wait in getToken() until
    // its future is in the list. The future has to be kept: the destructor of one from std::async
    // waits for its thread, and dropping it would make this call block.
    const std::lock_guard<std::mutex> lock (credentialsLock);
    pending.push_back (std::async (std::launch::async, [this, r = std::move (request)]() mutable { runRequest (std::move (r)); }));
}

void Server::runRequest (Request request)
{
    juce::String header;

    // The token is read when the request runs, not when it was built, so a resend picks up the one
    // from the new sign-in.
    if (request.kind == RequestKind::LoginCheck)
        header = "Content-Type: application/json";
    else
        header = "Authorization: Bearer " + juce::String::fromUTF8 (getToken().c_str());

    // Passing false leaves URL parameters out of the address; the POST data goes separately. Up to
    // five redirects are followed.
    const auto exchange = postHttp (request.url.toString (false), request.url.getPostDataAsMemoryBlock(), header, timeoutMs, 5);
    const auto& responseHeaders = exchange.headers;
    const auto status = exchange.status;

    if (status == 0)
    {
        request.callback (false, nullptr, status);
        return;
    }

    std::cout << ("Server request " + getRequestUrl (request.kind) + "\r\n");

    {
        std::ostringstream lines;

        if (status != 0)
            lines << "Status code: " << status << "\r\n";

        lines << "Response headers: \r\n";

        for (int i = 0; i < responseHeaders.size(); ++i)
            lines << responseHeaders.getAllKeys()[i] << " = " << responseHeaders.getAllValues()[i] << ", ";

        lines << "\r\n";
        std::cout << lines.str();
    }

    if (status != 0 && status != 200)
        std::cout << ("Failed to connect, status code = " + juce::String (status));

    std::cout.flush();

    // An answer that broke off has no body, whatever part of it came.
    const auto& body = exchange.body;

    // Tested before the check for an empty body, since a 401 often has none and must still lead to
    // the sign-in.
    if (status == 401)
    {
        if (! request.reloginOn401)
        {
            request.callback (false, nullptr, 401);
            return;
        }

        juce::String storedUser, storedPassword;

        {
            // Copied in a block of its own so that the lock is free again before login(), whose
            // handler takes it on this same thread.
            const std::lock_guard<std::mutex> lock (credentialsLock);
            storedUser = user;
            storedPassword = password;
        }

        // Blocks this thread until the sign-in is decided. The callback moves into the lambda, so
        // this method must not touch it afterwards; retryAfterLogin() calls it or hands it on.
        login (storedUser,
               storedPassword,
               [this, kind = request.kind, params = std::move (request.params), callback = std::move (request.callback)] (LoginState state) mutable
               { retryAfterLogin (state, kind, std::move (params), std::move (callback)); });
        return;
    }

    // An answer with status 200 that broke off also ends here, so a callback can see ok == false
    // together with status 200. It has to judge by ok.
    if (body.isEmpty() || status != 200)
    {
        request.callback (false, nullptr, status);
        return;
    }

    bool ok = false;
    auto answer = parseResponse (body, ok);
    request.callback (ok, std::move (answer), 200);
}

// Both results are needed: the body "null" parses to a null value with ok true, while unreadable
// text gives null with ok false. Exceptions from parsing stop here and do not reach the request's
// thread.
nlohmann::json Server::parseResponse (const juce::String& body, bool& ok)
{
    ok = false;

    if (body.isEmpty())
        return nullptr;

    nlohmann::json answer;

    try
    {
        // Depth-limited: an answer of fifty thousand nested brackets would
        // otherwise overflow the stack in the dumps and copies that follow.
        answer = parseJsonWithDepthLimit (body.toStdString());
    }
    catch (const nlohmann::json::parse_error& e)
    {
        // parse_error derives from std::exception, so its handler has to come first to be reached.
        std::cerr << "JSON parse error: " << e.what() << std::endl;
        return nullptr;
    }
    catch (const std::exception& e)
    {
        std::cerr << "JSON exception: " << e.what() << std::endl;
        return nullptr;
    }

    ok = true;

    if (answer.is_object())
        if (const auto errorCode = answer.find ("errCode"); errorCode != answer.end() && errorCode->is_null())
            ok = false;

    return answer;
}

void Server::retryAfterLogin (LoginState state, RequestKind kind, Parameters params, ResponseCallback callback)
{
    // Passing false for reloginOn401 limits this to one resend: a second 401 goes to the callback
    // and cannot start another round. The resend gets its own thread and future, so the request
    // that met the 401 can end.
    if (state == LoginState::LoggedIn)
        sendRequest (kind, std::move (params), std::move (callback), false, false);
    else
        callback (false, nullptr, 401);
}

//==============================================================================
std::string joinStrings (const std::vector<std::string>& parts, const std::string& separator)
{
    std::string joined;

    for (const auto& part : parts)
    {
        // Tests the text built so far, not the position, so leading empty parts vanish while a
        // trailing one leaves its separator: "a", "" gives "a;".
        if (! joined.empty())
            joined += separator;

        joined += part;
    }

    return joined;
}

// Appends without clearing, so callers pass a fresh string; two arrays added to one target would
// give "[1][2]", which is not valid JSON.
void getJsonArrayText (const nlohmann::json& answer, const std::string& name, juce::String& target)
{
    if (! answer.is_object())
        return;

    if (const auto member = answer.find (name); member != answer.end() && member->is_array())
        target += juce::String::fromUTF8 (member->dump().c_str());
}
