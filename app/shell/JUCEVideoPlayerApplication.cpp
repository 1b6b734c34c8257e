#include "JUCEVideoPlayerApplication.h"

#include "app/shell/CommandLine.h"
#include "platform/process/FileSizeSignal.h"

#include <limits>

JUCEVideoPlayerApplication::JUCEVideoPlayerApplication()
{
    // First thing: nothing has been written yet.
    platform::ignoreFileSizeSignal();
}

juce::String JUCEVideoPlayerApplication::windowTitle()
{
    return juce::String (applicationName) + " - v" + applicationVersion;
}

const juce::String JUCEVideoPlayerApplication::getApplicationName()
{
    return applicationName;
}

const juce::String JUCEVideoPlayerApplication::getApplicationVersion()
{
    return applicationVersion;
}

bool JUCEVideoPlayerApplication::moreThanOneInstanceAllowed()
{
    // The framework's own check cannot hand a command line over on Linux and
    // keeps its lock where every user shares it; the per-user hand-over
    // belongs at the top of initialise().
    return true;
}

void JUCEVideoPlayerApplication::initialise (const juce::String& commandLine)
{
    singleInstance = std::make_unique<platform::SingleInstance> (getApplicationName());

    const auto onLaterStart = [this] (const juce::String& project)
    {
        if (mainWindow != nullptr)
            mainWindow->toFront (true);

        anotherInstanceStarted (project);
    };

    if (handOverToRunningInstance (*singleInstance, commandLine, juce::File::getCurrentWorkingDirectory(), onLaterStart))
    {
        setApplicationReturnValue (0);
        quit();
        return;
    }

    MainComponent::Options options;
    options.installCrashHook = true;
    mainWindow = std::make_unique<MainWindow> (getApplicationName(), options);

    if (commandLine.isNotEmpty())
        openProjectFromCommandLine (commandLine);
}

void JUCEVideoPlayerApplication::shutdown()
{
    if (mainWindow != nullptr)
    {
        // Hidden first: the pages may still wait for a stalled request.
        mainWindow->setVisible (false);
        mainWindow.reset();
    }

    singleInstance.reset();
}

void JUCEVideoPlayerApplication::anotherInstanceStarted (const juce::String& commandLine)
{
    if (commandLine.isNotEmpty())
        openProjectFromCommandLine (commandLine);
}

void JUCEVideoPlayerApplication::systemRequestedQuit()
{
    if (mainWindow == nullptr)
    {
        quit();
        return;
    }

    mainWindow->getMainComponent().confirmQuit ([] (bool mayQuit)
                                                {
                                                    if (mayQuit)
                                                        juce::JUCEApplicationBase::quit();
                                                });
}

void JUCEVideoPlayerApplication::openProjectFromCommandLine (const juce::String& commandLine)
{
    if (mainWindow == nullptr)
        return;

    const auto project = normaliseProjectArgument (commandLine, juce::File::getCurrentWorkingDirectory());

    if (project.isNotEmpty())
        mainWindow->getMainComponent().openProject (juce::URL (juce::File (project)));
}

//==============================================================================
JUCEVideoPlayerApplication::MainWindow::MainWindow (const juce::String& name, MainComponent::Options options)
    : DocumentWindow (name,
                      juce::Desktop::getInstance().getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
                      DocumentWindow::allButtons)
{
    setUsingNativeTitleBar (true);
    mainComponent = std::make_unique<MainComponent> (std::move (options));
    setContentNonOwned (mainComponent.get(), true);
    setResizable (true, true);
    centreWithSize (getWidth(), getHeight());
    setName (windowTitle());
    setVisible (true);
    setResizeLimits (800, 600, std::numeric_limits<int>::max(), std::numeric_limits<int>::max());
}

JUCEVideoPlayerApplication::MainWindow::~MainWindow()
{
    clearContentComponent();
    mainComponent.reset();
}

void JUCEVideoPlayerApplication::MainWindow::closeButtonPressed()
{
    if (auto* application = juce::JUCEApplication::getInstance())
        application->systemRequestedQuit();
}
