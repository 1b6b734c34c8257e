// The first download of the asset store beside curl: the generated test
// catalogue served by the local service, fetched in turns by the program
// (catalogue check on an empty store, then the download of every file, one
// at a time, as the program does at its first start) and by one curl
// process that fetches the same addresses, in the same order, over one
// connection. Each pair's outputs are compared byte for byte; a difference
// ends the benchmark program with a failure.
//
// The program's time runs from downloadAssets (the address request, the
// queueing and every file) to the downloader's Ready, when the last file has
// taken its place in the store; curl's from its spawn to its exit. At that
// Ready the store's files and sizes are noted, and each must turn out whole
// (the bytes curl fetched, and the service's own). The message thread runs
// the framework's own dispatch loop, as in the program, and the download is
// driven from a worker, as the onboarding page does. Reported: the medians
// and ranges of both, the ratio of the medians, the median of the pairs'
// ratios, and, for the program, the medians of the catalogue check before
// the download, of the time to its first file, and of validation after it.
// Pairs alternate which of the two goes first. VELMORA_BENCH_PAIRS sets the
// number of pairs (15 by default).

#include "services/files/AppFolders.h"
#include "services/assets/AssetManager.h"
#include "services/web/Server.h"

#include "catalogue/TestCatalogue.h"
#include "support/ChildProcesses.h"
#include "support/LocalService.h"

#include <juce_events/juce_events.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>

namespace
{
using Clock = std::chrono::steady_clock;

double millisecondsBetween (Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli> (to - from).count();
}

/** Notes when the download ended (the downloader's Ready) and when
    validation has reported. Any thread. */
struct TimingDelegate final : public AssetManagerDelegate
{
    explicit TimingDelegate (juce::File storeToWatch) : store (std::move (storeToWatch)) {}

    void stateChanged (int state, double) override
    {
        const auto now = Clock::now();
        const std::lock_guard<std::mutex> guard (lock);

        if (state == static_cast<int> (AssetLoadState::Downloading) && ! firstFile)
            firstFile = now;

        if (state != static_cast<int> (AssetLoadState::Ready) || downloadEnded)
            return;

        // What the store holds when the clock stops, every file with its
        // size; validation's time starts after this look.
        downloadEnded = now;

        for (const auto& entry : juce::RangedDirectoryIterator (store, true, "*", juce::File::findFiles))
            sizesAtEnd[entry.getFile().getRelativePathFrom (store).toStdString()] = entry.getFileSize();

        lookedAtStore = Clock::now();
    }

    void assetsReady (std::vector<Sample*> failed) override
    {
        const std::lock_guard<std::mutex> guard (lock);
        ready = Clock::now();
        failures = failed.size();
        changed.notify_all();
    }

    bool waitForReady (std::chrono::seconds timeout)
    {
        std::unique_lock<std::mutex> guard (lock);
        return changed.wait_for (guard, timeout, [this] { return ready.has_value(); });
    }

    std::mutex lock;
    std::condition_variable changed;
    const juce::File store;
    std::optional<Clock::time_point> firstFile, downloadEnded, lookedAtStore, ready;
    std::map<std::string, juce::int64> sizesAtEnd;
    size_t failures = 0;
};

juce::File scratch (const char* name)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile (name, {}, false);

    if (! folder.createDirectory())
        throw std::runtime_error ("cannot make a scratch folder");

    return folder;
}

/** Runs fn on the message thread and waits for it. */
void onMessageThread (const std::function<void()>& fn)
{
    juce::WaitableEvent done;
    juce::MessageManager::callAsync ([&fn, &done]
                                     {
                                         fn();
                                         done.signal();
                                     });
    done.wait();
}

/** A path of the service as an address: everything but unreserved
    characters and "/" percent-encoded. */
