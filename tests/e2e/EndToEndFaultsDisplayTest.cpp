// The same road from the sign-in to the editor with the service or the
// network failing at each step: no crash, no frozen window, the message the
// user is owed, and nothing half-done left behind (a partial asset never
// counts as present).

#include "EndToEnd.h"

#include "support/BareXServer.h"
#include "support/Gallery.h"
#include "support/MessageBoxes.h"

#include <gtest/gtest.h>

namespace
{
using Json = nlohmann::json;

/** Where a run ends up. */
enum class Outcome
{
    signInRejected,    ///< "Login failed" on the sign-in page, no box
    signInFailed,      ///< "Login failed" and the box "Authentication failed!"
    catalogueFailed,   ///< back on the sign-in page with "Login takes longer than usual."
    editor,            ///< the editor, nothing reported (a failed file's package is dropped silently)
    editorWithFailures ///< the editor, after the box that lists the failed files
};

struct ServiceFault
{
    const char* name;
    Json script; ///< one scripted answer, or an array of them
    Outcome outcome;
    int missingPackage = 0;      ///< a download runs for this package
    const char* failedFile = ""; ///< with editorWithFailures: the file listed and absent from the store
    int serviceTimeoutMs = 3000;
    int downloadTimeoutMs = 0;
    bool corruptFile = false; ///< the served failedFile is replaced by garbage
    juce::int64 largestFileBytes = 0; ///< the downloads' bound; 0 for the program's own
};

void PrintTo (const ServiceFault& fault, std::ostream* out)
{
    *out << fault.name;
}

const char* const kickFile = "1/kick.wav";

std::vector<ServiceFault> serviceFaults()
{
    const auto on = [] (const char* path, Json answer)
    {
        answer["path"] = path;
        return answer;
    };

    return {
        { "SignInRejectedOnce", on ("api/login_check", { { "status", 401 } }), Outcome::signInRejected },
        { "SignInServerError", on ("api/login_check", { { "status", 500 } }), Outcome::signInFailed },
        { "SignInPastTheTimeOut", on ("api/login_check", { { "delay", 3 } }), Outcome::signInFailed, 0, "", 1000 },
        { "SignInMalformedAnswer", on ("api/login_check", { { "body", "{\"token\": \"abc" } }), Outcome::signInFailed },
        { "SignInApplicationError", on ("api/login_check", { { "json", { { "errCode", nullptr } } } }), Outcome::signInFailed },
        { "SignInConnectionDropped", on ("api/login_check", { { "close", true } }), Outcome::signInFailed },

        { "CatalogueUnauthorised", on ("api/v2/private/packages", { { "status", 401 }, { "times", 0 } }), Outcome::catalogueFailed },
        { "CatalogueServerError", on ("api/v2/private/packages", { { "status", 500 } }), Outcome::catalogueFailed },
        { "CataloguePastTheTimeOut", on ("api/v2/private/packages", { { "delay", 3 } }), Outcome::catalogueFailed, 0, "", 1000 },
        { "CatalogueMalformedAnswer", on ("api/v2/private/packages", { { "body", "[[[" } }), Outcome::catalogueFailed },
        { "CatalogueApplicationError", on ("api/v2/private/packages", { { "json", { { "errCode", nullptr } } } }), Outcome::catalogueFailed },

        // Background reports: a sign-in again after a 401, and nothing the user sees.
        { "UserDetailsUnauthorisedOnce", on ("api/private/user_info", { { "status", 401 } }), Outcome::editor },
        { "SignInReportAlwaysUnauthorised", on ("api/private/log", { { "status", 401 }, { "times", 0 } }), Outcome::editor },
        { "VersionCheckServerError", on ("api/latest_version", { { "status", 500 } }), Outcome::editor },

        // Asset files, while one package downloads.
        { "AssetServerError", on ("files/1/kick.wav", { { "status", 500 } }), Outcome::editorWithFailures, 1, kickFile },
        { "AssetBrokenOff", on ("files/1/kick.wav", { { "partial", 100 } }), Outcome::editorWithFailures, 1, kickFile },
        { "AssetStalledMidTransfer", on ("files/1/kick.wav", { { "partial", 100 }, { "stall", 20 } }), Outcome::editorWithFailures, 1, kickFile, 3000, 1000 },
        { "AssetStalledBeforeItsHeaders", on ("files/1/kick.wav", { { "delay", 20 } }), Outcome::editorWithFailures, 1, kickFile, 3000, 1000 },
        // A file that arrives whole but is no sound: validation deletes it,
        // names it with the failed transfers and drops its package.
        { "AssetCorrupt", Json::array(), Outcome::editorWithFailures, 1, kickFile, 3000, 0, true },
        // Zeros without end: given up at the bound (small here, so that the
        // test writes little), listed, and nothing of it kept.
        { "AssetWithoutEnd", on ("files/1/kick.wav", { { "endless", true } }), Outcome::editorWithFailures, 1, kickFile, 3000, 0, false, 4 << 20 },
        { "AssetAddressesServerError", on ("api/v2/private/assets", { { "status", 500 } }), Outcome::editorWithFailures, 1, kickFile },
    };
}

struct EndToEndFaultsDisplay : public ::testing::TestWithParam<ServiceFault>
{
    void SetUp() override
    {
        if (! prepareBareXServer())
            GTEST_SKIP() << "needs an X display";
    }
};

/** The part files of a download that did not complete: hidden files in the store. */
std::vector<std::string> hiddenFiles (const std::vector<std::string>& stored)
{
    std::vector<std::string> hidden;

    for (const auto& path : stored)
        if (juce::File::createFileWithoutCheckingPath ("/" + path).getFileName().startsWith ("."))
            hidden.push_back (path);

    return hidden;
}
} // namespace

