#include "app/shell/JUCEVideoPlayerApplication.h"
#include "app/shell/MainComponent.h"

#include "support/AssetTestSupport.h"
#include "support/BareXServer.h"
#include "support/Gallery.h"
#include "support/LocalService.h"
#include "support/MessageBoxes.h"
#include "support/RecordingAlert.h"
#include "support/ShellTestSupport.h"
#include "support/SoundFixtures.h"
#include "support/TestCatalogueFiles.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <thread>
#include <utility>

namespace
{
// The options hold plain pointers to the server and the alert, so both must outlive the component
// built from them. A test that wants the output device sets openAudioDevice to true on the
// returned copy.
MainComponent::Options optionsFor (Server& server, AlertBase* alert = nullptr)
{
    MainComponent::Options options;
    options.server = &server;
    options.alertTarget = alert;
    options.openAudioDevice = false;
    return options;
}

// A page counts as shown when it is a child of the main component. Pages that are not shown can
// still be reached through their getters, so having the object says nothing about which page is
// up.
bool isChild (juce::Component& parent, juce::Component& child)
{
    return child.getParentComponent() == &parent;
}

// Gives each test its own service, client and alert. A skip in SetUp keeps the test body from
// running, but TearDown still follows it.
struct MainComponentDisplay : public ::testing::Test
{
    void SetUp() override
    {
        if (! prepareBareXServer())
            GTEST_SKIP() << "needs an X display";
    }

    void TearDown() override
    {
        // A box left open here could be picked up by a later test in the same process that waits
        // for a title or expects no open boxes.
        messageboxes::closeAll();
    }

    LocalService service;
    // Must stay declared after the service: members are initialised in order of declaration, and
    // this one reads the service's address.
    Server server { service.getBaseUrl(), 3000 };
    RecordingAlert alert;
};
} // namespace

TEST_F (MainComponentDisplay, StartsOnTheSignInPageAtTheWorkAreaSize)
{
    MainComponent main (optionsFor (server));

    // The two children are the sign-in page and the menu bar. The bar belongs to the component
    // from the start and is merely hidden.
    ASSERT_EQ (main.getNumChildComponents(), 2);
    EXPECT_TRUE (isChild (main, main.getLoginPage()));
    EXPECT_FALSE (isChild (main, main.getOnBoardingPage()));
    EXPECT_FALSE (isChild (main, main.getPlayerPage()));

    auto* bar = main.getMenuBarComponent();
    ASSERT_NE (bar, nullptr);
    EXPECT_TRUE (isChild (main, *bar));
    EXPECT_FALSE (bar->isVisible());
    // The hidden bar already has its 32 pixel strip, so showing it later moves nothing. The
    // sign-in page covers the strip, while the editor page starts below it: on a 1280 by 800 work
    // area the editor page gets 1280 by 768.
    EXPECT_EQ (bar->getBounds(), juce::Rectangle<int> (0, 0, main.getWidth(), 32));
    EXPECT_TRUE (main.getMenuBarNames().isEmpty());
    EXPECT_FALSE (main.isEditorReady());

    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    ASSERT_NE (display, nullptr);
    EXPECT_EQ (main.getWidth(), display->userArea.getWidth());
    EXPECT_EQ (main.getHeight(), display->userArea.getHeight());
    EXPECT_EQ (main.getLoginPage().getBounds(), main.getLocalBounds());
    EXPECT_EQ (main.getPlayerPage().getBounds(), main.getLocalBounds().withTrimmedTop (32));

    // The application's look is everyone's default while the component lives.
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &main.getLookAndFeel());
}

