/*
 * Runs a Python web service as a child process for one test and talks to its control paths over a
 * plain socket. The constructor writes the users into a private folder, spawns the script on port
 * 0 and polls until the port file, the control secret and a first answer are there. The control
 * calls build on the port and secret stored then: they go through control, which turns a status
 * other than 200 into an exception, and waitForRequests polls getRequests on top of that. stop
 * ends the process before it removes the folder, and serves both the destructor and a failed
 * start.
 */
#include "LocalService.h"

#include "ChildProcesses.h"

#include <juce_events/juce_events.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <thread>


namespace
{
// Status 0 stands for no usable answer: no socket, no connection, or a response without a status
// line and a blank line after its headers. The start-up loop relies on that to tell silence from a
// refusal.
struct HttpAnswer
{
    int status = 0;
    std::string body;
};

/** A plain HTTP/1.0 exchange with the service's control paths, kept apart
    from the program's own client so the tests never depend on it. */
HttpAnswer exchange (int port, const std::string& method, const std::string& path, const std::string& body,
                     const std::string& controlSecret = {})
{
    const int fd = ::socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);

    if (fd < 0)
        return {};

    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons (static_cast<uint16_t> (port));
    address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);

    HttpAnswer answer;

    if (::connect (fd, reinterpret_cast<sockaddr*> (&address), sizeof (address)) == 0)
    {
        // An empty secret leaves the header out altogether, as in the readiness probe of a service
        // without control paths.
        const auto secretHeader = controlSecret.empty() ? std::string() : "X-Test-Control: " + controlSecret + "\r\n";
        // HTTP/1.0 without keep-alive means the service closes the connection after its answer,
        // and that close is what ends the reading loop below.
        const auto request = method + " /" + path + " HTTP/1.0\r\nHost: 127.0.0.1\r\n" + secretHeader
                             + "Content-Type: application/json\r\nContent-Length: " + std::to_string (body.size()) + "\r\n\r\n" + body;
        size_t sent = 0;

        while (sent < request.size())
        {
            // send may take just part of the request, so the loop goes on from where it stopped.
            // MSG_NOSIGNAL makes a closed connection an error return; without it SIGPIPE would end
            // the test process.
            const auto n = ::send (fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);

            if (n <= 0)
                break;

            sent += static_cast<size_t> (n);
        }

        std::string response;
        char chunk[8192];

        for (;;)
        {
            // Zero is the service's close and a negative value an error; both end the reading.
            // Content-Length is not looked at.
            const auto n = ::recv (fd, chunk, sizeof (chunk), 0);

            if (n <= 0)
                break;

            response.append (chunk, static_cast<size_t> (n));
        }

        const auto space = response.find (' ');
        const auto bodyStart = response.find ("\r\n\r\n");

        if (space != std::string::npos && bodyStart != std::string::npos)
        {
            // In "HTTP/1.0 200 OK" the first space is at index 8, so atoi starts at index 9 and
            // stops at the next space, giving 200. The 4 skips the two line ends before the body.
            answer.status = std::atoi (response.c_str() + space + 1);
            answer.body = response.substr (bodyStart + 4);
        }
    }

    ::close (fd);
    return answer;
}

std::string lowerCase (std::string text)
{
    // The lambda takes unsigned char because std::tolower is undefined for the negative values a
    // plain char may hold.
    std::transform (text.begin(), text.end(), text.begin(), [] (unsigned char c) { return static_cast<char> (std::tolower (c)); });
    return text;
}
} // namespace

//==============================================================================
std::string LocalService::Request::header (const std::string& name) const
{
    for (const auto& [key, value] : headers)
        if (lowerCase (key) == lowerCase (name))
            return value;

    return {};
}

bool LocalService::Request::hasHeader (const std::string& name) const
{
    for (const auto& entry : headers)
        if (lowerCase (entry.first) == lowerCase (name))
            return true;

    return false;
}

LocalService::User LocalService::defaultUser()
{
    return { "anna@example.test", "open sesame", { { "firstName", "Anna" }, { "lastName", "Berg" }, { "isSuperUser", true } } };
}

