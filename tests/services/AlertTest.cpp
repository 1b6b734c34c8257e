/*
 * Checks how an alert type and a message turn into JUCE message box options, read back without
 * opening a box. The last test instead calls the base reporter and runs the message loop for a
 * moment, since a posted box would only appear then.
 */
#include "services/Alert.h"

#include <gtest/gtest.h>

TEST (Alert, TitlesFollowTheType)
{
    const struct
    {
        int type;
        const char* title;
    } cases[] = {
        { 0, "Unknow Sample Type" },
        { 1, "Unreferenced Audio File" },
        { 2, "Json Error" },
        { 3, "" },
        { -1, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.type);
        // The cast lets the table hold 3 and -1, values without a title of their own, which must
        // give an empty title.
        const auto type = static_cast<AlertType> (c.type);
        EXPECT_EQ (alertTitle (type), c.title);

        const auto options = Alert::messageBoxOptions (type, "File : a.wav / type : x");
        EXPECT_EQ (options.getTitle(), c.title);
        EXPECT_EQ (options.getMessage(), "File : a.wav / type : x");
        EXPECT_EQ (options.getIconType(), juce::MessageBoxIconType::WarningIcon);
        ASSERT_EQ (options.getNumButtons(), 1);
        EXPECT_EQ (options.getButtonText (0), "OK");
        EXPECT_EQ (options.getAssociatedComponent(), nullptr);
    }
}

TEST (Alert, BoxKeepsTheMessageTextWhole)
{
    // The escapes are the UTF-8 bytes of an accented letter and a music note, so a wrong
    // conversion shows; the 2000 characters would show a cut.
    for (const auto& message : { std::string(), std::string ("Caf\xc3\xa9 / \xe2\x99\xaa"), std::string (2000, 'x') })
    {
        SCOPED_TRACE (message.size());
        EXPECT_EQ (Alert::messageBoxOptions (AlertType::JsonError, message).getMessage().toStdString(), message);
    }
}

TEST (Alert, BaseReporterDoesNothing)
{
    AlertBase base;
    base.showAlert (AlertType::JsonError, "ignored");

    // Nothing was posted to the message thread for the base.
    EXPECT_EQ (juce::TopLevelWindow::getNumTopLevelWindows(), 0);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (juce::TopLevelWindow::getNumTopLevelWindows(), 0);
}