TEST_F (MainComponentDisplay, TheEditorPageIsMadeOnceTheSignInPageIsOnTheScreen)
{
    {
        // The inner scope ends the window before the next components are built. The default look
        // is global to the process, so two main components alive together would both lay claim to
        // it.
        JUCEVideoPlayerApplication::MainWindow window ("Velmora", optionsFor (server));
        auto& main = window.getMainComponent();

        // The window shows the sign-in page before anything of the editor is made.
        EXPECT_FALSE (main.hasEditorPage());
        // Pumping lets the window paint, which starts the making of the editor page. hasEditorPage
        // is asked before getPlayerPage, because that getter hands out a page even on a component
        // that was never painted.
        ASSERT_TRUE (shelltest::pumpUntil ([&] { return main.hasEditorPage(); }));

        EXPECT_TRUE (isChild (main, main.getLoginPage()));
        EXPECT_FALSE (isChild (main, main.getPlayerPage()));
        EXPECT_EQ (main.getPlayerPage().getBounds(), main.getLocalBounds().withTrimmedTop (32));
        EXPECT_FALSE (main.isEditorReady());
    }

    // Never painted, the component makes its editor page when it is needed:
    // the onboarding already reports to it.
    const struct
    {
        const char* name;
        std::function<void (MainComponent&)> step;
    } steps[] = {
        { "onboarding finished", [] (MainComponent& main) { main.onBoardingFinished (&main.getProjectDataController()); } },
        { "signed in", [] (MainComponent& main)
          {
              main.showOnBoardingPage();
              // Lets the page's background work end before this round's component is destroyed.
              main.getOnBoardingPage().waitForWorkers();
          } },
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.name);
        MainComponent main (optionsFor (server));
        // Gives anything posted by the constructor time to run. Without it, the check that no
        // editor page exists would pass even if one were about to be made.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        EXPECT_FALSE (main.hasEditorPage());
        EXPECT_FALSE (main.isVideoLoaded());

        step.step (main);
        EXPECT_TRUE (main.hasEditorPage());
        EXPECT_EQ (main.getPlayerPage().getBounds(), main.getLocalBounds().withTrimmedTop (32));
    }
}

TEST_F (MainComponentDisplay, TheDefaultLookIsGivenBackWhenItGoes)
{
    auto& before = juce::LookAndFeel::getDefaultLookAndFeel();
    {
        MainComponent main (optionsFor (server));
    }
    EXPECT_NE (&juce::LookAndFeel::getDefaultLookAndFeel(), nullptr);
    // typeid on a reference to a polymorphic class yields the type of the actual object, so this
    // compares the kind of look in force before and after, not the object's address.
    EXPECT_EQ (typeid (juce::LookAndFeel::getDefaultLookAndFeel()), typeid (before));
}

TEST_F (MainComponentDisplay, PagesSwitchInOnePostedStep)
{
    MainComponent main (optionsFor (server, &alert));

    // Signed in: the switch is posted, not made during the call.
    main.loggedIn();
    // The loop has not run since the call, so the old page must still be up. The short pump that
    // follows carries out the posted switch.
    EXPECT_TRUE (isChild (main, main.getLoginPage()));
    juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    EXPECT_TRUE (isChild (main, main.getOnBoardingPage()));
    EXPECT_FALSE (isChild (main, main.getLoginPage()));

    // Nobody signed in to the service, so the catalogue check fails and the
    // sign-in page comes back with its message.
    auto* box = messageboxes::waitFor ("Login takes longer than usual.");
    // The pointer is checked first because waitFor can come back without a box; the page checks
    // below rely on the failure having been handled.
    ASSERT_NE (box, nullptr);
    EXPECT_TRUE (isChild (main, main.getLoginPage()));
    EXPECT_FALSE (isChild (main, main.getOnBoardingPage()));
    EXPECT_EQ (main.getLoginPage().errorLabel.getText(), "Login failed");
    messageboxes::closeAll();

    // A failure reported from another thread only posts the same switch.
    main.showOnBoardingPage();
    main.getOnBoardingPage().waitForWorkers();
    shelltest::pumpUntil ([&] { return isChild (main, main.getLoginPage()); });
    messageboxes::closeAll();

    main.showOnBoardingPage();
    // The join blocks the message thread, so assetCheckFailed must return without waiting for that
    // thread. If it made the switch synchronously through the message loop, both threads would
    // wait for each other forever.
    std::thread worker ([&main] { main.assetCheckFailed(); });
    worker.join();
    EXPECT_TRUE (shelltest::pumpUntil ([&] { return isChild (main, main.getLoginPage()); }));
    EXPECT_FALSE (isChild (main, main.getOnBoardingPage()));
    // The onboarding shown above started workers of its own; they are waited for before the
    // component goes out of scope.
    main.getOnBoardingPage().waitForWorkers();
}

