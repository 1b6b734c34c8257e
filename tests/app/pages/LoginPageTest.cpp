/*
 * Checks the login page with no service behind it. The version comparison runs as a plain function
 * over a table, and the layout is read back from a page that is built with null pointers and given
 * a fixed size.
 */
#include "app/pages/LoginPage.h"

#include "support/Gallery.h"
#include "support/PixelChecks.h"

#include <gtest/gtest.h>

TEST (LoginPage, VersionComparison)
{
    const struct
    {
        const char* latest;
        // Parts compare as numbers, not as text: 1.2.9 is older than 1.2.24 because 9 < 24, and
        // 1.10 is newer because 10 > 2.
        bool newer;
    } cases[] = {
        { "1.2.25", true },
        { "1.3", true },
        { "2", true },
        { "1.2.24.1", true },
        { "1.2.24", false },
        { "1.2", false },
        { "1.2.9", false },
        { "abc", false },
        { "", false },
        { "1.10", true },
        { "0.9.99", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.latest);
        EXPECT_EQ (isNewerVersion ("1.2.24", c.latest), c.newer);
    }
}

TEST (LoginPage, LaysOutTheCardAndItsRowsAroundTheMiddle)
{
    LoginPage page (nullptr, nullptr, nullptr, nullptr, nullptr);
    page.setSize (1280, 800);

    // The card is centred a little below the middle; the logo is 20 px above it.
    const juce::Rectangle<int> card ((1280 - 328) / 2, 400 - 140 + 40, 328, 280);
    // The card is reached only as the editor's parent, so a null parent must stop the test here.
    ASSERT_NE (page.emailEditor.getParentComponent(), nullptr);
    EXPECT_EQ (page.emailEditor.getParentComponent()->getBounds(), card);

    const struct
    {
        const char* name;
        juce::Component& component;
        int y, height;
    } rows[] = {
        { "emailLabel", page.emailLabel, 14, 20 },
        { "emailEditor", page.emailEditor, 40, 40 },
        { "passwordLabel", page.passwordLabel, 86, 20 },
        { "passwordEditor", page.passwordEditor, 112, 40 },
        { "loginButton", page.loginButton, 174, 40 },
        { "forgotPasswordLink", page.forgotPasswordLink, 220, 20 },
        { "errorLabel", page.errorLabel, 250, 20 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        // Relative to the parent: 14 + 300 + 14 fills the card's 328 px.
        EXPECT_EQ (row.component.getBounds(), juce::Rectangle<int> (14, row.y, 300, row.height));
    }

    // In page coordinates the card spans y 300 to 580, so this label starts at 612.
    EXPECT_EQ (page.statusLabel.getBounds(), juce::Rectangle<int> (card.getX(), card.getBottom() + 32, 328, 24));
    EXPECT_EQ (page.getChildComponent (1)->getBounds(), juce::Rectangle<int> ((1280 - 200) / 2, card.getY() - 140, 200, 120));
}
