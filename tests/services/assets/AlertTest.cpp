/*
 * Checks the message box options first, then follows reports from a worker thread to boxes on
 * screen. showAlert only posts its report, and the box opens when the message loop runs, so the
 * display test joins the worker, pumps the loop and then reads the open windows. Open windows are
 * shared by the whole process, so that test closes its boxes and pumps again before it ends.
 */
#include "services/assets/Alert.h"

#include "support/BareXServer.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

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
        // Values 3 and -1 stand for types without a title; the cast passes them through, and the
        // box must still be built, with an empty title.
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
    // A box opened through the message loop could not show before this, so the window count is
    // read both before and after the 20 ms.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (juce::TopLevelWindow::getNumTopLevelWindows(), 0);
}

namespace
{
/** The alert boxes on screen, in the order they were opened. */
std::vector<juce::AlertWindow*> openAlertWindows()
{
    std::vector<juce::AlertWindow*> windows;

    // The list covers every top-level window of the process; the cast passes over those that are
    // not alert boxes.
    for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
        if (auto* window = dynamic_cast<juce::AlertWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)))
            windows.push_back (window);

    return windows;
}
} // namespace

TEST (AlertDisplay, ReportsFromAnyThreadBecomeBoxesInPostingOrder)
{
    if (! prepareBareXServer())
        GTEST_SKIP() << "needs an X display (run under xvfb-run)";

    Alert alert;
    std::thread worker ([&alert]
                        {
                            alert.showAlert (AlertType::UnknownSampleType, "File : a.wav / type : Loop");
                            alert.showAlert (AlertType::JsonError, "");
                            // Type 9 has no title. Its report must still become a box, in its
                            // turn, with its message.
                            alert.showAlert (static_cast<AlertType> (9), "third");
                        });
    worker.join();

    // Posted, not shown: nothing appears before the message loop runs.
    EXPECT_TRUE (openAlertWindows().empty());
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);

    const auto windows = openAlertWindows();
    ASSERT_EQ (windows.size(), 3u);
    EXPECT_EQ (windows[0]->getName(), "Unknow Sample Type");
    EXPECT_EQ (windows[0]->getDescription(), "Unknow Sample Type. File : a.wav / type : Loop");
    EXPECT_EQ (windows[1]->getName(), "Json Error");
    // The message was empty, so text left over from the first report would show up here.
    EXPECT_FALSE (windows[1]->getDescription().contains ("File"));
    EXPECT_EQ (windows[2]->getName(), "");
    EXPECT_TRUE (windows[2]->getDescription().endsWith ("third"));

    for (auto* window : windows)
        EXPECT_EQ (window->getNumButtons(), 1);

    // Cancelling ends the modal state of all three boxes; the loop then has to run before the
    // windows are gone.
    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    EXPECT_TRUE (openAlertWindows().empty());
}