TEST_F (MainComponentDisplay, TheEditorSwitchShowsTheMenusAndTakesThePendingProject)
{
    MainComponent main (optionsFor (server));
    // Only the address matters here. The test compares URLs and never creates the file.
    const juce::URL project (juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("film.zelq"));

    // Before the editor is up, a project can only be remembered. The URL is kept as pending and
    // opening it does not make the editor ready.
    main.openProject (project);
    EXPECT_EQ (main.getPendingProjectUrl(), project);
    EXPECT_FALSE (main.isEditorReady());

    // Unlike loggedIn, this switch is complete when the call returns: the checks below run without
    // pumping the loop in between.
    main.onBoardingFinished (&main.getProjectDataController());

    EXPECT_TRUE (main.isEditorReady());
    EXPECT_TRUE (isChild (main, main.getPlayerPage()));
    EXPECT_FALSE (isChild (main, main.getOnBoardingPage()));
    EXPECT_FALSE (isChild (main, main.getLoginPage()));
    EXPECT_TRUE (main.getMenuBarComponent()->isVisible());
    EXPECT_EQ (main.getMenuBarNames(), juce::StringArray ({ "File", "Edit", "Transport", "Export", "Snapshots", "Help" }));
    EXPECT_EQ (main.getPendingProjectUrl(), project);

    // There is no way back.
    main.returnToLoginPage (2);
    main.showOnBoardingPage();
    EXPECT_TRUE (isChild (main, main.getPlayerPage()));
    EXPECT_FALSE (isChild (main, main.getLoginPage()));
    EXPECT_FALSE (isChild (main, main.getOnBoardingPage()));
}

TEST_F (MainComponentDisplay, CtrlFTogglesFullScreenAndFAloneDoesNothing)
{
    JUCEVideoPlayerApplication::MainWindow window ("Velmora", optionsFor (server));
    auto& main = window.getMainComponent();
    auto* peer = window.getPeer();
    // Full-screen state is read from the native peer, which a window has only while it is on the
    // desktop.
    ASSERT_NE (peer, nullptr);

    const auto plainF = juce::KeyPress ('f', {}, 'f');
    // In JUCE a text character of 0 matches any text character when key presses are compared, so
    // this describes Ctrl+F whatever character the system delivers with it.
    const auto ctrlF = juce::KeyPress ('f', juce::ModifierKeys::ctrlModifier, 0);

    // Returning false leaves the key to others that may want it. The modifiers must match exactly:
    // Ctrl+Shift+F is turned down just like the bare letter.
    EXPECT_FALSE (main.keyPressed (plainF, &main));
    EXPECT_FALSE (peer->isFullScreen());
    EXPECT_FALSE (main.keyPressed (juce::KeyPress ('f', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier, 0), &main));

    EXPECT_TRUE (main.keyPressed (ctrlF, &main));
    EXPECT_TRUE (peer->isFullScreen());
    EXPECT_TRUE (main.keyPressed (ctrlF, &main));
    EXPECT_FALSE (peer->isFullScreen());

    // Through the window, from the focused mail field.
    ASSERT_TRUE (shelltest::pumpUntil ([&] { return main.getLoginPage().emailEditor.hasKeyboardFocus (false); }));
    shelltest::pressKey (main, ctrlF);
    EXPECT_TRUE (peer->isFullScreen());
    shelltest::pressKey (main, ctrlF);
    EXPECT_FALSE (peer->isFullScreen());
}

