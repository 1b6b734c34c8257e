#include "MainComponent.h"

#include "platform/desktop/DisplayConnection.h"
#include "platform/desktop/WindowPlacement.h"
#include "platform/process/UnfinishedFile.h"
#include "services/files/LogFile.h"
#include "ui/look/Palette.h"

void onCrash (void*)
{
    LogFile::writeCrashReport();

    // A download's part file would otherwise wait for the next start.
    platform::UnfinishedFile::removeAll();
}

MainComponent::MainComponent()
    : MainComponent (Options {})
{
}

MainComponent::MainComponent (Options optionsToUse)
    : juce::AudioAppComponent (audioDeviceManager)
    , MenuBar (&userAccount, &settings)
    , options (std::move (optionsToUse))
    , server (options.server != nullptr ? options.server : &Server::getInstance())
{
    audioKernel = std::make_unique<AudioKernel>();
    assetManager = std::make_unique<AssetManager> (server, options.alertTarget);
    projectDataController = std::make_unique<ProjectDataController> (assetManager.get());

    addAndMakeVisible (*menuBarComponent);
    menuBarComponent->setVisible (false);
    menuBarComponent->setLookAndFeel (&menuBarLookAndFeel);

    setLookAndFeel (&lookAndFeel);
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    lookAndFeel.setColour (juce::TextButton::textColourOnId, Palette::text);
    lookAndFeel.setColour (juce::TextButton::textColourOffId, Palette::dimText);

    if (options.chooserFactory != nullptr)
        setChooserFactory (options.chooserFactory);

    onBoardingPage = std::make_unique<OnBoardingPage> (assetManager.get(), audioKernel.get(), &userAccount,
                                                       projectDataController.get());
    loginPage = std::make_unique<LoginPage> (assetManager.get(), audioKernel.get(), &userAccount, &settings, server);

    onBoardingPage->delegate = this;
    loginPage->delegate = this;
    projectDataController->setDelegate (this);

    addAndMakeVisible (*loginPage);

    if (const auto userArea = platform::mainUserArea(); ! userArea.isEmpty())
        setSize (userArea.getWidth(), userArea.getHeight());
    else
        setSize (900, 600);

    // The size the window most likely keeps (without a window manager's
    // frame, the final one): the page's pictures scale meanwhile.
    prepareToShow();

    startTimer (1);

    if (options.installCrashHook)
    {
        LogFile::prepareCrashReport();
        juce::SystemStats::setApplicationCrashHandler (onCrash);
    }

    addKeyListener (this);
    setWantsKeyboardFocus (true);

    quitApplication = [] { juce::JUCEApplicationBase::quit(); };
}

