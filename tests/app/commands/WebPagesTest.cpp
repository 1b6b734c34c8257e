#include "app/commands/WebPages.h"

#include "support/ShellTestSupport.h"

#include <gtest/gtest.h>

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
        EXPECT_EQ (juce::String (webPages::feedbackForm) + c.expectedQuery,
                   webPages::feedbackAddress (c.firstName, c.mail, c.computer, c.version));
    }
}

TEST (WebPages, FeedbackAddressNamesThisSystemAndVersion)
{
    EXPECT_EQ (juce::String (webPages::feedbackForm) + "?firstname=Ada&email=&computer=Linux&version=1.2.24",
               webPages::feedbackAddressForThisComputer ("Ada", ""));
}

TEST (WebPages, HelpPagesLieBelowTheSite)
{
    const juce::String site (webPages::site);

    for (auto [address, path] : { std::pair{ webPages::tutorialAndFaq, "/faq" },
                                  std::pair{ webPages::termsAndConditions, "/terms-and-conditions" },
                                  std::pair{ webPages::shortcuts, "/shortcuts" },
                                  std::pair{ webPages::privacyPolicy, "/privacy-policy" } })
        EXPECT_EQ (site + path, juce::String (address));

    for (const char* address : { webPages::addUserForm, webPages::feedbackForm, webPages::passwordReset, webPages::download })
        EXPECT_TRUE (juce::String (address).startsWith ("https://")) << address;
}

TEST (WebPages, OpenHandsTheAddressToTheBrowserUnchanged)
{
    shelltest::BrowserStub browser;
    const auto address = webPages::feedbackAddress ("", "a+b@x.org", "Linux", "1.2.24");

    ASSERT_TRUE (webPages::open (address));
    EXPECT_EQ (juce::StringArray (address), browser.waitForAddresses (1));
}