TEST_F (MainComponentDisplay, TheAudioCallbackPlaysWhatTheKernelHasFlagged)
{
    MainComponent main (optionsFor (server));
    auto& kernel = main.getAudioKernel();
    // The kernel takes its sample rate from this call, so it comes before the preview is loaded
    // and any block is asked for.
    main.prepareToPlay (256, 8000.0);
    EXPECT_EQ (kernel.getSampleRate(), 8000.0);
    EXPECT_EQ (kernel.getNumChannels(), 2);

    const auto file = testsound::scratchFile ("preview.wav");
    // The file has the kernel's own rate, so no rate conversion is needed. Its 4000 samples last
    // half a second at 8000 Hz, far longer than one block, and the constant 0.5 makes the result
    // independent of the reading position.
    ASSERT_TRUE (testsound::writeWav (file, 8000.0, 2, 4000, [] (int, int64_t) { return 0.5f; }));
    const auto preview = testsound::sampleForFile (file, SampleType::unknown);
    kernel.loadPreview (*preview);

    juce::AudioBuffer<float> buffer (2, 256);
    // The block is a stretch inside a larger buffer: 128 samples from index 64, thus 64 to 191.
    // This shows whether the callback respects the start offset.
    const juce::AudioSourceChannelInfo block (&buffer, 64, 128);

    // Nothing playing: the block is left as it was handed over.
    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 0.125f, 256);

    // With nothing playing, the callback must not even clear the stretch; the whole buffer is
    // compared, inside the block and outside.
    main.getNextAudioBlock (block);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ (buffer.getSample (ch, i), 0.125f) << ch << " " << i;

    // The preview playing: its sound fills the block's stretch, nothing else.
    kernel.setPreviewPlaying (true);
    main.getNextAudioBlock (block);

    for (int ch = 0; ch < 2; ++ch)
    {
        // Indices 63 and 192 lie just outside the block and keep the 0.125 fill; 64 and 191 are
        // its first and last samples. They read 0.5 and not 0.625, so the preview replaces what
        // was there instead of being added to it. Both values are exact in binary, which allows a
        // comparison without tolerance.
        EXPECT_EQ (buffer.getSample (ch, 63), 0.125f);
        EXPECT_EQ (buffer.getSample (ch, 64), 0.5f);
        EXPECT_EQ (buffer.getSample (ch, 191), 0.5f);
        EXPECT_EQ (buffer.getSample (ch, 192), 0.125f);
    }

    main.releaseResources();
}

namespace
{
/** Paints the component once, as its window first does, and waits for the
    rest of the start (the output device and the editor page) that follows. */
bool finishStart (MainComponent& main)
{
    juce::Image image (juce::Image::ARGB, 8, 8, true);
    juce::Graphics g (image);
    // The component is in no window here, so nothing else would paint it. This direct call sets
    // off the rest of the start, and the size of the image does not matter.
    main.paintOverChildren (g);
    // Comes back false if the editor page never appears, so callers assert on the result before
    // looking at the device.
    return shelltest::pumpUntil ([&] { return main.hasEditorPage(); });
}
} // namespace

TEST_F (MainComponentDisplay, RunsSilentlyWithoutAnyAudioDevice)
{
    // The test machines have no sound card: the program still starts, and
    // the device watch finds nothing to reopen.
    auto options = optionsFor (server);
    options.openAudioDevice = true;
    MainComponent main (options);
    ASSERT_TRUE (finishStart (main));
    // This may be null on a machine without sound. The test only asks that the device and its name
    // stay the same across the watch.
    auto* device = main.deviceManager.getCurrentAudioDevice();
    const auto name = main.getLastOutputDeviceName();

    // Calling the timer's function directly runs twenty rounds of the device watch without waiting
    // for real time to pass.
    for (int i = 0; i < 20; ++i)
        main.timerCallback();

    // A reopening that was posted instead of made at once would happen in this pump, before the
    // device is compared.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (main.deviceManager.getCurrentAudioDevice(), device);
    EXPECT_EQ (main.getLastOutputDeviceName(), name);
}

