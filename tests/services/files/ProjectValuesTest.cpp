// Hand-made project files holding values that the editor never writes. Each
// is refused as unreadable, or opens with the value brought into range; a
// file that opens is played, rendered and exported, and the work that takes
// is counted (events placed, samples added, bytes written), never timed: it
// stays within what the video's length allows, whatever the file holds.

#include "services/files/ProjectFile.h"

#include "model/audio/AudioKernel.h"
#include "model/catalogue/Package.h"
#include "model/catalogue/PackageCatalogue.h"
#include "model/catalogue/Sample.h"
#include "model/arrangement/ScorePartTypes.h"
#include "model/project/ProjectDataController.h"
#include "model/project/ProjectLimits.h"
#include "model/project/SectionTiming.h"
#include "services/files/AppSettings.h"
#include "support/ArrangerCatalogue.h"
#include "support/HeapPeak.h"
#include "support/TestCatalogueFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace
{
using nlohmann::json;

constexpr double videoSeconds = 4.0;
constexpr double rate = 44100.0;

/** The farthest time from 0 that a project may hold, as a text: bar
    4194303 is 16777212 beats. */
const std::string farthestTime = "4194303.0";

struct ProjectValuesTest : public ::testing::Test
{
    ProjectValuesTest()
    {
        folder.createDirectory();
        EXPECT_TRUE (video.replaceWithText ("a video"));
        assets.packages = &catalogue.packages();
        assets.selectedPackage = &package();
    }

    Package& package()   { return catalogue.packages().front(); }

    /** The first sample of the package of the given kind that has sound. */
    int sampleId (SampleType type)
    {
        for (const auto* sample : package().samples)
            if (sample->sampleType == type && sample->lengthInSamples > 0)
                return sample->id;

        ADD_FAILURE() << "no such sample";
        return -1;
    }

    /** A project as the editor writes it: the five sections of a new
        project spread over the video, arranged from the package. */
    json writtenProject()
    {
        ProjectDataController writer (&assets);
        auto& project = writer.getProject();
        project.packageId = package().id;
        project.videoUrl = juce::URL (video);

        const auto starts = defaultLayoutStarts (5, videoSeconds, package().tempo);

        for (size_t i = 0; i < starts.size(); ++i)
            project.sections.at (i)->scoreTime = starts[i];

        AudioKernel arranging;
        arranging.generateSong (&assets, videoSeconds, project, 0);
        EXPECT_FALSE (project.score.events.empty());
        return writer.toJson();
    }

    ProjectOpenResult open (const std::string& bytes)
    {
        const auto file = folder.getChildFile ("values.zelq");
        EXPECT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
        return openProject (juce::URL (file), controller, settings);
    }

    /** Plays, renders and exports the open project as the editor does: the
        music of the stored events, a live block, an edit that lays the
        parts out again, the WAV export. Every render stays within
        maximumLayers times the song's length in event samples. */
    void playRenderAndExport()
    {
        auto& project = controller.getProject();
        const auto storedEvents = project.score.events.size();

        kernel.generateSong (&assets, videoSeconds, project, static_cast<int> (HistoryActionType::LoadProject));
        const auto* song = kernel.getMusicSong();
        ASSERT_NE (song, nullptr);

        const auto length = song->getLength();
        ASSERT_EQ (length, static_cast<uint64_t> (std::ceil (videoSeconds * rate)));
        const auto mostFrames = static_cast<uint64_t> (Song::maximumLayers) * length;

        const auto stored = song->getLastRenderCounts();
        EXPECT_LE (stored.events, storedEvents);
        EXPECT_LE (stored.eventFrames, mostFrames);

        // A live block at the project's volumes.
        float left[512] = {}, right[512] = {};
        float* const out[] = { left, right };
        kernel.setMusicPlaying (true);
        kernel.renderBlock (out, 2, 512, 0, false);
        kernel.setMusicPlaying (false);

        for (int i = 0; i < 512; ++i)
            ASSERT_TRUE (std::isfinite (left[i]) && std::isfinite (right[i])) << i;

        // An edit: the parts are laid out again from their sections.
        kernel.updateParts (&assets, project.sections.getSections(), true, static_cast<int> (HistoryActionType::MoveSection));
        const auto laidOut = song->getLastRenderCounts();
        EXPECT_LE (laidOut.events, project.score.events.size());
        EXPECT_LE (project.score.events.size(), (static_cast<size_t> (largestLoopCount() + largestEventCount()) + 1) * project.sections.size());
        EXPECT_LE (laidOut.eventFrames, mostFrames);

        for (size_t t = 0; t < 2; ++t)
            for (uint64_t ch = 0; ch < 2; ++ch)
                for (uint64_t i = 0; i < length; i += 997)
                    ASSERT_TRUE (std::isfinite (song->getTrack (t).getChannel (ch)[i]));

        // The export writes the song's length in 24-bit stereo and a header.
        const auto wav = folder.getChildFile ("music.wav");
        ASSERT_TRUE (kernel.writeMusicWav (wav));
        EXPECT_GE (wav.getSize(), static_cast<juce::int64> (length * 6));
        EXPECT_LE (wav.getSize(), static_cast<juce::int64> (length * 6 + 1024));
    }

    juce::File folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("Projects");
    juce::File video = folder.getChildFile ("video.mp4");
    ArrangerCatalogue catalogue { generatedTestCatalogue() };
    PackageCatalogue assets;
    ProjectDataController controller { &assets };
    AppSettings settings { "Velmora" };
    AudioKernel kernel;
};

json& part (json& d, size_t i)                { return d["score"]["parts"][i]; }
json& event (json& d, size_t i)               { return d["score"]["events"][i]; }
json& sectionTime (json& d, size_t i)         { return d["sections"][i]["timeMarker"]["scoreTime"]; }

/** A stored snapshot of a project without sections. */
json snapshot (const std::string& name)
{
    const json project = { { "packageId", 0 }, { "videoUrl", "" } };
    return { { "color", "ff00ff00" }, { "event", "Reshuffle" }, { "projectData", project }, { "snapshotName", name }, { "timestamp", 1780000000123 } };
}
} // namespace