std::vector<LocalService::User> LocalService::demoUsers()
{
    // A missing file reads as an empty text, which parse rejects with an exception, and at()
    // throws on a missing member, so a broken list does not pass as an empty one.
    const auto file = scriptFile().getSiblingFile ("demo-users.json");
    const auto json = nlohmann::json::parse (file.loadFileAsString().toStdString());
    std::vector<User> users;

    for (const auto& user : json.at ("users"))
        users.push_back ({ user.at ("mail"), user.at ("password"),
                           { { "firstName", user.at ("firstName") }, { "lastName", user.at ("lastName") }, { "isSuperUser", user.at ("isSuperUser") } } });

    return users;
}

juce::File LocalService::scriptFile()
{
    // The build's path, in UTF-8: a plain char pointer would be read as ASCII.
    return juce::File (juce::String::fromUTF8 (VELMORA_TEST_TOOLS_DIR)).getChildFile ("service/velmora_service.py");
}

std::string LocalService::python()
{
    const char* debians = "/usr/bin/python3";
    return ::access (debians, X_OK) == 0 ? debians : "python3";
}

LocalService::LocalService() : LocalService (Options {})
{
}

// Returns once the service has answered, or throws. A constructor that throws gets no destructor
// call, so the failed start at the end calls stop itself.
LocalService::LocalService (Options options)
{
    folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("local-service", {}, false);
    folder.createDirectory();

    // The users' passwords and the control secret are this user's alone.
    ::chmod (folder.getFullPathName().toRawUTF8(), 0700);

    auto users = nlohmann::json::array();

    for (const auto& user : options.users)
    {
        // The details are copied first, so the mail and password set next win over members of the
        // same name in them.
        auto entry = user.details;
        entry["mail"] = user.mail;
        entry["password"] = user.password;
        users.push_back (entry);
    }

    const auto usersFile = folder.getChildFile ("users.json");
    const auto portFile = folder.getChildFile ("port");
    const auto outputFile = folder.getChildFile ("service.log");
    usersFile.replaceWithText (nlohmann::json ({ { "users", users } }).dump());

    const auto interpreter = python();
    // Port 0 lets the system pick a free port, which the script reports through the port file;
    // tests running side by side therefore need no agreed numbers.
    std::vector<std::string> arguments { interpreter,
                                         scriptFile().getFullPathName().toStdString(),
                                         "--port",
                                         "0",
                                         "--port-file",
                                         portFile.getFullPathName().toStdString(),
                                         "--users",
                                         usersFile.getFullPathName().toStdString(),
                                         "--parent-pid",
                                         std::to_string (::getpid()) };

    if (options.catalogueFolder != juce::File())
    {
        arguments.push_back ("--catalogue");
        arguments.push_back (options.catalogueFolder.getFullPathName().toStdString());
    }

    if (options.testControl)
    {
        arguments.push_back ("--test-control");
        arguments.push_back ("--control-secret");
        arguments.push_back (controlSecretFile().getFullPathName().toStdString());
    }

    for (const auto& [option, file] : { std::pair { "--owner-key", options.ownerKey }, std::pair { "--request-log", options.requestLog } })
    {
        if (file != juce::File())
        {
            arguments.push_back (option);
            arguments.push_back (file.getFullPathName().toStdString());
        }
    }

    const auto child = childprocesses::spawn (arguments, outputFile.getFullPathName().toStdString(),
                                              childprocesses::Output::both);

    if (child <= 0)
        throw std::runtime_error ("could not start python3 for the local service");

    processId = child;

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (20);

    while (std::chrono::steady_clock::now() < deadline)
    {
        // A port file that exists but is still empty gives 0, so the next round reads it again.
        if (port == 0 && portFile.existsAsFile())
            port = portFile.loadFileAsString().trim().getIntValue();

        // Written before the service listens, so it is there with the port.
        if (port != 0 && options.testControl && controlSecret.empty())
            controlSecret = controlSecretFile().loadFileAsString().trim().toStdString();

        // Without its control paths the service is ready once it answers
        // anything at all.
        if (port != 0 && (options.testControl ? exchange (port, "GET", "__test/ping", {}, controlSecret).status == 200
                                               : exchange (port, "GET", "files/", {}).status != 0))
            return;

        int status = 0;

        // With WNOHANG the call returns 0 while the service runs. Getting the id back means it has
        // ended and been reaped; the id is dropped because the system may now give it to another
        // process.
        if (::waitpid (processId, &status, WNOHANG) == processId)
        {
            processId = -1;
            break;
        }

        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }

    // Read before stop, which deletes the folder with the log in it.
    const auto log = outputFile.loadFileAsString().toStdString();
    stop();
    throw std::runtime_error ("the local service did not start: " + log);
}