namespace
{
/** An output device that, like a JACK client whose connections the server has
    not yet reported, shows only its first channel as connected once open. */
class SettlingDevice final : public juce::AudioIODevice
{
public:
    // The counter belongs to the device type, so the count carries on across devices if one is
    // deleted and another created.
    explicit SettlingDevice (int& opensToUse)
        : juce::AudioIODevice ("Settling output", "Settling"), opens (opensToUse)
    {
    }

    juce::StringArray getOutputChannelNames() override   { return { "Left", "Right" }; }
    juce::StringArray getInputChannelNames() override    { return {}; }
    juce::Array<double> getAvailableSampleRates() override { return { 44100.0 }; }
    juce::Array<int> getAvailableBufferSizes() override  { return { 512 }; }
    int getDefaultBufferSize() override                  { return 512; }

    // Ignores the channels, rate and buffer size asked for and always succeeds: in JUCE an empty
    // string means no error.
    juce::String open (const juce::BigInteger&, const juce::BigInteger&, double, int) override
    {
        ++opens;
        isOpenNow = true;
        return {};
    }

    // Stopping first tells an attached callback that the device has stopped while the device still
    // counts as open.
    void close() override                       { stop(); isOpenNow = false; }
    bool isOpen() override                      { return isOpenNow; }

    void start (juce::AudioIODeviceCallback* newCallback) override
    {
        // As JUCE devices do, the callback is told about the device before it counts as playing.
        // No audio block is ever requested from it by this class.
        if (newCallback != nullptr)
            newCallback->audioDeviceAboutToStart (this);

        callback = newCallback;
    }

    void stop() override
    {
        // The pointer is cleared before the callback is told, so isPlaying is already false during
        // that call, and a second stop, such as close after stop, tells nobody twice.
        if (auto* old = std::exchange (callback, nullptr))
            old->audioDeviceStopped();
    }

    bool isPlaying() override                   { return callback != nullptr; }
    juce::String getLastError() override        { return {}; }
    int getCurrentBufferSizeSamples() override  { return 512; }
    double getCurrentSampleRate() override      { return 44100.0; }
    int getCurrentBitDepth() override           { return 32; }
    // The value 1 has only bit 0 set, meaning the first channel. Both channels would be 3, so a
    // caller that compares this with a two-channel request sees a mismatch although the open
    // succeeded.
    juce::BigInteger getActiveOutputChannels() const override { return isOpenNow ? juce::BigInteger (1) : juce::BigInteger(); }
    juce::BigInteger getActiveInputChannels() const override  { return {}; }
    int getOutputLatencyInSamples() override    { return 0; }
    int getInputLatencyInSamples() override     { return 0; }

    // Public so that the test can see whether the program's audio is attached; the device does not
    // own it.
    juce::AudioIODeviceCallback* callback = nullptr;

private:
    int& opens;
    bool isOpenNow = false;
};

// Offers exactly one output and no input, and counts the opens of every device it creates. It has
// to outlive those devices, since they write to its counter.
class SettlingDeviceType final : public juce::AudioIODeviceType
{
public:
    SettlingDeviceType() : juce::AudioIODeviceType ("Settling") {}

    void scanForDevices() override {}
    juce::StringArray getDeviceNames (bool wantInputNames) const override
    {
        return wantInputNames ? juce::StringArray() : juce::StringArray ("Settling output");
    }
    // In JUCE an index of -1 means there is no such device, which is the answer for inputs
    // throughout this class.
    int getDefaultDeviceIndex (bool forInput) const override  { return forInput ? -1 : 0; }
    int getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const override
    {
        return device != nullptr && ! asInput ? 0 : -1;
    }
    bool hasSeparateInputsAndOutputs() const override         { return true; }

    // The caller takes ownership of the new device. An empty output name yields null, since there
    // is no input to open in its place.
    juce::AudioIODevice* createDevice (const juce::String& outputName, const juce::String&) override
    {
        return outputName.isEmpty() ? nullptr : new SettlingDevice (opens);
    }

