// The Help commands open web pages through the framework, which on Linux
// runs xdg-open: the stub must see the very address the program asked for.

#include "support/XdgOpenStub.h"

#include <gtest/gtest.h>

TEST (XdgOpenStub, RecordsEachAddressTheFrameworkOpens)
{
    const XdgOpenStub browser;
    const char* const addresses[] = { "https://velmora.example/faq", "https://velmora.example/feedback?firstname=Anna&email=a@b.test&version=1.2.24" };

    for (const auto* address : addresses)
        ASSERT_TRUE (juce::URL (address).launchInDefaultBrowser());

    const auto opened = browser.waitForAddresses (2);
    ASSERT_EQ (opened.size(), 2u);

    // The browser runs detached, so the two may arrive in either order; the
    // framework escapes what a URL must not hold ("@" in a query value).
    for (const auto* address : addresses)
    {
        const auto sent = juce::URL (address).toString (true).toStdString();
        EXPECT_NE (std::find (opened.begin(), opened.end(), sent), opened.end()) << sent;
    }
}