std::string encodedPath (const std::string& path)
{
    static const char* const hex = "0123456789ABCDEF";
    std::string encoded;

    for (const auto c : path)
    {
        const auto byte = static_cast<unsigned char> (c);

        if (std::isalnum (byte) || std::strchr ("-._~/", c) != nullptr)
        {
            encoded += c;
        }
        else
        {
            encoded += '%';
            encoded += hex[byte >> 4];
            encoded += hex[byte & 15];
        }
    }

    return encoded;
}

bool sameBytes (const juce::File& a, const juce::File& b)
{
    juce::MemoryBlock first, second;
    return a.loadFileAsData (first) && b.loadFileAsData (second) && first == second;
}

double median (std::vector<double> values)
{
    std::sort (values.begin(), values.end());
    const auto n = values.size();
    return n == 0 ? 0.0 : (n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]));
}

/** Everything one benchmark run shares: the served catalogue, the service,
    a signed-in client and the store. */
struct Setting
{
    juce::File dataHome, catalogueFolder, curlFolder, store;
    std::unique_ptr<LocalService> service;
    std::unique_ptr<Server> server;
    std::vector<std::string> paths; ///< the store paths in the order the program fetched them
};

/** One first download by the program into an empty store. */
struct ProgramRun
{
    std::string error; ///< empty when the run kept every package with no failure
    double downloadMs = 0.0, validationMs = 0.0, startMs = 0.0, checkMs = 0.0;
    std::map<std::string, juce::int64> sizesAtEnd; ///< the store's files when the clock stopped
};

ProgramRun runProgram (Setting& setting)
{
    ProgramRun run;
    setting.store.deleteRecursively();

    TimingDelegate delegate (setting.store);
    std::unique_ptr<AssetManager> manager;
    onMessageThread ([&] { manager = std::make_unique<AssetManager> (setting.server.get(), nullptr); manager->delegate = &delegate; });

    // On this thread, as the onboarding page's worker does.
    bool needsDownload = false;
    const auto checkStarted = Clock::now();
    manager->fetchCatalogue ([&needsDownload] (bool ok, int, bool missing) { needsDownload = ok && missing; });

    if (! needsDownload)
    {
        run.error = "the check found nothing to fetch";
    }
    else
    {
        const auto started = Clock::now();
        run.checkMs = millisecondsBetween (checkStarted, started);
        manager->downloadAssets();

        if (! delegate.waitForReady (std::chrono::seconds (120)))
        {
            run.error = "the download never ended";
        }
        else
        {
            const std::lock_guard<std::mutex> guard (delegate.lock);

            if (delegate.failures != 0 || manager->packages == nullptr || manager->packages->size() != 3)
                run.error = "the first run did not keep every package";

            run.downloadMs = millisecondsBetween (started, *delegate.downloadEnded);
            run.startMs = millisecondsBetween (started, *delegate.firstFile);
            run.validationMs = millisecondsBetween (*delegate.lookedAtStore, *delegate.ready);
            run.sizesAtEnd = delegate.sizesAtEnd;
        }
    }

    onMessageThread ([&manager] { manager.reset(); });
    return run;
}

/** One curl process fetching every path into the curl folder. */
struct CurlRun
{
    std::string error;
    double ms = 0.0;
};

