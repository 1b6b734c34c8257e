#pragma once

#include <juce_core/juce_core.h>

#include <nlohmann/json.hpp>

#include <string>
#include <utility>
#include <vector>

/**
    Runs the local web service (tools/service/velmora_service.py) on
    127.0.0.1 for one test: the constructor starts it on a free port and
    waits until it answers; the destructor stops it and waits for the process
    to end. The service also stops by itself when the test process is gone.

    Tests script its answers per path and read its request log through the
    service's /__test/ control paths, which the fixture turns on (the service
    serves them only when asked to). The service makes a secret for them as
    it starts and hands it over in a file only this user can read, in a
    folder only this user can enter; the fixture sends it with every control
    request, so nobody else on the machine can use them. Calls block; use
    them from the test's own thread.
*/
class LocalService final
{
public:
    /** A user the service accepts. */
    struct User
    {
        std::string mail;
        std::string password;
        nlohmann::json details = nlohmann::json::object(); ///< firstName, lastName, isSuperUser
    };

    /** One request as the service received it. */
    struct Request
    {
        std::string method;
        std::string path;
        std::vector<std::pair<std::string, std::string>> headers; ///< credentials masked
        std::string body;

        /** The number of the sign-in that handed out its bearer token (1 for
            the first, see tokenNumber), or 0 for none or a token the service
            never handed out. The log never holds the token itself. */
        int token = 0;

        /** The value of the first header of that name (any case), or "" when
            there is none; hasHeader tells the two apart. */
        std::string header (const std::string& name) const;
        bool hasHeader (const std::string& name) const;
    };

    struct Options
    {
        std::vector<User> users { defaultUser() };
        juce::File catalogueFolder; ///< catalogue.json, assets.json and files/

        /** The /__test/ paths; without them script(), getRequests() and the
            other control calls throw. */
        bool testControl = true;

        juce::File ownerKey;   ///< --owner-key: the secret /__owner proves
        juce::File requestLog; ///< --request-log: every request as a JSON line
    };

    /** Anna, the default user: "anna@example.test" / "open sesame". */
    static User defaultUser();

    /** The users of the demo service that the README's run command starts
        (tools/service/demo-users.json). */
    static std::vector<User> demoUsers();

    /** The service's script, tools/service/velmora_service.py. */
    static juce::File scriptFile();

    /** The Python that runs the service: Debian's own when it is there (a
        version manager's shim in front of it costs a second per start). */
    static std::string python();

    LocalService();
    explicit LocalService (Options options);
    ~LocalService();

    /** "http://127.0.0.1:PORT/". */
    juce::String getBaseUrl() const;

    int getPort() const { return port; }

    /** Queues a scripted answer; see the service's description of
        /__test/script: {"path", "status", "json" or "body", "delay",
        "times", "close"}. */
    void script (const nlohmann::json& scriptedAnswer);

    /** Every recorded request, oldest first; with a path, those to it only. */
    std::vector<Request> getRequests (const std::string& path = {}) const;

    /** The number of the sign-in that handed out this token (1 for the
        first), or 0 when the service never handed it out. */
    int tokenNumber (const std::string& token) const;

    /** The secret the control paths need (also in the file controlSecretFile
        names); empty without them. */
    std::string getControlSecret() const { return controlSecret; }

    /** Where the service wrote the control secret. */
    juce::File controlSecretFile() const;

    /** Forgets the tokens handed out so far: their next use gets 401. */
    void revokeTokens();

    /** Forgets the log, the scripts and the tokens. */
    void reset();

    /** Polls the request log until count requests to path arrived or
        timeoutMs passed; pumps the message loop meanwhile when called on the
        message thread. Returns the requests to path. */
    std::vector<Request> waitForRequests (const std::string& path, size_t count, int timeoutMs = 60000) const;

private:
    //==============================================================================
    std::string control (const juce::String& what, const std::string& body = {}) const;
    void stop();

    juce::File folder;
    int processId = -1;
    int port = 0;
    std::string controlSecret;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LocalService)
};
