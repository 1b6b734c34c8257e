/*
 * Gives asset manager tests a private catalogue behind a signed-in local service, and a delegate
 * that records what it is told. Edits rewrite the JSON texts in the copied folder, while the
 * generated original stays untouched and is the source for restoring them. Reports may arrive on
 * other threads, so RecordingDelegate takes its lock for each access to its fields and hands out
 * copies. Waiting is done by pumping the message loop, which lets queued callbacks run meanwhile.
 */
#include "AssetTestSupport.h"

#include "services/files/AppFolders.h"
#include "support/TestCatalogueFiles.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

namespace
{
juce::File copyOfTheTestCatalogue()
{
    const auto target = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("served-catalogue", {}, false);
    // EXPECT rather than ASSERT, since a fatal assertion can only be used in a function returning
    // void.
    EXPECT_TRUE (generatedTestCatalogue().copyDirectoryTo (target));
    return target;
}

LocalService::Options serving (const juce::File& folder)
{
    LocalService::Options options;
    options.catalogueFolder = folder;
    return options;
}

// Parses the whole text, lets the caller change it in memory, then replaces the file. The fatal
// assertion leaves only this helper, not the test that called it.
void editJson (const juce::File& file, const std::function<void (nlohmann::json&)>& edit)
{
    auto json = nlohmann::json::parse (file.loadFileAsString().toStdString());
    edit (json);
    ASSERT_TRUE (file.replaceWithText (juce::String::fromUTF8 (json.dump().c_str())));
}
} // namespace

// The members are built in the order of their declaration: the copy must exist before the service
// gets its path, and the service before its base URL is asked for.
CatalogueService::CatalogueService()
    : folder (copyOfTheTestCatalogue()),
      service (serving (folder)),
      server (service.getBaseUrl(), 10000)
{
    const auto user = LocalService::defaultUser();
    auto state = Server::LoginState::NotLoggedIn;
    // The callback writes to a local variable that is checked straight after the call, so the
    // login has to finish before login returns.
    server.login (juce::String::fromUTF8 (user.mail.c_str()), juce::String::fromUTF8 (user.password.c_str()),
                  [&state] (Server::LoginState result) { state = result; });
    EXPECT_EQ (state, Server::LoginState::LoggedIn);
}

void CatalogueService::restoreTexts()
{
    for (const auto* name : { "catalogue.json", "assets.json" })
        ASSERT_TRUE (generatedTestCatalogue().getChildFile (name).copyFileTo (folder.getChildFile (name)));
}

void CatalogueService::editCatalogue (const std::function<void (nlohmann::json&)>& edit)
{
    editJson (folder.getChildFile ("catalogue.json"), edit);
}

void CatalogueService::editAssets (const std::function<void (nlohmann::json&)>& edit)
{
    editJson (folder.getChildFile ("assets.json"), edit);
}

void CatalogueService::fillStore() const
{
    // Emptying the store first removes files that an earlier test left and the catalogue does not
    // have.
    store().deleteRecursively();
    ASSERT_TRUE (folder.getChildFile ("files").copyDirectoryTo (store()));
}

std::vector<std::string> CatalogueService::fileRequests() const
{
    std::vector<std::string> paths;

    // Keeps only paths that start with "files/" and cuts those 6 characters, so "files/1/kick.wav"
    // becomes "1/kick.wav". Requests for anything else are left out, and repeated ones stay.
    for (const auto& request : service.getRequests())
        if (request.path.rfind ("files/", 0) == 0)
            paths.push_back (request.path.substr (6));

    return paths;
}

juce::File CatalogueService::servedFile (const juce::String& path) const
{
    return folder.getChildFile ("files").getChildFile (path);
}

juce::File CatalogueService::store()
{
    return juce::File (juce::String::fromUTF8 (AppFolders::getInstance().getAssetsFolder().c_str()));
}

//==============================================================================
void RecordingDelegate::stateChanged (int state, double fraction)
{
    const std::lock_guard<std::mutex> guard (lock);
    states.push_back ({ state, fraction });
}

void RecordingDelegate::assetsReady (std::vector<Sample*> failedAssets)
{
    const std::lock_guard<std::mutex> guard (lock);
    ++numAssetsReady;
    lastFailures = std::move (failedAssets);
}

std::vector<RecordingDelegate::State> RecordingDelegate::getStates() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return states;
}

std::vector<RecordingDelegate::State> RecordingDelegate::getDistinctStates() const
{
    std::vector<State> distinct;

    // A report is dropped only if it is Downloading and equals the last one kept in state and
    // fraction. Downloading at 0.5, 0.5, 0.7 gives 0.5, 0.7; other states stay even when repeated.
    for (const auto& s : getStates())
        if (distinct.empty() || s.state != static_cast<int> (AssetLoadState::Downloading)
            || distinct.back().state != s.state || distinct.back().fraction != s.fraction)
            distinct.push_back (s);

    return distinct;
}

int RecordingDelegate::getNumAssetsReady() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return numAssetsReady;
}

std::vector<Sample*> RecordingDelegate::getLastFailures() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return lastFailures;
}

bool RecordingDelegate::waitForAssetsReady (int count, int timeoutMs) const
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMs);

    // The lock is held only inside getNumAssetsReady, so assetsReady can get in while the loop is
    // pumped in slices of 5 ms.
    while (getNumAssetsReady() < count && juce::Time::getMillisecondCounter() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);

    // Counts once more, so a report that came during the last slice is still seen after the time
    // ran out.
    return getNumAssetsReady() >= count;
}

//==============================================================================
CheckResult runCatalogueCheck (AssetManager& manager)
{
    CheckResult result;
    // The callback holds a reference to the local result, so only a call made before
    // fetchCatalogue returns counts; otherwise called stays false.
    manager.fetchCatalogue ([&result] (bool ok, int completePacks, bool needsDownload)
                            { result = { true, ok, completePacks, needsDownload }; });
    return result;
}

std::vector<std::string> namesOf (const std::vector<Sample*>& samples)
{
    std::vector<std::string> names;

    for (const auto* sample : samples)
        names.push_back (sample != nullptr ? sample->name : "(null)");

    return names;
}

std::vector<int> packageIdsOf (const AssetManager& manager)
{
    std::vector<int> ids;

    if (manager.packages != nullptr)
        for (const auto& package : *manager.packages)
            ids.push_back (package.id);

    return ids;
}