CurlRun runCurl (Setting& setting)
{
    CurlRun run;
    setting.curlFolder.deleteRecursively();
    setting.curlFolder.createDirectory();

    const auto report = setting.curlFolder.getSiblingFile (setting.curlFolder.getFileName() + "-report.txt");
    const auto base = setting.service->getBaseUrl().toStdString();

    // --write-out after every file: the connections it opened and the status.
    std::vector<std::string> arguments { "curl", "--silent", "--show-error", "--fail", "--create-dirs",
                                         "--write-out", "%{num_connects} %{http_code}\\n" };

    for (const auto& path : setting.paths)
    {
        arguments.push_back ("--output");
        arguments.push_back (setting.curlFolder.getChildFile (juce::String::fromUTF8 (path.c_str())).getFullPathName().toStdString());
        arguments.push_back (base + "files/" + encodedPath (path));
    }

    const auto started = Clock::now();
    const auto child = childprocesses::spawn (arguments, report.getFullPathName().toStdString(),
                                              childprocesses::Output::standardOutputOnly);
    int status = 0;

    if (child > 0)
        ::waitpid (child, &status, 0);

    run.ms = millisecondsBetween (started, Clock::now());

    if (child <= 0)
    {
        run.error = "cannot start curl";
        return run;
    }

    if (! WIFEXITED (status) || WEXITSTATUS (status) != 0)
    {
        run.error = "curl failed";
        return run;
    }

    // One connection for every file, each answered with 200.
    std::istringstream lines (report.loadFileAsString().toStdString());
    int connections = 0, answers = 0, code = 0, connects = 0;

    while (lines >> connects >> code)
    {
        connections += connects;
        answers += code == 200 ? 1 : 0;
    }

    if (connections != 1 || answers != static_cast<int> (setting.paths.size()))
        run.error = "curl did not fetch every file over one connection";

    return run;
}

/** Empty when the store and curl's folder hold the same bytes for every
    path, both the served file's, and the store nothing else. */
std::string compareOutputs (const Setting& setting, const ProgramRun& program)
{
    if (program.sizesAtEnd.size() != setting.paths.size())
        return "when the clock stopped the store held " + std::to_string (program.sizesAtEnd.size()) + " files for "
               + std::to_string (setting.paths.size()) + " addresses";

    for (const auto& path : setting.paths)
    {
        const auto name = juce::String::fromUTF8 (path.c_str());
        const auto stored = setting.store.getChildFile (name);
        const auto atEnd = program.sizesAtEnd.find (path);

        if (atEnd == program.sizesAtEnd.end() || atEnd->second != stored.getSize())
            return "when the clock stopped this file was not whole in the store: " + path;

        if (! sameBytes (stored, setting.curlFolder.getChildFile (name)))
            return "the program's and curl's bytes differ: " + path;

        if (! sameBytes (stored, setting.catalogueFolder.getChildFile ("files").getChildFile (name)))
            return "the stored file is not the served one: " + path;
    }

    const auto inStore = setting.store.findChildFiles (juce::File::findFiles, true, "*", juce::File::FollowSymlinks::no);

    if (inStore.size() != static_cast<int> (setting.paths.size()))
        return "the store holds " + std::to_string (inStore.size()) + " files for " + std::to_string (setting.paths.size()) + " addresses";

    return {};
}

