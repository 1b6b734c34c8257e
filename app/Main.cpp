#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/look/Palette.h"

namespace
{
/** The main window. Its content grows with the application shell. */
class MainWindow final : public juce::DocumentWindow
{
public:
    explicit MainWindow (const juce::String& title)
        : DocumentWindow (title, Palette::windowBackground, DocumentWindow::allButtons)
    {
        setUsingNativeTitleBar (true);
        setResizable (true, true);
        setResizeLimits (800, 600, 100000, 100000);

        if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
            setBounds (display->userArea);
        else
            centreWithSize (1280, 800);

        setVisible (true);
    }

    void closeButtonPressed() override
    {
        juce::JUCEApplication::getInstance()->systemRequestedQuit();
    }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainWindow)
};
} // namespace

class VelmoraApplication final : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override      { return JUCE_APPLICATION_NAME_STRING; }
    const juce::String getApplicationVersion() override   { return JUCE_APPLICATION_VERSION_STRING; }
    bool moreThanOneInstanceAllowed() override            { return false; }

    void initialise (const juce::String&) override
    {
        mainWindow = std::make_unique<MainWindow> (getApplicationName() + " - v" + getApplicationVersion());
    }

    void shutdown() override
    {
        mainWindow.reset();
    }

    void systemRequestedQuit() override
    {
        quit();
    }

private:
    std::unique_ptr<MainWindow> mainWindow;
};

START_JUCE_APPLICATION (VelmoraApplication)
