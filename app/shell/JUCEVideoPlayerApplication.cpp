#include "JUCEVideoPlayerApplication.h"

#include "app/shell/CommandLine.h"
#include "platform/desktop/DisplayConnection.h"
#include "platform/desktop/WindowManagerRoundTrip.h"
#include "platform/desktop/WindowPlacement.h"
#include "platform/process/FileSizeSignal.h"
#include "platform/process/UnfinishedFile.h"
#include "ui/look/Palette.h"

#include <limits>

JUCEVideoPlayerApplication::JUCEVideoPlayerApplication()
{
    // First thing: nothing has been written yet. The framework has set up
    // its own handler for SIGINT by now, which ours passes the signal on to.
    platform::ignoreFileSizeSignal();
    platform::UnfinishedFile::installSignalHandlers();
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

    // The sign-in page's pictures decode while the window is made.
    Page::decodePicturesAhead();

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
    // Unlike the project of this start, a later one may come while the
    // user has unsaved changes: it asks first.
    if (commandLine.isNotEmpty() && mainWindow != nullptr)
        openHandedOverProject (mainWindow->getMainComponent(), commandLine);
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
                      DocumentWindow::allButtons, false)
{
    // Off the desktop until it is complete: on the desktop, the framework
    // makes the window anew for each change of its title bar or borders,
    // and maps the one of the title bar's change at once, before anything
    // is drawn in it.
    setUsingNativeTitleBar (true);
    mainComponent = std::make_unique<MainComponent> (std::move (options));
    setContentNonOwned (mainComponent.get(), true);
    setResizable (true, true);
    setName (windowTitle());
    addToDesktop();

    if (auto* peer = getPeer())
        platform::setWindowBackground (*peer, Palette::windowBackground);

    // A window manager that has not told its frame yet gets the window
    // once it has: the window is placed and shown then (timerCallback).
    if (placeBeforeShowing())
    {
        show();
    }
    else if (platform::windowManagerTellsFramesAhead())
    {
        frameWaitEnds = std::chrono::steady_clock::now() + std::chrono::seconds (10);
    }
    else
    {
        placeUnframed();
        show();
    }

    startTimer (20);

    queueWake = std::make_unique<platform::XEventQueueWake> (*this);
    platform::guardFocusOfOtherPrograms();
    focusWatch.startTimer (100);
}

JUCEVideoPlayerApplication::MainWindow::~MainWindow()
{
    focusWatch.stopTimer();
    queueWake.reset();
    stopTimer();
    clearContentComponent();
    mainComponent.reset();
}

std::optional<juce::Rectangle<int>> JUCEVideoPlayerApplication::MainWindow::placeOnDesktop (platform::FrameQuery query)
{
    const auto area = platform::mainUserArea();
    auto* peer = getPeer();

    if (area.isEmpty() || peer == nullptr)
        return std::nullopt;

    if (const auto frame = platform::windowFrame (*peer, query))
        return platform::placeInArea (area, *frame, { minimumWidth, minimumHeight });

    return std::nullopt;
}

bool JUCEVideoPlayerApplication::MainWindow::placeBeforeShowing()
{
    const auto placed = placeOnDesktop (platform::FrameQuery::askAndWait);

    if (! placed.has_value())
        return false;

    placeFramed (*placed);
    return true;
}

void JUCEVideoPlayerApplication::MainWindow::placeFramed (juce::Rectangle<int> placed)
{
    // Until the framework has seen the frame, the position it asks for is
    // taken as the frame's corner.
    auto* peer = getPeer();
    const auto framework = peer->getFrameSizeIfPresent();
    const auto frame = platform::windowFrame (*peer, platform::FrameQuery::knownOnly).value_or (juce::BorderSize<int>());
    setBounds (framework ? placed : placed.translated (-frame.getLeft(), -frame.getTop()));
    lastRequest = placed;
    sizesAsked.add ({ placed.getWidth(), placed.getHeight() });
}

void JUCEVideoPlayerApplication::MainWindow::placeUnframed()
{
    centreWithSize (getWidth(), getHeight());
    lastRequest = getBounds();
    sizesAsked.add ({ getWidth(), getHeight() });
    firstRequestUnframed = true;
}

void JUCEVideoPlayerApplication::MainWindow::show()
{
    frameWaitEnds.reset();

    if (mainComponent != nullptr)
        mainComponent->prepareToShow();

    setVisible (true);
    setResizeLimits (minimumWidth, minimumHeight, std::numeric_limits<int>::max(), std::numeric_limits<int>::max());

    // Drawn now rather than at the framework's next repaint tick, and sent
    // at once: the page is on the screen as soon as the window is.
    if (auto* peer = getPeer())
    {
        peer->performAnyPendingRepaintsNow();
        platform::sendPendingDrawing();
    }

    // As it first draws, the framework asks for the window's place again;
    // the placement is judged once the window manager has handled that.
    roundTrip = std::make_unique<platform::WindowManagerRoundTrip>();
}

