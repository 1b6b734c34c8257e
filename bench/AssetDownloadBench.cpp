// A first run of the asset start-up against the local service serving the
// generated test catalogue: the catalogue check on an empty store, the
// download of every file (one at a time, as the program does) and the
// validation of every package. Reported: files per second and MB/s of the
// download, and the time validation takes. The store lives in a temporary
// folder (XDG_DATA_HOME is pointed there before anything reads it).

#include "services/files/AppFolders.h"
#include "services/assets/AssetManager.h"
#include "services/web/Server.h"

#include "catalogue/TestCatalogue.h"
#include "support/LocalService.h"

#include <juce_events/juce_events.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <stdexcept>

namespace
{
using Clock = std::chrono::steady_clock;

/** Notes when the download ended (the downloader's Ready) and when
    validation has reported. Any thread. */
struct TimingDelegate final : public AssetManagerDelegate
{
    void stateChanged (int state, double) override
    {
        const std::lock_guard<std::mutex> guard (lock);

        if (state == static_cast<int> (AssetLoadState::Ready) && ! downloadEnded)
            downloadEnded = Clock::now();
    }

    void assetsReady (std::vector<Sample*> failed) override
    {
        const std::lock_guard<std::mutex> guard (lock);
        ready = Clock::now();
        failures = failed.size();
    }

    std::mutex lock;
    std::optional<Clock::time_point> downloadEnded, ready;
    size_t failures = 0;
};

juce::File scratch (const char* name)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile (name, {}, false);

    if (! folder.createDirectory())
        throw std::runtime_error ("cannot make a scratch folder");

    return folder;
}

void BM_AssetFirstRun (benchmark::State& state)
{
    const auto dataHome = scratch ("velmora-bench-data");
    ::setenv ("XDG_DATA_HOME", dataHome.getFullPathName().toRawUTF8(), 1);

    const juce::ScopedJuceInitialiser_GUI juce;
    const auto catalogueFolder = scratch ("velmora-bench-catalogue");

    if (! writeTestCatalogue (catalogueFolder).wasOk())
    {
        state.SkipWithError ("cannot write the test catalogue");
        return;
    }

    juce::int64 bytes = 0;
    int files = 0;

    for (const auto& entry : juce::RangedDirectoryIterator (catalogueFolder.getChildFile ("files"), true, "*", juce::File::findFiles))
    {
        bytes += entry.getFileSize();
        ++files;
    }

    LocalService::Options options;
    options.catalogueFolder = catalogueFolder;
    LocalService service (options);
    Server server (service.getBaseUrl(), 10000);
    const auto user = LocalService::defaultUser();
    server.login (juce::String::fromUTF8 (user.mail.c_str()), juce::String::fromUTF8 (user.password.c_str()),
                  [] (Server::LoginState) {});

    const juce::File store (juce::String::fromUTF8 (AppFolders::getInstance().getAssetsFolder().c_str()));
    double downloadSeconds = 0.0, validationSeconds = 0.0;

    for (auto _ : state)
    {
        store.deleteRecursively();
        TimingDelegate delegate;
        AssetManager manager (&server, nullptr);
        manager.delegate = &delegate;

        bool needsDownload = false;
        manager.fetchCatalogue ([&needsDownload] (bool ok, int, bool missing) { needsDownload = ok && missing; });

        if (! needsDownload)
        {
            state.SkipWithError ("the check found nothing to fetch");
            return;
        }

        const auto started = Clock::now();
        manager.downloadAssets();

        while (true)
        {
            {
                const std::lock_guard<std::mutex> guard (delegate.lock);

                if (delegate.ready)
                    break;
            }

            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
        }

        const std::lock_guard<std::mutex> guard (delegate.lock);

        if (delegate.failures != 0 || manager.packages == nullptr || manager.packages->size() != 3)
        {
            state.SkipWithError ("the first run did not keep every package");
            return;
        }

        const auto downloaded = std::chrono::duration<double> (*delegate.downloadEnded - started).count();
        const auto validated = std::chrono::duration<double> (*delegate.ready - *delegate.downloadEnded).count();
        state.SetIterationTime (downloaded + validated);
        downloadSeconds += downloaded;
        validationSeconds += validated;
    }

    const auto iterations = static_cast<double> (state.iterations());
    state.counters["files"] = files;
    state.counters["MB"] = static_cast<double> (bytes) / 1.0e6;
    state.counters["files/s"] = files * iterations / downloadSeconds;
    state.counters["MB/s"] = static_cast<double> (bytes) * iterations / downloadSeconds / 1.0e6;
    state.counters["download_ms"] = 1000.0 * downloadSeconds / iterations;
    state.counters["validation_ms"] = 1000.0 * validationSeconds / iterations;

    store.deleteRecursively();
    catalogueFolder.deleteRecursively();
    dataHome.deleteRecursively();
}

BENCHMARK (BM_AssetFirstRun)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (3);
} // namespace