TEST_F (ProjectValuesTest, ValuesTheEditorNeverWritesAreRefusedOrBroughtIntoRange)
{
    const auto written = writtenProject();
    const auto loopId = sampleId (SampleType::loop);
    const auto eventId = sampleId (SampleType::event);

    struct Case
    {
        const char* name;
        std::function<void (json&)> change;
        bool opens;
        std::function<void (const ProjectData&)> check = {};
    };

    const Case cases[] = {
        // As written: opens unchanged.
        { "as written", [] (json&) {}, true },

        // Counts and lists beyond the section-type table, integers beyond
        // their range: refused.
        { "loop count 2^62", [] (json& d) { part (d, 0)["loopCount"] = int64_t { 1 } << 62; }, false },
        { "loop count -5", [] (json& d) { part (d, 0)["loopCount"] = -5; }, false },
        { "loop count 9", [] (json& d) { part (d, 0)["loopCount"] = largestLoopCount() + 1; }, false },
        { "event count 3", [] (json& d) { part (d, 0)["eventCount"] = largestEventCount() + 1; }, false },
        { "nine loops", [loopId] (json& d) { part (d, 0)["loopList"] = json (std::vector<int> (9, loopId)); }, false },
        { "three events", [eventId] (json& d) { part (d, 0)["eventList"] = json (std::vector<int> (3, eventId)); }, false },
        { "event sample 2^40", [] (json& d) { event (d, 0)["audioFileId"] = int64_t { 1 } << 40; }, false },
        { "theme 2^40", [] (json& d) { part (d, 0)["theme"] = int64_t { 1 } << 40; }, false },
        { "loop 2^32", [] (json& d) { part (d, 0)["loopList"][0] = int64_t { 1 } << 32; }, false },
        { "package 2^40", [] (json& d) { d["packageId"] = int64_t { 1 } << 40; }, false },
        { "timestamp 2^64 - 1", [] (json& d) { d["snapshots"] = json::array ({ snapshot ("a") });
                                                        d["snapshots"][0]["timestamp"] = 18446744073709551615ull; }, false },

        // Times farther from 0 than any project's: refused.
        { "section at -1e9 bars", [] (json& d) { sectionTime (d, 1) = "-1000000000.0"; }, false },
        { "event at -1e9 beats", [] (json& d) { event (d, 0)["start"] = "-250000000.0"; }, false },
        { "event of 1e9 seconds", [] (json& d) { event (d, 0)["length"] = "500000000.0"; }, false },
        { "fade-out of 1e9 beats", [] (json& d) { event (d, 0)["fadeOutTime"] = "0.999999999"; }, false },
        { "one beat past the farthest time", [] (json& d) { sectionTime (d, 1) = "4194304.1"; }, false },

        // More than a project holds: refused.
        { "one snapshot too many", [] (json& d) { d["snapshots"] = json (std::vector<json> (maximumSnapshots + 1, snapshot ("s"))); }, false },
        { "one section too many", [] (json& d)
          {
              while (d["sections"].size() <= maximumSections)
                  d["sections"].push_back (d["sections"][0]);
          },
          false },
        { "more events than the sections place", [] (json& d)
          {
              const auto perSection = static_cast<size_t> (largestLoopCount() + largestEventCount() + 1);

              while (d["score"]["events"].size() <= perSection * d["sections"].size())
                  d["score"]["events"].push_back (d["score"]["events"][0]);
          },
          false },

        // Texts that no text of the editor can be: refused.
        { "video URL with a NUL", [] (json& d) { d["videoUrl"] = d["videoUrl"].get<std::string>() + std::string (1, '\0') + "x"; }, false },
        { "snapshot name with a NUL", [] (json& d) { d["snapshots"] = json::array ({ snapshot (std::string ("a\0b", 3)) }); }, false },

        // Brought into range: gains into the volume control's, a type name
        // the table does not know to "Start".
        { "gain 1e300", [] (json& d) { d["scoreTrackSettings"]["gain"] = 1e300; d["sourceTrackSettings"]["gain"] = -1e300; }, true,
          [] (const ProjectData& p)
          {
              EXPECT_EQ (p.scoreTrackSettings.gain, 0.0f);
              EXPECT_EQ (p.sourceTrackSettings.gain, -60.0f);
          } },
        { "section type with U+202E and NUL", [] (json& d) { d["sections"][2]["timeMarker"]["type"] = std::string ("\xe2\x80\xae\0Climax", 10); }, true,
          [] (const ProjectData& p) { EXPECT_EQ (p.sections.at (2)->type, Start); } },
        { "snapshot name with U+202E", [] (json& d) { d["snapshots"] = json::array ({ snapshot ("\xe2\x80\xae" "ecalp") }); }, true },

        // Within range but far beyond the video: opens, and its work stays
        // within the video's length.
        { "section far beyond the video", [] (json& d) { sectionTime (d, 4) = farthestTime; }, true },
        { "event as long as a project can be", [] (json& d) { event (d, 0)["length"] = farthestTime; }, true },
        { "fade-out as long as a project can be", [] (json& d) { event (d, 0)["fadeOutTime"] = farthestTime; }, true },
        { "event far beyond the video", [] (json& d) { event (d, 0)["start"] = farthestTime; }, true },
        { "every event a loop over the whole video", [loopId] (json& d)
          {
              while (d["sections"].size() < 20)
                  d["sections"].push_back (d["sections"][0]);

              d["score"]["events"] = json::array();
              const json loop = { { "audioFileId", loopId }, { "fadeOutTime", "" }, { "length", farthestTime }, { "start", "" } };

              for (size_t i = 0; i < 20 * static_cast<size_t> (largestLoopCount() + largestEventCount() + 1); ++i)
                  d["score"]["events"].push_back (loop);
          },
          true,
          [] (const ProjectData& p) { EXPECT_GT (p.score.events.size(), static_cast<size_t> (Song::maximumLayers)); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto document = written;
        c.change (document);

        controller.reset();
        const auto before = controller.toJson().dump();
        const auto result = open (document.dump());

        if (! c.opens)
        {
            EXPECT_EQ (result.status, ProjectOpenStatus::unreadable);
            EXPECT_FALSE (result.error.isEmpty());
            EXPECT_EQ (controller.toJson().dump(), before);
            continue;
        }

        ASSERT_EQ (result.status, ProjectOpenStatus::opened) << result.error;

        if (c.check)
            c.check (controller.getProject());

        // What opened saves to a file that opens to the same.
        const auto saved = controller.toJson().dump();

        if (std::string (c.name) == "as written")
        {
            EXPECT_EQ (saved, document.dump());
        }

        ASSERT_EQ (open (saved).status, ProjectOpenStatus::opened);
        EXPECT_EQ (controller.toJson().dump(), saved);

        playRenderAndExport();
    }
}

TEST_F (ProjectValuesTest, TheRenderOfTheMostEventsStopsAtItsBudget)
{
    // Twenty sections, each with the most events the layout places, every
    // one a loop over the whole video: without a budget each would be added
    // over the whole song.
    auto document = writtenProject();
    const auto loopId = sampleId (SampleType::loop);
    const json loop = { { "audioFileId", loopId }, { "fadeOutTime", "" }, { "length", farthestTime }, { "start", "" } };
    const auto events = 20 * static_cast<size_t> (largestLoopCount() + largestEventCount() + 1);

    while (document["sections"].size() < 20)
        document["sections"].push_back (document["sections"][0]);

    document["score"]["events"] = json (std::vector<json> (events, loop));

    ASSERT_EQ (open (document.dump()).status, ProjectOpenStatus::opened);
    kernel.generateSong (&assets, videoSeconds, controller.getProject(), 0);

    const auto* song = kernel.getMusicSong();
    const auto length = song->getLength();
    const auto counts = song->getLastRenderCounts();

    // The events that fit whole, each sounding over the whole song.
    EXPECT_EQ (counts.events, static_cast<size_t> (Song::maximumLayers));
    EXPECT_EQ (counts.eventFrames, static_cast<uint64_t> (Song::maximumLayers) * length);
}

TEST_F (ProjectValuesTest, AFileLargerThanAProjectIsNeitherReadNorWritten)
{
    // Valid JSON, padded past the bound with blanks.
    const auto text = writtenProject().dump();
    auto padded = text + std::string (static_cast<size_t> (maximumProjectFileBytes) + 1 - text.size(), ' ');

    controller.reset();
    const auto before = controller.toJson().dump();
    const auto result = open (padded);
    EXPECT_EQ (result.status, ProjectOpenStatus::unreadable);
    EXPECT_FALSE (result.error.isEmpty());
    EXPECT_EQ (controller.toJson().dump(), before);

    // Nothing that long is written, so nothing the program saves is refused
    // when it is opened again. What was there stays.
    const auto target = folder.getChildFile ("long.zelq");
    ASSERT_TRUE (target.replaceWithText ("earlier"));
    EXPECT_FALSE (writeProjectText (target, padded));
    EXPECT_EQ (target.loadFileAsString(), "earlier");

    // Exactly at the bound it is written.
    padded.pop_back();
    EXPECT_TRUE (writeProjectText (target, padded));
    EXPECT_EQ (target.getSize(), maximumProjectFileBytes);
}

TEST_F (ProjectValuesTest, ReadingAFileCostsAFewTimesItsSize)
{
    const auto written = writtenProject();
    const auto withSnapshots = [&written] (size_t count, const json& stored)
    {
        // Written as text: a document of that many copies would cost what is
        // measured here many times over.
        auto document = written;
        document["snapshots"] = json::array ({ 0 });
        const auto text = document.dump();
        const auto at = text.find ("\"snapshots\":[0]");
        const auto one = stored.dump();
        auto result = text.substr (0, at) + "\"snapshots\":";
        result.reserve (text.size() + count * (one.size() + 1));

        for (size_t i = 0; i < count; ++i)
        {
            result += i == 0 ? '[' : ',';
            result += one;
        }

        return result + "]" + text.substr (at + 15);
    };

    auto writtenSnapshot = snapshot ("s");
    writtenSnapshot["projectData"] = written;
    writtenSnapshot["projectData"].erase ("snapshots");

    auto newProjectSnapshot = snapshot ("s");
    newProjectSnapshot["projectData"] = projectToJson (ProjectData());

    struct Case
    {
        const char* name;
        std::string text;
        bool opens;
        size_t mostBytes;
    };

    const auto overSize = withSnapshots (40000, newProjectSnapshot);
    const auto small = withSnapshots (10000, snapshot ("s"));
    const auto most = withSnapshots (maximumSnapshots, writtenSnapshot);

    const Case cases[] = {
        // Not read past the bound: what is read is kept while it grows.
        { "40,000 snapshots of a new project", overSize, false, 2 * static_cast<size_t> (maximumProjectFileBytes) + (64 << 10) },
        { "10,000 snapshots without sections", small, false, 16 * small.size() },
        { "the most snapshots of the project", most, true, 16 * most.size() },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = folder.getChildFile ("snapshots.zelq");
        ASSERT_TRUE (file.replaceWithData (c.text.data(), c.text.size()));
        controller.reset();

        const HeapPeak peak;
        const auto result = openProject (juce::URL (file), controller, settings);
        EXPECT_EQ (result.status, c.opens ? ProjectOpenStatus::opened : ProjectOpenStatus::unreadable);

        if (HeapPeak::isAvailable())
        {
            EXPECT_LE (peak.getPeakBytes(), c.mostBytes);
        }

    }
}