void BM_AssetDownloadBesideCurl (benchmark::State& state)
{
    const auto dataHome = scratch ("velmora-bench-data");
    ::setenv ("XDG_DATA_HOME", dataHome.getFullPathName().toRawUTF8(), 1);

    // This thread is the message thread and runs the framework's dispatch
    // loop; a driver thread does what the onboarding page's worker does.
    const juce::ScopedJuceInitialiser_GUI juce;

    Setting setting;
    setting.dataHome = dataHome;
    setting.catalogueFolder = scratch ("velmora-bench-catalogue");
    setting.curlFolder = scratch ("velmora-bench-curl");
    setting.store = juce::File (juce::String::fromUTF8 (AppFolders::getInstance().getAssetsFolder().c_str()));

    if (! writeTestCatalogue (setting.catalogueFolder).wasOk())
    {
        state.SkipWithError ("cannot write the test catalogue");
        return;
    }

    juce::int64 bytes = 0;
    int files = 0;

    for (const auto& entry : juce::RangedDirectoryIterator (setting.catalogueFolder.getChildFile ("files"), true, "*", juce::File::findFiles))
    {
        bytes += entry.getFileSize();
        ++files;
    }

    LocalService::Options options;
    options.catalogueFolder = setting.catalogueFolder;
    setting.service = std::make_unique<LocalService> (options);
    setting.server = std::make_unique<Server> (setting.service->getBaseUrl(), 10000);

    const char* const pairsSetting = std::getenv ("VELMORA_BENCH_PAIRS");
    const int pairs = std::max (1, pairsSetting != nullptr ? std::atoi (pairsSetting) : 15);

    std::vector<double> programMs, curlMs, pairRatios, validationMs, startMs, checkMs;
    std::string error;

    for (auto _ : state)
    {
        std::thread driver ([&]
                            {
                                setting.service->reset();
                                const auto user = LocalService::defaultUser();
                                setting.server->login (juce::String::fromUTF8 (user.mail.c_str()), juce::String::fromUTF8 (user.password.c_str()),
                                                       [] (Server::LoginState) {});

                                // A first run, not counted: it tells the addresses, in the
                                // program's order, and warms both sides up.
                                error = runProgram (setting).error;

                                for (const auto& request : setting.service->getRequests())
                                    if (request.path.rfind ("files/", 0) == 0)
                                        setting.paths.push_back (request.path.substr (6));

                                if (error.empty() && static_cast<int> (setting.paths.size()) != files)
                                    error = "the program fetched " + std::to_string (setting.paths.size()) + " of " + std::to_string (files) + " files";

                                if (error.empty())
                                    error = runCurl (setting).error;

                                for (int pair = 0; pair < pairs && error.empty(); ++pair)
                                {
                                    ProgramRun program;
                                    CurlRun curl;

                                    if (pair % 2 == 0)
                                    {
                                        curl = runCurl (setting);
                                        program = runProgram (setting);
                                    }
                                    else
                                    {
                                        program = runProgram (setting);
                                        curl = runCurl (setting);
                                    }

                                    error = ! program.error.empty() ? program.error : curl.error;

                                    if (error.empty())
                                        error = compareOutputs (setting, program);

                                    programMs.push_back (program.downloadMs);
                                    validationMs.push_back (program.validationMs);
                                    startMs.push_back (program.startMs);
                                    checkMs.push_back (program.checkMs);
                                    curlMs.push_back (curl.ms);
                                    pairRatios.push_back (program.downloadMs / curl.ms);
                                }

                                juce::MessageManager::getInstance()->stopDispatchLoop();
                            });

        juce::MessageManager::getInstance()->runDispatchLoop();
        driver.join();
        state.SetIterationTime (median (programMs) / 1000.0);
    }

    setting.service.reset();
    setting.store.deleteRecursively();
    setting.curlFolder.deleteRecursively();
    setting.catalogueFolder.deleteRecursively();
    dataHome.deleteRecursively();

    if (! error.empty())
    {
        // Loud: a benchmark whose two sides did not fetch the same bytes
        // measures nothing.
        std::cerr << "BM_AssetDownloadBesideCurl FAILED: " << error << std::endl;
        state.SkipWithError (error.c_str());
        std::exit (EXIT_FAILURE);
    }

    const auto minMax = [] (const std::vector<double>& values) { return std::minmax_element (values.begin(), values.end()); };
    state.counters["files"] = files;
    state.counters["MB"] = static_cast<double> (bytes) / 1.0e6;
    state.counters["pairs"] = static_cast<double> (programMs.size());
    state.counters["program_ms"] = median (programMs);
    state.counters["program_min"] = *minMax (programMs).first;
    state.counters["program_max"] = *minMax (programMs).second;
    state.counters["curl_ms"] = median (curlMs);
    state.counters["curl_min"] = *minMax (curlMs).first;
    state.counters["curl_max"] = *minMax (curlMs).second;
    state.counters["ratio"] = median (programMs) / median (curlMs);
    state.counters["pair_ratio"] = median (pairRatios);
    state.counters["validation_ms"] = median (validationMs);
    state.counters["to_first_file_ms"] = median (startMs);
    state.counters["catalogue_check_ms"] = median (checkMs);
}

BENCHMARK (BM_AssetDownloadBesideCurl)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (1);
} // namespace
