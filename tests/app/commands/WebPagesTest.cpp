/*
 * Checks how page addresses are built, what the local service returns for them and that the
 * browser receives them unchanged. Addresses are the service's base address plus a page path, and
 * the feedback form adds an escaped query. The base follows the environment variable
 * VELMORA_SERVICE_URL, which is shared by the whole process, so tests that change it first create
 * a ScopedServiceUrl. The service test must set the variable before it builds its addresses.
 */
#include "app/commands/WebPages.h"

#include "support/LocalService.h"
#include "support/ShellTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
/** Puts VELMORA_SERVICE_URL back as it was. */
struct ScopedServiceUrl
{
    ScopedServiceUrl()
    {
        // The text is copied at once, because a later setenv may invalidate the pointer from
        // getenv.
        if (const auto* value = std::getenv ("VELMORA_SERVICE_URL"))
            previous = std::string (value);
        else
            wasSet = false;
    }

    ~ScopedServiceUrl()
    {
        if (wasSet)
            ::setenv ("VELMORA_SERVICE_URL", previous.c_str(), 1);
        else
            ::unsetenv ("VELMORA_SERVICE_URL");
    }

    std::string previous;
    // Keeps a variable that was unset apart from one that was set to an empty text.
    bool wasSet = true;
};

// A status left at 0 matches neither 200 nor 404, so a fetch without an answer fails its check.
struct Fetched
{
    int status = 0;
    juce::String contentType;
    juce::String body;
};

// Blocks until the whole body is read. If no stream can be opened, the body stays empty.
Fetched fetch (const juce::String& address)
{
    Fetched result;
    juce::StringPairArray headers;
    auto stream = juce::URL (address).createInputStream (juce::URL::InputStreamOptions (juce::URL::ParameterHandling::inAddress)
                                                             .withStatusCode (&result.status)
                                                             .withResponseHeaders (&headers)
                                                             .withConnectionTimeoutMs (30000));

    if (stream != nullptr)
        result.body = stream->readEntireStreamAsString();

    result.contentType = headers.getValue ("Content-Type", {});
    return result;
}

// The ampersand has to be replaced first. Otherwise "<" would become "&lt;" and then "&amp;lt;".
juce::String htmlEscaped (const juce::String& text)
{
    return text.replace ("&", "&amp;").replace ("<", "&lt;").replace (">", "&gt;").replace ("\"", "&quot;").replace ("'", "&#x27;");
}
} // namespace