LocalService::~LocalService()
{
    stop();
}

// May run twice: the process id and the folder are cleared, so a second call finds no folder to
// delete. The process ends first, so it cannot write into a folder being removed.
void LocalService::stop()
{
    childprocesses::terminateAndReap (processId);
    processId = -1;

    if (folder != juce::File() && std::getenv ("VELMORA_KEEP_TEST_FILES") == nullptr)
        folder.deleteRecursively();

    folder = juce::File();
}

juce::File LocalService::controlSecretFile() const
{
    return folder.getChildFile ("control-secret");
}

juce::String LocalService::getBaseUrl() const
{
    return "http://127.0.0.1:" + juce::String (port) + "/";
}

std::string LocalService::control (const juce::String& what, const std::string& body) const
{
    // Just the plain "requests" call is a GET. The others are POSTs even with an empty body:
    // "revoke" becomes POST /__test/revoke.
    const auto answer = exchange (port, body.empty() && what == "requests" ? "GET" : "POST", "__test/" + what.toStdString(), body, controlSecret);

    if (answer.status != 200)
        throw std::runtime_error ("local service control " + what.toStdString() + " failed: " + std::to_string (answer.status));

    return answer.body;
}

void LocalService::script (const nlohmann::json& scriptedAnswer)
{
    control ("script", scriptedAnswer.dump());
}

int LocalService::tokenNumber (const std::string& token) const
{
    // The token travels as the raw body, and a reply without "number" makes at() throw.
    return nlohmann::json::parse (control ("token", token)).at ("number").get<int>();
}

void LocalService::revokeTokens()
{
    control ("revoke");
}

void LocalService::reset()
{
    control ("reset");
}

std::vector<LocalService::Request> LocalService::getRequests (const std::string& path) const
{
    std::vector<Request> requests;

    for (const auto& entry : nlohmann::json::parse (control ("requests")))
    {
        // The match is exact, on the path as the log has it: no leading slash and with escapes
        // decoded, as in "files/7/loop one.wav".
        if (! path.empty() && entry["path"] != path)
            continue;

        Request request;
        request.method = entry["method"];
        request.path = entry["path"];
        // A missing or null token counts as 0, the value for a request without a known one.
        request.token = entry.contains ("token") && entry["token"].is_number_integer() ? entry["token"].get<int>() : 0;

        const auto bytes = juce::String (entry["bodyBase64"].get<std::string>());
        juce::MemoryOutputStream decoded;
        juce::Base64::convertFromBase64 (decoded, bytes);
        // Assigned with its length, so a body with zero bytes in it is kept whole.
        request.body.assign (static_cast<const char*> (decoded.getData()), decoded.getDataSize());

        for (const auto& header : entry["headers"])
            request.headers.emplace_back (header[0].get<std::string>(), header[1].get<std::string>());

        requests.push_back (std::move (request));
    }

    return requests;
}

std::vector<LocalService::Request> LocalService::waitForRequests (const std::string& path, size_t count, int timeoutMs) const
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);

    for (;;)
    {
        auto requests = getRequests (path);

        // Checked after the fetch, so even a timeout of 0 polls once. On a timeout the shorter
        // list is returned without an error; callers have to check its size.
        if (requests.size() >= count || std::chrono::steady_clock::now() > deadline)
            return requests;

        // Sleeping on the message thread would hold up the very callbacks that may have to run
        // before the awaited request is sent.
        if (juce::MessageManager::existsAndIsCurrentThread())
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        else
            std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }
}
