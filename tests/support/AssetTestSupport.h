#pragma once

#include "services/assets/AssetManager.h"
#include "services/web/Server.h"
#include "support/LocalService.h"
#include "support/MessageLoop.h"

#include <juce_core/juce_core.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

/**
    A copy of the generated test catalogue, served by the local service, with
    a service client already signed in: what the asset manager's tests run
    against. The copy belongs to the test, so a test may edit the catalogue
    texts (the service reads them on every request) or its files.
    Message thread (the test's thread).
*/
class CatalogueService final
{
public:
    CatalogueService();

    /** Changes catalogue.json (the five arrays) in place. */
    void editCatalogue (const std::function<void (nlohmann::json&)>& edit);

    /** Changes assets.json (the three address arrays) in place. */
    void editAssets (const std::function<void (nlohmann::json&)>& edit);

    /** Puts the generated catalogue's texts back. */
    void restoreTexts();

    /** Empties the asset store, then copies every catalogue file into it:
        nothing is missing. */
    void fillStore() const;

    /** The files asked for so far, in order, as paths under the store
        ("1/kick.wav", "FX_7/whoosh.wav", "sonic_logo_1.wav"). */
    std::vector<std::string> fileRequests() const;

    /** A file of the served catalogue, by its store path. */
    juce::File servedFile (const juce::String& path) const;

    /** The asset store of the test ($XDG_DATA_HOME/Velmora/Assets). */
    static juce::File store();

    /** A file of the asset store, by its path there. */
    static juce::File inStore (const juce::String& path) { return store().getChildFile (path); }

    juce::File folder;
    LocalService service;
    Server server;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CatalogueService)
};

/** A delegate that records every report, from any thread. */
class RecordingDelegate final : public AssetManagerDelegate
{
public:
    struct State
    {
        int state;
        double fraction;
    };

    void stateChanged (int state, double fraction) override;
    void assetsReady (std::vector<Sample*> failedAssets) override;

    std::vector<State> getStates() const;

    /** The states with consecutive equal Downloading reports folded into
        one (a file reports its fraction once per block it receives). */
    std::vector<State> getDistinctStates() const;

    int getNumAssetsReady() const;
    std::vector<Sample*> getLastFailures() const;

    /** Pumps the message loop until assetsReady has come count times or
        timeoutMs passed; true when it came. Message thread. */
    bool waitForAssetsReady (int count = 1, int timeoutMs = 60000) const;

private:
    mutable std::mutex lock;
    std::vector<State> states;
    int numAssetsReady = 0;
    std::vector<Sample*> lastFailures;
};

/** What fetchCatalogue's callback received; called false when it never ran. */
struct CheckResult
{
    bool called = false;
    bool ok = false;
    int completePacks = 0;
    bool needsDownload = false;
};

/** Runs the catalogue check on the calling thread. */
CheckResult runCatalogueCheck (AssetManager& manager);

/** The file names of the samples, for readable failures. */
std::vector<std::string> namesOf (const std::vector<Sample*>& samples);

/** The ids of the packages in the manager's list (empty when there is none). */
std::vector<int> packageIdsOf (const AssetManager& manager);