TEST (WebPages, FeedbackAddressEscapesEveryValue)
{
    struct Case
    {
        const char* what;
        std::string firstName;
        std::string mail;
        const char* computer;
        const char* version;
        const char* expectedQuery;
    };

    // A space becomes %20 and a real plus sign %2B, so the two cannot be confused when read back.
    // Letters beyond ASCII are escaped byte by byte: é is C3 A9 in UTF-8 and gives %C3%A9.
    const Case cases[] = {
        { "plain values", "Ada", "ada@example.com", "Linux", "1.2.24",
          "?firstname=Ada&email=ada%40example.com&computer=Linux&version=1.2.24" },
        { "empty values keep their equals sign", "", "", "Linux", "1.2.24",
          "?firstname=&email=&computer=Linux&version=1.2.24" },
        { "non-ASCII letters as UTF-8 bytes", "Jos\xc3\xa9 \xe5\xa4\xaa", "a+b@x.org", "Linux", "1.2.24",
          "?firstname=Jos%C3%A9%20%E5%A4%AA&email=a%2Bb%40x.org&computer=Linux&version=1.2.24" },
        { "unreserved characters stay", "A-z_0.9~", "m", "Linux", "1.2.24",
          "?firstname=A-z_0.9~&email=m&computer=Linux&version=1.2.24" },
        { "brackets and separators are escaped", "(x)&y=z?#/", "%", "Linux 6.1 (x86)", "1.2.24",
          "?firstname=%28x%29%26y%3Dz%3F%23%2F&email=%25&computer=Linux%206.1%20%28x86%29&version=1.2.24" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The form's address is taken from webPages, so this test checks the query alone, whatever
        // base is in force.
        EXPECT_EQ (webPages::address (webPages::feedbackForm) + c.expectedQuery,
                   webPages::feedbackAddress (c.firstName, c.mail, c.computer, c.version));
    }
}

TEST (WebPages, FeedbackAddressNamesThisSystemAndVersion)
{
    // System name and version are literals here: the test expects Linux, and a new version number
    // has to be entered here too.
    EXPECT_EQ (webPages::address (webPages::feedbackForm) + "?firstname=Ada&email=&computer=Linux&version=1.2.24",
               webPages::feedbackAddressForThisComputer ("Ada", ""));
}

TEST (WebPages, EveryPageLiesBelowTheServicesBaseAddress)
{
    const ScopedServiceUrl restore;

    struct Base
    {
        const char* environment; ///< VELMORA_SERVICE_URL; null: unset
        const char* base;
    };

    // A missing slash at the end of the base is added, a present one is not doubled, and a path
    // within the base is kept.
    const Base bases[] = {
        { nullptr, "http://127.0.0.1:47815/" },
        { "http://127.0.0.1:9000/velmora", "http://127.0.0.1:9000/velmora/" },
        { "https://service.example.org/", "https://service.example.org/" },
    };

    const std::pair<const char*, const char*> pages[] = {
        { webPages::tutorialAndFaq, "pages/faq" },
        { webPages::termsAndConditions, "pages/terms-and-conditions" },
        { webPages::shortcuts, "pages/shortcuts" },
        { webPages::privacyPolicy, "pages/privacy-policy" },
        { webPages::passwordReset, "pages/password-reset" },
        { webPages::download, "pages/download" },
        { webPages::addUserForm, "pages/add-user" },
        { webPages::feedbackForm, "pages/feedback" },
    };

    // The variable changes between rounds within one process, so a base address remembered from
    // the first round would fail in the second.
    for (const auto& b : bases)
    {
        SCOPED_TRACE (b.environment != nullptr ? b.environment : "unset");

        if (b.environment != nullptr)
            ::setenv ("VELMORA_SERVICE_URL", b.environment, 1);
        else
            ::unsetenv ("VELMORA_SERVICE_URL");

        for (const auto& [page, path] : pages)
            EXPECT_EQ (juce::String (b.base) + path, webPages::address (page));

        EXPECT_EQ (juce::String (b.base) + "pages/feedback?firstname=Ada&email=&computer=Linux&version=1.2.24",
                   webPages::feedbackAddress ("Ada", "", "Linux", "1.2.24"));
    }
}

TEST (WebPages, TheLocalServiceServesEveryPageAsHtml)
{
    const ScopedServiceUrl restore;
    // Declared after restore and so destroyed before it: the variable gets its old value back once
    // the service is gone.
    LocalService service;
    ::setenv ("VELMORA_SERVICE_URL", service.getBaseUrl().toRawUTF8(), 1);

    struct Case
    {
        juce::String address;
        const char* title; ///< as the page's heading spells it in HTML
    };

    // Built after the variable was set, since the addresses are fixed here as text. The first name
    // holds markup for the check after the loop.
    const Case cases[] = {
        { webPages::address (webPages::tutorialAndFaq), "Tutorial &amp; FAQ" },
        { webPages::address (webPages::termsAndConditions), "Terms &amp; Conditions" },
        { webPages::address (webPages::shortcuts), "Shortcuts" },
        { webPages::address (webPages::privacyPolicy), "Privacy Policy" },
        { webPages::address (webPages::passwordReset), "Forgotten password" },
        { webPages::address (webPages::download), "Download Velmora" },
        { webPages::address (webPages::addUserForm), "Add a User" },
        { webPages::feedbackAddress ("Zo\xc3\xab <b>", "zoe+films@example.org", "Linux", "1.2.24"), "Share Feedback" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.address);
        const auto page = fetch (c.address);
        EXPECT_EQ (page.status, 200);
        EXPECT_TRUE (page.contentType.startsWith ("text/html")) << page.contentType;
        EXPECT_TRUE (page.body.startsWith ("<!DOCTYPE html>"));
        EXPECT_TRUE (page.body.contains ("<h1>" + juce::String (c.title) + "</h1>")) << page.body;
    }

    // What the feedback form was given comes back as text, never as markup.
    const auto feedback = fetch (webPages::feedbackAddress ("Zo\xc3\xab <b>", "zoe+films@example.org", "Linux", "1.2.24")).body;
    // The name travels as %3Cb%3E, is decoded by the service and has to be escaped again for the
    // HTML attribute.
    EXPECT_TRUE (feedback.contains (juce::String::fromUTF8 ("value=\"Zo\xc3\xab &lt;b&gt;\""))) << feedback;
    EXPECT_TRUE (feedback.contains ("value=\"zoe+films@example.org\"")) << feedback;
    EXPECT_FALSE (feedback.contains ("<b>"));

    // The shortcuts are the README's own table, every key and command of it.
    const auto readme = juce::File (juce::String::fromUTF8 (VELMORA_SOURCE_DIR)).getChildFile ("README.md").loadFileAsString();
    const auto shortcuts = fetch (webPages::address (webPages::shortcuts)).body;
    // Counts the compared cells. If the table's heading in the README changed, the loop would
    // compare nothing and the test would pass without this count.
    int cells = 0;
    bool inTable = false;

    for (const auto& line : juce::StringArray::fromLines (readme))
    {
        if (line.trim() == "| keys | command | keys | command |")
        {
            inTable = true;
            continue;
        }

        // Skips what comes before the table and the rule below its heading. The first line after
        // that without a leading bar ends the table.
        if (! inTable || line.startsWith ("|---"))
            continue;

        if (! line.startsWith ("|"))
            break;

        // The outer bars are trimmed so that they yield no cells. Empty cells inside a row, as in
        // a half-filled last row, are passed over below.
        for (const auto& cell : juce::StringArray::fromTokens (line.trim().trimCharactersAtStart ("|").trimCharactersAtEnd ("|"), "|", {}))
        {
            if (cell.trim().isEmpty())
                continue;

            ++cells;
            EXPECT_TRUE (shortcuts.contains ("<td>" + htmlEscaped (cell.trim()) + "</td>")) << cell;
        }
    }

    EXPECT_GT (cells, 20) << "the README's key table was not found";
    // Shows that the 200s above mean something: the service does not answer 200 to whatever path
    // it is asked for.
    EXPECT_EQ (fetch (service.getBaseUrl() + "pages/no-such-page").status, 404);
}

TEST (WebPages, OpenHandsTheAddressToTheBrowserUnchanged)
{
    shelltest::BrowserStub browser;
    // The mail's plus sign is already %2B here. Escaping the address once more on its way to the
    // browser would turn it into %252B.
    const auto address = webPages::feedbackAddress ("", "a+b@x.org", "Linux", "1.2.24");

    ASSERT_TRUE (webPages::open (address));
    EXPECT_EQ (juce::StringArray (address), browser.waitForAddresses (1));
}