MainComponent::~MainComponent()
{
    removeKeyListener (this);

    if (editorReady)
        removeKeyListener (getKeyMappings());

    stopTimer();
    shutdownAudio();

    // Every worker of the pages ends before what it uses goes.
    loginPage->waitForWorker();
    onBoardingPage->waitForWorkers();
    projectDataController->setDelegate (nullptr);
    removeAllChildren();

    menuBarComponent->setLookAndFeel (nullptr);
    setLookAndFeel (nullptr);

    if (&juce::LookAndFeel::getDefaultLookAndFeel() == &lookAndFeel)
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

//==============================================================================
void MainComponent::openAudio()
{
    // The JACK client library opens a database in shared memory with a lock
    // in it; a program ended half-way through leaves that lock taken for
    // every later JACK program of the user. A SIGTERM that comes meanwhile
    // waits until the devices are open.
    const platform::UnfinishedFile::HeldTermination held;

    // The audio source is attached before any device is open, so that the
    // device is opened once. Attached after, the framework compares the
    // channels the open device reports as connected with those asked for and
    // reopens it when they differ, as they do for a JACK client whose
    // connections the server has not yet reported.
    setAudioChannels (0, outputChannelCount);

    if (options.audioDeviceType.isNotEmpty())
    {
        // The manager makes its device types at its first scan; the type's
        // default output opens here.
        audioDeviceManager.getAvailableDeviceTypes();
        audioDeviceManager.setCurrentAudioDeviceType (options.audioDeviceType, true);
    }

    if (audioDeviceManager.getCurrentAudioDevice() != nullptr)
        return;

    // Without any device the program stays silent.
    const auto error = audioDeviceManager.initialise (0, outputChannelCount, nullptr, true);

    if (error.isNotEmpty())
        std::cerr << "Audio output: " << error << std::endl;
}

juce::String MainComponent::currentDefaultOutputName() const
{
    auto* type = audioDeviceManager.getCurrentDeviceTypeObject();

    if (type == nullptr)
        return {};

    const auto names = type->getDeviceNames (false);
    const auto index = type->getDefaultDeviceIndex (false);
    return juce::isPositiveAndBelow (index, names.size()) ? names[index] : juce::String();
}

void MainComponent::timerCallback()
{
    // Before the start has opened the output, there is nothing to move.
    if (! options.openAudioDevice || ! audioStarted)
        return;

    const auto name = currentDefaultOutputName();

    if (name != lastOutputDeviceName)
    {
        const platform::UnfinishedFile::HeldTermination held;
        audioDeviceManager.initialise (0, outputChannelCount, nullptr, true);
        lastOutputDeviceName = name;
    }
}

//==============================================================================
void MainComponent::prepareToPlay (int, double sampleRate)
{
    audioKernel->setFormat (outputChannelCount, sampleRate);
}

void MainComponent::getNextAudioBlock (const juce::AudioSourceChannelInfo& bufferToFill)
{
    auto* buffer = bufferToFill.buffer;
    audioKernel->renderBlock (buffer->getArrayOfWritePointers(), buffer->getNumChannels(),
                              bufferToFill.numSamples, bufferToFill.startSample, false);
}

void MainComponent::releaseResources()
{
}

//==============================================================================
void MainComponent::paint (juce::Graphics& g)
{
    g.fillAll (Palette::windowBackground);
}

void MainComponent::paintOverChildren (juce::Graphics&)
{
    painted = true;

    if (editorPagePosted || playerPage != nullptr)
        return;

    // The sign-in page is drawn; the editor page is made in the next turn,
    // once this frame is on its way to the screen.
    editorPagePosted = true;
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<MainComponent> (this)]
                                     {
                                         if (safe == nullptr)
                                             return;

                                         platform::sendPendingDrawing();
                                         safe->finishStart();
                                     });
}

void MainComponent::prepareToShow()
{
    if (loginPage->getParentComponent() == this)
        loginPage->scalePicturesAhead();
}

void MainComponent::resized()
{
    const auto area = getLocalBounds();
    loginPage->setBounds (area);
    onBoardingPage->setBounds (area);
    menuBarComponent->setBounds (area.withHeight (barHeight));

    if (playerPage != nullptr)
        playerPage->setBounds (area.withTrimmedTop (barHeight));
}

void MainComponent::finishStart()
{
    if (! audioStarted)
    {
        audioStarted = true;
        settings.saveChanges();

        if (options.openAudioDevice)
            openAudio();

        lastOutputDeviceName = currentDefaultOutputName();
    }

    editorPage();
}

PlayerPage& MainComponent::editorPage()
{
    if (playerPage != nullptr)
        return *playerPage;

    PlayerPage::Parts pageParts;
    pageParts.exportAudioChooser = makeChooser (fileChooserKinds::exportAudio);
    pageParts.exportVideoChooser = makeChooser (fileChooserKinds::exportVideo);
    pageParts.videoFileChooser = makeChooser (fileChooserKinds::videoFile);

    playerPage = std::make_unique<PlayerPage> (this, assetManager.get(), audioKernel.get(), projectDataController.get(),
                                               server, &settings, &userAccount, std::move (pageParts));
    playerPage->setBounds (getLocalBounds().withTrimmedTop (barHeight));
    return *playerPage;
}

