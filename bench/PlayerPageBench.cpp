// The time from a section edit on the editor page to the new music waveform
// on screen, for videos of 1 and 5 minutes on the generated test
// catalogue's 120 bpm package: the page's sectionsChanged (sort, kernel
// re-arrangement and re-render of the whole music, the report handed to the
// waveform, the history entry), then one paint of the section lanes with
// their waveform. Runs without a display (the page is never on screen; the
// lanes paint into an image) and with a video backend that decodes nothing.

#include "app/pages/PlayerPage.h"
#include "model/audio/AudioKernel.h"
#include "model/project/ProjectDataController.h"
#include "services/assets/AssetManager.h"
#include "services/files/AppSettings.h"
#include "services/web/UserAccount.h"

#include "support/ArrangerCatalogue.h"
#include "support/FakeVideoBackend.h"

#include "BenchCatalogue.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
struct NoDelegate final : public PlayerPageDelegate
{
    void saveRequested() override {}
    juce::KeyPressMappingSet* getKeyMappings() override { return nullptr; }
};

void BM_SectionEditToWaveformOnScreen (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    auto& bench = benchCatalogue();
    const auto seconds = static_cast<double> (state.range (0)) * 60.0;

    AssetManager assets;
    assets.packages = &bench.catalogue->packages();
    assets.selectedPackage = bench.package;

    AudioKernel kernel;
    ProjectDataController controller (&assets);
    AppSettings settings ("VelmoraBench");
    UserAccount account;
    NoDelegate delegate;

    PlayerPage::Parts parts;
    auto backend = std::make_unique<FakeVideoBackend>();
    backend->nextDuration = seconds;
    parts.videoBackend = std::move (backend);

    PlayerPage page (&delegate, &assets, &kernel, &controller, nullptr, &settings, &account, std::move (parts));
    page.setBounds (0, 0, 1280, 800);
    controller.setVideoUrl (juce::URL (juce::File ("/nonexistent/bench.mp4")));
    page.loadProjectVideo (false, true);

    auto& lanes = page.getVideoPlayer().transport.timelineSlider.scoreView;
    juce::Image image (juce::Image::ARGB, lanes.getWidth(), lanes.getHeight(), true);
    auto* section = controller.getSection (2);
    int step = 0;

    for (auto _ : state)
    {
        // Alternately one bar later and back: every edit changes the music.
        section->scoreTime.bar += (step++ % 2 == 0) ? 1 : -1;
        page.sectionsChanged (true);

        juce::Graphics g (image);
        lanes.paintEntireComponent (g, false);
    }

    state.counters["historyEntries"] = static_cast<double> (controller.getHistory().size());
}
} // namespace

BENCHMARK (BM_SectionEditToWaveformOnScreen)->Arg (1)->Arg (5)->Unit (benchmark::kMillisecond)->Iterations (10);
