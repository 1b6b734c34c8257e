// The whole program driven as a user drives it: the real window and main
// component against the local service, the test's own catalogue and a JACK
// server that calls the audio device in real time.

#include "EndToEnd.h"

#include "support/BareXServer.h"
#include "support/Gallery.h"
#include "support/MessageBoxes.h"

#include <gtest/gtest.h>

namespace
{
struct EndToEndDisplay : public ::testing::Test
{
    void SetUp() override
    {
        if (! prepareBareXServer())
            GTEST_SKIP() << "needs an X display";
    }

    /** The window at the gallery's size, painted. */
    void picture (e2e::World& world, const juce::String& name)
    {
        gallery::saveComponent ("EndToEnd-" + name, world.main());
    }
};
} // namespace

TEST_F (EndToEndDisplay, FromStartThroughAWrongPasswordAndTheDownloadsToTheEditor)
{
    e2e::World world ({ /*storeFilled*/ false });
    auto& main = world.main();
    auto& login = main.getLoginPage();

    ASSERT_TRUE (world.isShowing (login));
    EXPECT_EQ (world.window->getName(), "Velmora - v1.2.24");
    picture (world, "SignIn");

    if (world.jack != nullptr && world.jack->isRunning())
    {
        // The output opens just after the sign-in page is first painted.
        EXPECT_TRUE (shelltest::pumpUntil ([&main] { return main.deviceManager.getCurrentAudioDevice() != nullptr; }));
        auto* device = main.deviceManager.getCurrentAudioDevice();
        ASSERT_NE (device, nullptr) << world.jack->getOutput();
        EXPECT_EQ (device->getTypeName(), "JACK");
        EXPECT_EQ (device->getCurrentSampleRate(), 44100.0);
    }

    // A wrong password: the page says so and stays, without a box.
    world.submitSignIn (e2e::userMail(), "open sesame?");
    ASSERT_TRUE (world.waitForSignInResult());
    EXPECT_EQ (login.errorLabel.getText(), "Login failed");
    EXPECT_TRUE (world.isShowing (login));
    EXPECT_TRUE (messageboxes::openBoxes().empty()) << messageboxes::openTitles().joinIntoString (", ");
    EXPECT_TRUE (login.loginButton.isEnabled());
    picture (world, "SignInFailed");

    // Typing clears the message; the right password leads on.
    world.typeInto (login.passwordEditor, e2e::userPassword());
    EXPECT_EQ (login.errorLabel.getText(), "");
    world.pressReturnIn (login.passwordEditor);

    ASSERT_TRUE (shelltest::pumpUntil ([&]
                                       { return world.isShowing (main.getOnBoardingPage()); },
                                       60000))
        << login.emailEditor.getText() << " / " << login.passwordEditor.getText() << " / " << login.errorLabel.getText();
    ASSERT_TRUE (world.waitForEditor()) << messageboxes::openTitles().joinIntoString (", ");

    // Every file the catalogue names came down once and is in the store.
    const auto expected = world.catalogueFiles();
    const auto stored = world.storedFiles();

    for (const auto& file : stored)
        EXPECT_NE (std::find (expected.begin(), expected.end(), file), expected.end()) << "unexpected " << file;

    for (const auto& request : world.catalogue.fileRequests())
        EXPECT_NE (std::find (stored.begin(), stored.end(), request), stored.end()) << "asked for but not stored: " << request;

    auto requests = world.catalogue.fileRequests();
    std::sort (requests.begin(), requests.end());
    EXPECT_EQ (std::adjacent_find (requests.begin(), requests.end()), requests.end()) << "a file came down twice";
    EXPECT_FALSE (requests.empty());

    // The editor: the menus are there and the sign-in was remembered.
    EXPECT_TRUE (main.getMenuBarComponent()->isVisible());
    EXPECT_EQ (main.getMenuBarNames(), juce::StringArray ({ "File", "Edit", "Transport", "Export", "Snapshots", "Help" }));
    EXPECT_EQ (main.getUserAccount().mail, e2e::userMail().toStdString());
    picture (world, "Editor");

    // Nothing can be lost before a video is loaded: the quit is granted at once.
    world.requestQuit();
    ASSERT_TRUE (world.hasQuitAnswer());
    EXPECT_TRUE (world.lastQuitAnswer());
}

TEST_F (EndToEndDisplay, QuittingWhileAFileDownloadsEndsPromptlyAndLeavesNoPartFile)
{
    e2e::Setup setup;
    setup.missingPackage = 1;
    setup.withAudio = false;
    e2e::World world (setup);

    // The file sends a little, then nothing for longer than any test runs.
    world.catalogue.service.script ({ { "path", "files/1/kick.wav" }, { "partial", 1000 }, { "stall", 60 } });
    world.submitSignIn (e2e::userMail(), e2e::userPassword());
    ASSERT_EQ (world.catalogue.service.waitForRequests ("files/1/kick.wav", 1, 60000).size(), 1u);
    ASSERT_TRUE (world.isShowing (world.main().getOnBoardingPage()));
    EXPECT_TRUE (e2e::World::answersPromptly());
    shelltest::pumpUntil ([&world]
                          { return world.main().getOnBoardingPage().progressBar->isVisible(); },
                          2000);
    gallery::saveComponent ("EndToEnd-Downloading", world.main());

    // Nothing to save yet: the quit is granted at once, and the window goes
    // without waiting for the stalled transfer.
    world.requestQuit();
    ASSERT_TRUE (world.waitForQuitAnswer());
    EXPECT_TRUE (world.lastQuitAnswer());

    const auto started = juce::Time::getMillisecondCounter();
    world.closeWindow();
    EXPECT_LT (juce::Time::getMillisecondCounter() - started, 3000u);

    for (const auto& file : world.storedFiles())
    {
        EXPECT_NE (file, "1/kick.wav");
        EXPECT_FALSE (juce::File::createFileWithoutCheckingPath ("/" + file).getFileName().startsWith (".")) << file;
    }
}