    int opens = 0;
};
} // namespace

TEST_F (MainComponentDisplay, OpensTheOutputDeviceOnceEvenWhenItsChannelsHaveNotSettled)
{
    // Each open of a JACK device first deactivates the client it had
    // activated: the start opens the output once and plays into it, whether
    // the device type is named or the framework picks it.
    for (const juce::String typeName : { "Settling", "" })
    {
        SCOPED_TRACE ("type asked for: \"" + typeName.toStdString() + "\"");
        auto options = optionsFor (server);
        options.openAudioDevice = true;
        options.audioDeviceType = typeName;
        MainComponent main (options);

        auto type = std::make_unique<SettlingDeviceType>();
        // Taken before the move, because the unique pointer is empty afterwards. The device
        // manager then owns the type, so the reference holds as long as the main component does.
        auto& settling = *type;
        main.deviceManager.addAudioDeviceType (std::move (type));

        // The device watch runs from the start, but the output opens only
        // after the first paint, once; the watch then finds it in place.
        for (int i = 0; i < 20; ++i)
            main.timerCallback();

        // Twenty rounds of the watch have passed without a paint, so a count above zero would mean
        // the watch opened the output ahead of the start.
        EXPECT_EQ (settling.opens, 0);
        ASSERT_TRUE (finishStart (main));

        // The open device now reports one active channel out of two. A watch that took this for a
        // lost output would reopen it, and the count would rise above 1.
        for (int i = 0; i < 20; ++i)
            main.timerCallback();

        EXPECT_EQ (settling.opens, 1);
        // The cast gives null for a device of another type, which matters in the round where the
        // type name is empty and the choice is left to the framework.
        auto* device = dynamic_cast<SettlingDevice*> (main.deviceManager.getCurrentAudioDevice());
        ASSERT_NE (device, nullptr);
        EXPECT_NE (device->callback, nullptr) << "the program's audio is attached";
        EXPECT_EQ (main.getLastOutputDeviceName(), "Settling output");
    }
}

namespace
{
// The start-up tests sign in with a real account and download packs, so their service gets both
// users and a catalogue.
LocalService::Options demoService()
{
    LocalService::Options options;
    options.users = LocalService::demoUsers();
    options.catalogueFolder = generatedTestCatalogue();
    return options;
}
} // namespace