//==============================================================================
void MainComponent::loggedIn()
{
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<MainComponent> (this)]
                                     {
                                         if (safe != nullptr)
                                             safe->showOnBoardingPage();
                                     });
}

void MainComponent::assetCheckFailed()
{
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<MainComponent> (this)]
                                     {
                                         if (safe != nullptr)
                                             safe->returnToLoginPage (2);
                                     });
}

void MainComponent::noPackageAvailable()
{
    returnToLoginPage (0);
}

void MainComponent::showOnBoardingPage()
{
    if (editorReady || onBoardingPage->getParentComponent() == this)
        return;

    // The output device is open and the editor page listens to the audio
    // kernel from the start of the onboarding on, as they always have.
    finishStart();

    addAndMakeVisible (*onBoardingPage);
    onBoardingPage->startAssetCheck();
    removeChildComponent (loginPage.get());
}

void MainComponent::returnToLoginPage (int loginErrorCase)
{
    if (editorReady)
        return;

    loginPage->showLoginError (loginErrorCase);
    addAndMakeVisible (*loginPage);
    removeChildComponent (onBoardingPage.get());
}

void MainComponent::onBoardingFinished (ProjectDataController*)
{
    if (editorReady)
        return;

    finishStart();
    playerPage->showPackageName();
    addAndMakeVisible (*playerPage);
    projectDataController->clear();
    addKeyListener (getKeyMappings());
    menuBarComponent->setVisible (true);
    playerPage->loadProjectVideo (false, true);
    removeChildComponent (onBoardingPage.get());
    removeChildComponent (loginPage.get());
    enableMenus();
    editorReady = true;

    // The focus left with the sign-in fields: the editor's keys must work
    // without a click on the page first.
    playerPage->grabKeyboardFocus();

    if (! pendingProjectUrl.isEmpty())
        openProject (juce::URL (pendingProjectUrl));
}

void MainComponent::focusCurrentPage()
{
    // The sign-in page's caret goes back at once: its own answer to the
    // focus change comes later, after keys typed as the window took the
    // focus.
    if (editorReady && playerPage->isShowing())
        playerPage->grabKeyboardFocus();
    else if (loginPage != nullptr && loginPage->isShowing())
        loginPage->placeCaret();
    else
        grabKeyboardFocus();
}

void MainComponent::saveRequested()
{
    save (nullptr, true);
}

juce::KeyPressMappingSet* MainComponent::getKeyMappings()
{
    return MenuBar::getKeyMappings();
}

void MainComponent::dirtyChanged (bool dirty)
{
    if (auto* peer = getPeer())
        peer->setDocumentEditedStatus (dirty);
}

bool MainComponent::keyPressed (const juce::KeyPress& key, juce::Component* originatingComponent)
{
    if (key != juce::KeyPress ('f', juce::ModifierKeys::ctrlModifier, 0))
    {
        // The editor's own keys (arrows, Delete) work wherever the focus is
        // in the window: a control that had it may have gone (the browse
        // button once the video is in), leaving it to this component.
        if (! editorReady)
            return false;

        const auto fromPage = originatingComponent != nullptr
                           && (originatingComponent == playerPage.get() || playerPage->isParentOf (originatingComponent));

        if (! fromPage && playerPage->isShowing())
            return playerPage->keyPressed (key, originatingComponent);

        return false;
    }

    auto* peer = getPeer();

    if (peer == nullptr)
        return false;

    peer->setFullScreen (! peer->isFullScreen());
    return true;
}

//==============================================================================
void MainComponent::openProject (const juce::URL& projectUrl)
{
    if (! editorReady)
    {
        pendingProjectUrl = projectUrl;
        return;
    }

    openProjectInEditor (projectUrl);
}