TEST_P (EndToEndFaultsDisplay, TheUserIsToldAndNothingHalfDoneRemains)
{
    const auto& fault = GetParam();
    e2e::Setup setup;
    setup.missingPackage = fault.missingPackage;
    setup.serviceTimeoutMs = fault.serviceTimeoutMs;
    setup.downloadTimeoutMs = fault.downloadTimeoutMs;
    setup.largestFileBytes = fault.largestFileBytes;
    setup.withAudio = false;
    e2e::World world (setup);
    auto& main = world.main();
    auto& login = main.getLoginPage();

    if (fault.corruptFile)
    {
        ASSERT_TRUE (world.catalogue.servedFile (fault.failedFile).replaceWithText ("RIFF, but no sound at all"));
    }

    for (const auto& answer : fault.script.is_array() ? fault.script : Json::array ({ fault.script }))
        world.catalogue.service.script (answer);

    world.submitSignIn (e2e::userMail(), e2e::userPassword());

    // Whatever the service does, the window keeps answering.
    const auto started = juce::Time::getMillisecondCounter();

    while (main.getLoginPage().isSigningIn() || world.isShowing (main.getOnBoardingPage()))
    {
        ASSERT_TRUE (e2e::World::answersPromptly()) << "the window froze";

        if (juce::Time::getMillisecondCounter() - started > 20000 || ! messageboxes::openBoxes().empty())
            break;
    }

    switch (fault.outcome)
    {
        case Outcome::signInRejected:
        case Outcome::signInFailed:
        {
            ASSERT_TRUE (world.waitForSignInResult());
            EXPECT_TRUE (world.isShowing (login));
            EXPECT_EQ (login.errorLabel.getText(), "Login failed");
            EXPECT_TRUE (login.loginButton.isEnabled());

            if (fault.outcome == Outcome::signInFailed)
            {
                auto* box = messageboxes::waitFor ("Authentication failed!");
                ASSERT_NE (box, nullptr) << messageboxes::openTitles().joinIntoString (", ");
                gallery::saveComponent ("EndToEnd-Box-" + juce::String (fault.name), *box);
                EXPECT_TRUE (messageboxes::press (*box, "OK"));
            }
            else
            {
                EXPECT_TRUE (messageboxes::openBoxes().empty()) << messageboxes::openTitles().joinIntoString (", ");
            }

            // Once the service is well again, the next attempt goes through.
            world.pressReturnIn (login.passwordEditor);
            EXPECT_TRUE (world.waitForEditor());
            break;
        }

        case Outcome::catalogueFailed:
        {
            auto* box = messageboxes::waitFor ("Login takes longer than usual.", 60000);
            ASSERT_NE (box, nullptr) << messageboxes::openTitles().joinIntoString (", ");
            gallery::saveComponent ("EndToEnd-Box-" + juce::String (fault.name), *box);
            EXPECT_TRUE (world.isShowing (login));
            EXPECT_FALSE (world.isShowing (main.getOnBoardingPage()));
            EXPECT_EQ (login.errorLabel.getText(), "Login failed");
            EXPECT_TRUE (messageboxes::press (*box, "OK"));
            EXPECT_FALSE (main.isEditorReady());
            break;
        }

        case Outcome::editor:
        {
            ASSERT_TRUE (world.waitForEditor()) << messageboxes::openTitles().joinIntoString (", ");
            EXPECT_TRUE (messageboxes::openBoxes().empty()) << messageboxes::openTitles().joinIntoString (", ");
            break;
        }

        case Outcome::editorWithFailures:
        {
            auto* box = messageboxes::waitFor ("Corrupted/Missing Files", 60000);
            ASSERT_NE (box, nullptr) << messageboxes::openTitles().joinIntoString (", ") << "; editor: " << main.isEditorReady()
                                     << "; stored: " << CatalogueService::store().getChildFile (fault.failedFile).getSize() << " bytes";
            gallery::saveComponent ("EndToEnd-Box-" + juce::String (fault.name), *box);
            const auto name = juce::File::createFileWithoutCheckingPath ("/" + juce::String (fault.failedFile)).getFileName();
            EXPECT_TRUE (messageboxes::message (*box).contains (name)) << messageboxes::message (*box);
            EXPECT_TRUE (messageboxes::press (*box, "OK"));
            ASSERT_TRUE (world.waitForEditor());

            break;
        }
    }

    if (*fault.failedFile != 0)
    {
        // Nothing half-done counts as present: not the file, not a part of
        // it, not its package.
        const auto stored = world.storedFiles();
        EXPECT_EQ (std::find (stored.begin(), stored.end(), fault.failedFile), stored.end()) << "a failed file counts as present";
        EXPECT_TRUE (hiddenFiles (stored).empty()) << hiddenFiles (stored).front();

        const auto packages = packageIdsOf (main.getAssetManager());
        EXPECT_EQ (std::find (packages.begin(), packages.end(), fault.missingPackage), packages.end());
        EXPECT_FALSE (packages.empty());
    }

    // The quit is granted (no video yet) and the window ends cleanly, with
    // any transfer still hanging on the service.
    world.requestQuit();
    EXPECT_TRUE (world.waitForQuitAnswer());
    EXPECT_TRUE (world.lastQuitAnswer());
}

INSTANTIATE_TEST_SUITE_P (Service, EndToEndFaultsDisplay, ::testing::ValuesIn (serviceFaults()),
                          [] (const ::testing::TestParamInfo<ServiceFault>& testInfo)
                          { return std::string (testInfo.param.name); });