TEST (StartUpDisplay, ANewUserSignsInWithTheDemoAccountAndReachesTheEditor)
{
    if (! prepareBareXServer())
        GTEST_SKIP() << "needs an X display";

    LocalService service (demoService());
    Server server (service.getBaseUrl(), 60000);
    RecordingAlert alert;
    // The store must be empty at the start, or the pack folders checked at the end would not prove
    // that anything was downloaded.
    ASSERT_TRUE (CatalogueService::store().findChildFiles (juce::File::findFiles, true).isEmpty()) << "an empty sandbox";

    const auto started = juce::Time::getMillisecondCounterHiRes();
    JUCEVideoPlayerApplication::MainWindow window ("Velmora", optionsFor (server, &alert));
    auto& main = window.getMainComponent();
    auto& login = main.getLoginPage();

    ASSERT_TRUE (shelltest::pumpUntil ([&] { return login.emailEditor.hasKeyboardFocus (false); }));
    const auto signInShown = juce::Time::getMillisecondCounterHiRes();

    // The server's focus events for the new window may still be on their
    // way: keys typed meanwhile would reach the window, not the field.
    ASSERT_TRUE (shelltest::pumpUntil ([&] { return window.getPeer()->isFocused(); }));
    // Late focus events get 300 ms to arrive, and the focus is then checked again, since such an
    // event could have taken it from the field.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
    ASSERT_TRUE (login.emailEditor.hasKeyboardFocus (false));
    EXPECT_TRUE (login.emailEditor.isEmpty());
    gallery::save ("StartUp-sign-in", window.createComponentSnapshot (window.getLocalBounds()));

    // As the README says: mail, Tab, password, Return.
    shelltest::type (main, "demo@velmora.local");
    shelltest::pressKey (main, juce::KeyPress (juce::KeyPress::tabKey));
    shelltest::type (main, "velmora-demo");
    const auto signedIn = juce::Time::getMillisecondCounterHiRes();
    shelltest::pressKey (main, juce::KeyPress (juce::KeyPress::returnKey));

    // The long limit covers the sign-in, the downloads and the making of the editor together. On
    // failure, the page's error text and the open boxes say where it stopped.
    ASSERT_TRUE (shelltest::pumpUntil ([&] { return main.isEditorReady(); }, 180000))
        << login.errorLabel.getText() << " / " << messageboxes::openTitles().joinIntoString (", ");
    const auto editorShown = juce::Time::getMillisecondCounterHiRes();

    EXPECT_TRUE (isChild (main, main.getPlayerPage()));
    EXPECT_TRUE (main.getMenuBarComponent()->isVisible());
    EXPECT_EQ (main.getPlayerPage().getPackageName(), "Sunrise Drive");

    // The sign-in fields are gone with their page: the editor's keys work
    // at once, without a click on the page first.
    EXPECT_TRUE (shelltest::pumpUntil ([&] { return main.getPlayerPage().hasKeyboardFocus (true); }, 60000));
    EXPECT_TRUE (shelltest::pressKey (main, juce::KeyPress (juce::KeyPress::rightKey)));
    EXPECT_EQ (main.getProjectDataController().getPackageId(), 1);
    EXPECT_EQ (main.getUserAccount().mail, "demo@velmora.local");
    EXPECT_EQ (main.getSettings()->getMail(), "demo@velmora.local");
    EXPECT_TRUE (messageboxes::openTitles().isEmpty()) << messageboxes::openTitles().joinIntoString (", ");
    EXPECT_TRUE (alert.getReports().empty());

    // The four packs came down without a question.
    for (const auto* folder : { "1", "2", "3", "FX_7" })
        EXPECT_TRUE (CatalogueService::store().getChildFile (folder).isDirectory()) << folder;

    gallery::save ("StartUp-editor", window.createComponentSnapshot (window.getLocalBounds()));

    // The times are written to the test report only; no limit is set on them, so a slow machine
    // does not fail the test.
    RecordProperty ("msToSignInPage", juce::String (signInShown - started).toStdString());
    RecordProperty ("msFromSignInToEditorWithDownloads", juce::String (editorShown - signedIn).toStdString());
}

TEST (StartUpDisplay, TheNextStartRemembersTheAccountAndFetchesNothing)
{
    if (! prepareBareXServer())
        GTEST_SKIP() << "needs an X display";

    LocalService service (demoService());
    Server server (service.getBaseUrl(), 60000);
    RecordingAlert alert;

    // Both rounds share the service, the saved settings and the store, while the window is
    // destroyed at the end of each. The second round is therefore a fresh start that finds what
    // the first one left.
    for (const auto* run : { "first start", "next start" })
    {
        SCOPED_TRACE (run);
        // Remembers how many requests came before this round, so that the downloads of the first
        // start are not counted against the second.
        const auto filesBefore = service.getRequests().size();
        JUCEVideoPlayerApplication::MainWindow window ("Velmora", optionsFor (server, &alert));
        auto& main = window.getMainComponent();
        auto& login = main.getLoginPage();

        if (juce::String (run) == "first start")
        {
            login.emailEditor.setText ("demo@velmora.local");
            login.passwordEditor.setText ("velmora-demo");
        }
        else
        {
            // The caret waits after the remembered password: Return is enough.
            ASSERT_TRUE (shelltest::pumpUntil ([&] { return login.passwordEditor.hasKeyboardFocus (false) && window.getPeer()->isFocused(); }));
            juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
            ASSERT_TRUE (login.passwordEditor.hasKeyboardFocus (false));
            EXPECT_EQ (login.emailEditor.getText(), "demo@velmora.local");
        }

        const auto signedIn = juce::Time::getMillisecondCounterHiRes();

        if (juce::String (run) == "first start")
            login.login();
        else
            shelltest::pressKey (main, juce::KeyPress (juce::KeyPress::returnKey));

        ASSERT_TRUE (shelltest::pumpUntil ([&] { return main.isEditorReady(); }, 180000));
        const auto editorShown = juce::Time::getMillisecondCounterHiRes();
        EXPECT_EQ (main.getPlayerPage().getPackageName(), "Sunrise Drive");

        if (juce::String (run) == "next start")
        {
            size_t files = 0;
            const auto requests = service.getRequests();

            // rfind with position 0 matches only at the beginning, so this counts paths such as
            // files/1/kick.wav and passes over api/login_check. The next start may still talk to
            // the service, but it must not fetch a file.
            for (auto i = filesBefore; i < requests.size(); ++i)
                files += requests[i].path.rfind ("files/", 0) == 0 ? 1u : 0u;

            EXPECT_EQ (files, 0u);
            RecordProperty ("msFromSignInToEditorWithTheCatalogueInStore", juce::String (editorShown - signedIn).toStdString());
        }
    }
}