void JUCEVideoPlayerApplication::MainWindow::timerCallback()
{
    auto* peer = getPeer();

    if (peer == nullptr)
    {
        stopTimer();
        return;
    }

    // Never waits here: the message thread goes on while the window
    // manager is busy, and a later tick sees the frame.
    const auto told = platform::windowFrame (*peer, platform::FrameQuery::knownOnly);

    if (frameWaitEnds.has_value())
    {
        if (told.has_value())
        {
            if (const auto placed = placeOnDesktop (platform::FrameQuery::knownOnly))
                placeFramed (*placed);

            show();
        }
        else if (std::chrono::steady_clock::now() > *frameWaitEnds)
        {
            // A window manager that never tells the frame still gets the
            // window: out unframed, and placed again if the frame comes
            // after all.
            placeUnframed();
            show();
        }

        return;
    }

    // The checks end after a number of ticks rather than of seconds: a
    // message thread held up by a slow machine misses no chance to place
    // the window. The corrections count the frame as the framework does
    // once it knows it (see placeFramed).
    const auto frameKnown = static_cast<bool> (peer->getFrameSizeIfPresent()) || told == juce::BorderSize<int>();

    if (--ticksLeft < 0)
    {
        stopTimer();
        return;
    }

    // A window that went out unframed is placed again only after its first
    // paint: the framework asks for the window's bounds once more as it
    // paints first, and a busy window manager takes the requests in order,
    // so the last word is the placement's.
    if (! isShowing() || ! frameKnown || --ticksToSettle > 0
        || (firstRequestUnframed && (mainComponent == nullptr || ! mainComponent->hasBeenPainted())))
        return;

    // Judged only once the window manager has handled every request made so
    // far, however long it takes, and the framework has heard the result.
    if (roundTrip != nullptr && ! roundTrip->isOver())
        return;

    if (const auto onServer = platform::serverBoundsOf (*peer); onServer.has_value() && *onServer != getScreenBounds())
        return;

    const auto placed = placeOnDesktop (platform::FrameQuery::knownOnly);

    // The user resized the window meanwhile: it stays as they made it. The
    // window manager may have fitted it to the placement by itself.
    const juce::Point<int> size { getWidth(), getHeight() };

    if (! placed.has_value() || getScreenBounds() == *placed || correctionsLeft-- <= 0
        || ! (sizesAsked.contains (size) || size == juce::Point<int> (placed->getWidth(), placed->getHeight())))
    {
        stopTimer();
        return;
    }

    // The first request went out before the framework knew the frame, so
    // nothing was taken off its position for the frame, as the framework
    // does now.
    if (firstRequestUnframed)
    {
        const auto known = peer->getFrameSizeIfPresent();
        const auto frame = known ? *known : juce::BorderSize<int>();
        lastRequest.translate (frame.getLeft(), frame.getTop());
        firstRequestUnframed = false;
    }

    // Window managers differ on which corner a requested position names
    // (openbox counts its frame's outer border in or out, depending on
    // whether the window is shown yet): the window is put back by the
    // distance it ended up from where it was asked to go.
    const auto missed = getScreenBounds().getPosition() - lastRequest.getPosition();
    lastRequest = placed->translated (-missed.x, -missed.y);
    sizesAsked.addIfNotAlreadyThere ({ lastRequest.getWidth(), lastRequest.getHeight() });
    setBounds (lastRequest);

    // The window manager's answer comes back a moment later.
    ticksToSettle = 5;
    roundTrip = std::make_unique<platform::WindowManagerRoundTrip>();
}

void JUCEVideoPlayerApplication::MainWindow::closeButtonPressed()
{
    if (auto* application = juce::JUCEApplication::getInstance())
        application->systemRequestedQuit();
}

void JUCEVideoPlayerApplication::MainWindow::focusGained (FocusChangeType)
{
    // The framework gives the focus to the window itself when the component
    // that had it is gone (a pop-up's field) or there was none; the keys
    // would stop there.
    if (mainComponent != nullptr && mainComponent->isShowing())
        mainComponent->focusCurrentPage();
}

void JUCEVideoPlayerApplication::MainWindow::activeWindowStatusChanged()
{
    DocumentWindow::activeWindowStatusChanged();

    if (isActiveWindow())
        returnFocusToPage();
}

void JUCEVideoPlayerApplication::MainWindow::returnFocusToPage()
{
    auto* peer = getPeer();

    if (mainComponent == nullptr || peer == nullptr || ! isShowing() || isMinimised())
        return;

    // A dialog or message box has the keys, or its window is still there.
    if (juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0)
        return;

    auto* focused = juce::Component::getCurrentlyFocusedComponent();

    if (focused != nullptr && focused != this && focused->isShowing())
        return;

    // Any other window of the program that shows (a menu, a box, a dialog
    // on its way out) keeps the focus where it is.
    auto& desktop = juce::Desktop::getInstance();

    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = desktop.getComponent (i); window != this && window->isShowing())
            return;

    if (peer->isFocused() || platform::isKeyboardFocusNowhere())
        mainComponent->focusCurrentPage();
}
