#pragma once

#include "app/pages/PlayerPage.h"
#include "model/audio/AudioKernel.h"
#include "model/project/ProjectDataController.h"
#include "services/files/AppSettings.h"
#include "services/web/Server.h"
#include "services/web/UserAccount.h"

#include "support/AppLook.h"
#include "support/CatalogueAssets.h"
#include "support/FakeVideoBackend.h"
#include "support/ScriptedFileChooser.h"

#include <memory>
#include <vector>

/**
    The editor page as the main component holds it, on a window of the
    test's display (1280 x 800), over the generated test catalogue: a real
    audio kernel and project controller, a fake video backend (unless a test
    asks for the real one) and file dialogs that the test answers. Display
    suites only (call prepareBareXServer() first). Message thread.
*/
class PlayerPageHarness final : public PlayerPageDelegate
{
public:
    struct Options
    {
        /** The real video component instead of the fake. */
        bool realVideo = false;

        /** The service the page reports exports to (null: none). */
        Server* server = nullptr;

        /** The package selected at start, by tempo. */
        int tempo = 120;

        /** The command keys the page attaches to its pop-ups' boxes (not
            owned; null: none). */
        juce::KeyPressMappingSet* keyMappings = nullptr;
    };

    PlayerPageHarness();
    explicit PlayerPageHarness (Options options);
    ~PlayerPageHarness() override;

    // PlayerPageDelegate
    void saveRequested() override { ++saves; }
    juce::KeyPressMappingSet* getKeyMappings() override { return keyMappings; }

    /** Imports the file through the video dialog and waits until the song
        is rebuilt for it; the fake backend reports the given length. */
    bool importVideo (const juce::File& file, double seconds);

    /** The types of the history entries, oldest first. */
    std::vector<HistoryActionType> historyTypes() const;

    /** The type of the newest history entry (None without entries). */
    HistoryActionType lastEntryType() const;

    /** The section starts of the project in bars and beats ("bar.beat"). */
    juce::StringArray sectionStarts() const;

    /** Presses a key on the page as its window delivers it. */
    bool press (const juce::KeyPress& key);

    static bool waitUntil (const std::function<bool()>& condition, int timeoutMs = 60000);

    ScopedAppLook appLook;
    CatalogueAssets catalogue;
    AudioKernel kernel;
    ProjectDataController controller{ &catalogue.assets };
    AppSettings settings{ "VelmoraPageTest" };
    UserAccount account;
    juce::Component window;

    FakeVideoBackend* backend = nullptr; ///< null with the real video component
    ScriptedFileChooser* videoChooser = nullptr;
    ScriptedFileChooser* audioExportChooser = nullptr;
    ScriptedFileChooser* videoExportChooser = nullptr;
    std::unique_ptr<PlayerPage> page;
    int saves = 0;
    juce::KeyPressMappingSet* keyMappings = nullptr;
};