TEST_F (MainComponentDisplay, QuittingDuringAStalledSignInOrDownloadEndsCleanly)
{
    const struct
    {
        const char* name;
        std::function<void (CatalogueService&, MainComponent&)> reachStall;
    } cases[] = {
        { "sign-in",
          [] (CatalogueService& catalogue, MainComponent& main)
          {
              catalogue.service.script ({ { "path", "api/login_check" }, { "delay", 30 } });
              auto& login = main.getLoginPage();
              login.emailEditor.setText ("anna@example.test");
              login.passwordEditor.setText ("open sesame");
              login.login();
              // Returns once the request has reached the service, so the quit that follows really
              // meets a request in flight.
              catalogue.service.waitForRequests ("api/login_check", 1);
          } },
        { "download",
          [] (CatalogueService& catalogue, MainComponent& main)
          {
              catalogue.service.script ({ { "path", "files/1/kick.wav" }, { "delay", 30 } });
              // Goes straight to the onboarding, past the sign-in page, because the download is
              // what should stall here.
              main.loggedIn();
              catalogue.service.waitForRequests ("files/1/kick.wav", 1);
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A new service for each case keeps the scripted delay and the request counts of one from
        // reaching the other. Declared before the window, it also outlives it.
        CatalogueService catalogue;
        // The client gives up a stalled request after its time-out; quitting
        // waits no longer than that for a request in flight.
        Server quickServer (catalogue.service.getBaseUrl(), 2000);
        // The download case needs the catalogue's own client: quickServer is new and has not
        // signed in, and without a sign-in the catalogue check fails before any file is asked for.
        Server& client = juce::String (c.name) == "download" ? catalogue.server : quickServer;
        auto window = std::make_unique<JUCEVideoPlayerApplication::MainWindow> ("Velmora", optionsFor (client, &alert));

        c.reachStall (catalogue, window->getMainComponent());

        // The counter is an unsigned 32-bit number, so the difference stays right when it wraps:
        // from 4294967290 to 10 gives 16.
        const auto quitting = juce::Time::getMillisecondCounter();
        window->setVisible (false);
        // Destroys the window and its main component on this thread, so the time measured includes
        // whatever the destructors wait for.
        window.reset();
        const auto elapsed = juce::Time::getMillisecondCounter() - quitting;
        // Four times the 2000 given to quickServer as its time-out, which leaves room for a slow
        // machine.
        EXPECT_LT (elapsed, 8000u);

        // Whatever the workers posted finds nothing to run on.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
        // A box here would mean that a message posted by a worker still ran after the component
        // was gone.
        EXPECT_TRUE (messageboxes::openTitles().isEmpty());
    }
}
