// The editor page's exports: the music as a WAV file and the video with the
// music as an MP4 file, each ending in a message box and a report to the
// service; the destination checked against the source by file identity.

#include "platform/files/UserFolders.h"

#include "support/BareXServer.h"
#include "support/LocalService.h"
#include "support/MediaFixtures.h"
#include "support/MediaProbe.h"
#include "support/MessageBoxes.h"
#include "support/PlayerPageHarness.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace
{
// Each test walks one path: importClip gives the page a generated video, an export call opens a
// chooser, the test answers it with a destination, and the outcome is read from a message box, the
// written file and the report that reaches the local service. The fixture holds the scratch
// folder, the service, the client pointed at it and the page harness, built in that order because
// each later one may need an earlier one. Open boxes are closed between rounds, since a box left
// over could be taken for the next export's answer.
struct PlayerPageExportDisplay : public ::testing::Test
{
    // A skip leaves the later members unset, and the test framework still runs TearDown after it,
    // so TearDown has to cope with a null harness.
    void SetUp() override
    {
        if (! prepareBareXServer())
            GTEST_SKIP() << "needs an X display";

        folder = testmedia::makeScratchFolder();
        service = std::make_unique<LocalService>();
        // The client takes its address from the running service, so the service must exist first.
        server = std::make_unique<Server> (service->getBaseUrl());

        PlayerPageHarness::Options options;
        // The options carry a plain pointer, so the client must live for as long as the harness
        // uses it.
        options.server = server.get();
        harness = std::make_unique<PlayerPageHarness> (options);
    }

    void TearDown() override
    {
        // Boxes go first, while the page that opened them still exists; the harness goes next,
        // while the client and service behind it are still alive.
        messageboxes::closeAll();
        harness.reset();
    }

    // The same length goes into the generated media and into the import, so the page's idea of the
    // duration matches the file. The clip gets AAC sound of its own, which lets a later stream
    // count show whether that sound was dropped. The checks are EXPECT because ASSERT cannot be
    // used in a function that returns a value; a failed import is recorded and the test goes on.
    juce::File importClip (const juce::String& name, double seconds)
    {
        testmedia::MediaSpec spec;
        spec.audioCodec = "aac";
        spec.seconds = seconds;
        const auto clip = folder.getChildFile (name);
        EXPECT_TRUE (testmedia::makeMedia (clip, spec));
        EXPECT_TRUE (harness->importVideo (clip, seconds));
        return clip;
    }

    /** The fields of the export reports received so far. */
    std::vector<juce::StringPairArray> exportReports (size_t count)
    {
        std::vector<juce::StringPairArray> reports;

        // Waits for the given number of requests. Callers that export repeatedly pass a running
        // count and take the last element, which is then the report of the current round.
        for (const auto& request : service->waitForRequests ("api/private/logExport", count))
        {
            juce::StringPairArray fields;

            // The form body is split at "&" and each pair at its first "=", so a value may itself
            // contain "=". For example "result=0&length=5" becomes result "0" and length "5". Only
            // the values are unescaped; the names are used as received.
            for (const auto& pair : juce::StringArray::fromTokens (juce::String (request.body), "&", {}))
                fields.set (pair.upToFirstOccurrenceOf ("=", false, false), juce::URL::removeEscapeChars (pair.fromFirstOccurrenceOf ("=", false, false)));

            reports.push_back (fields);
        }

        return reports;
    }

    // Looks at the top level of the app's private temporary folder, not the scratch folder. The
    // tests expect it to be empty after an export has ended, failed or been abandoned.
    static juce::Array<juce::File> temporaryWavs()
    {
        return platform::privateTemporaryFolder().findChildFiles (juce::File::findFiles, false, "temp_*.wav");
    }

    // Members are destroyed in reverse order, so the harness goes before the client it points to,
    // and the client before the service. Keep this order when adding members.
    juce::File folder;
    std::unique_ptr<LocalService> service;
    std::unique_ptr<Server> server;
    std::unique_ptr<PlayerPageHarness> harness;
};
} // namespace

TEST_F (PlayerPageExportDisplay, TheMusicIsExportedAsAWavFileAndReported)
{
    importClip ("beach.mp4", 5.0);
    const auto destination = folder.getChildFile ("music.wav");

    // An earlier, longer file of that name is replaced.
    juce::MemoryBlock longer (20 * 1024 * 1024, true);
    // Five seconds of 24-bit stereo at 44100 Hz are about 1.3 MB (5 x 44100 x 2 x 3 bytes), far
    // below these 20 MiB. An export that wrote over the start without shortening the file would
    // leave a long tail.
    ASSERT_TRUE (destination.replaceWithData (longer.getData(), longer.getSize()));

    harness->page->chooseAudioExportFile();
    ASSERT_TRUE (harness->audioExportChooser->isOpen());
    // The suggested name is the video's name without its extension, then " - " and the package
    // name, with the extension of the export.
    EXPECT_EQ (harness->audioExportChooser->starts.back().getFileName(), juce::String ("beach - ") + harness->catalogue.assets.selectedPackage->name + ".wav");
    harness->audioExportChooser->answer (destination);

    auto* box = messageboxes::waitFor ({});
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (messageboxes::message (*box), "Your audio file has been successfully exported.");

    // The reader takes over the released stream, and the true argument makes the format delete it
    // if the header cannot be read.
    std::unique_ptr<juce::AudioFormatReader> reader (juce::WavAudioFormat().createReaderFor (destination.createInputStream().release(), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->bitsPerSample, 24u);
    EXPECT_EQ (reader->numChannels, 2u);
    // Both sides count samples per channel, not bytes, so the two channels do not double the
    // figure.
    EXPECT_EQ (static_cast<uint64_t> (reader->lengthInSamples), harness->kernel.getMusicLength());

    // The report travels over HTTP separately from the box, so it is waited for rather than
    // assumed to be there already.
    const auto reports = exportReports (1);
    ASSERT_EQ (reports.size(), 1u);
    EXPECT_EQ (reports[0]["exportType"], "audio");
    EXPECT_EQ (reports[0]["result"], "0");
    EXPECT_EQ (reports[0]["length"], "5");
    EXPECT_EQ (reports[0]["packageId"], juce::String (harness->controller.getPackageId()));

    // A cancelled dialog writes and reports nothing.
    messageboxes::closeAll();
    harness->page->chooseAudioExportFile();
    harness->audioExportChooser->answer ({});
    // The condition never holds, so this simply lets 300 ms pass, giving a wrongly made box or
    // report time to show up before the checks below.
    harness->waitUntil ([]
                        { return false; },
                        300);
    EXPECT_TRUE (messageboxes::openBoxes().empty());
    // The one request is still that of the first export; the count is for the whole test.
    EXPECT_EQ (service->getRequests ("api/private/logExport").size(), 1u);
}

TEST_F (PlayerPageExportDisplay, TheVideoIsExportedWithTheMusicAsItsOnlySound)
{
    const auto clip = importClip ("beach.mp4", 5.0);
    const auto destination = folder.getChildFile ("beach - export.mp4");

    harness->page->chooseVideoExportFile();
    ASSERT_TRUE (harness->videoExportChooser->isOpen());
    EXPECT_EQ (harness->videoExportChooser->starts.back().getFileName(), juce::String ("beach - ") + harness->catalogue.assets.selectedPackage->name + ".mp4");
    harness->videoExportChooser->answer (destination);
    // The export counts as running as soon as the dialog is answered, before any result box.
    EXPECT_TRUE (harness->page->isExportingVideo());

    auto* box = messageboxes::waitFor ({}, 60000);
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (messageboxes::message (*box), "Your video file has been successfully exported.");
    // The running flag, the progress bar and the temporary music file must all be cleared by the
    // time the user sees the result.
    EXPECT_FALSE (harness->page->isExportingVideo());
    EXPECT_FALSE (harness->page->getVideoPlayer().getProgressBar().isVisible());
    EXPECT_TRUE (temporaryWavs().isEmpty());

    const auto input = testmedia::probeMedia (clip);
    const auto output = testmedia::probeMedia (destination);
    ASSERT_TRUE (output.opened);
    // The source has a picture and a sound stream. Keeping its sound beside the music would give
    // three streams, so two means the music took its place.
    ASSERT_EQ (output.streams.size(), 2u);
    EXPECT_EQ (output.streams[0].codecName, input.streams[0].codecName);
    // An equal packet count together with the same codec shows that the picture was copied, not
    // encoded again.
    EXPECT_EQ (output.streams[0].packets, input.streams[0].packets);
    EXPECT_EQ (output.streams[1].codecName, "aac");
    EXPECT_EQ (output.streams[1].channels, 2);
    EXPECT_EQ (output.streams[1].sampleRate, 44100);
    // AAC stores sound in whole frames of 1024 samples, about 23 ms at 44100 Hz, so the length
    // cannot be expected to match exactly; 0.1 s allows roughly four frames.
    EXPECT_NEAR (output.streams[1].decodedSeconds(), 5.0, 0.1);

    const auto reports = exportReports (1);
    ASSERT_EQ (reports.size(), 1u);
    EXPECT_EQ (reports[0]["exportType"], "video");
    EXPECT_EQ (reports[0]["result"], "0");
}

TEST_F (PlayerPageExportDisplay, TheSourceIsNeverTheDestinationAndAMovedSourceIsReported)
{
    const auto clip = importClip ("beach.mp4", 2.0);
    juce::MemoryBlock original;
    ASSERT_TRUE (clip.loadFileAsData (original));

    // The linked folder lies beside the scratch folder, so a path through it shares no text with
    // the clip's own path beyond the parent and the file name.
    const auto linked = folder.getParentDirectory().getChildFile ("linked-clips");
    ASSERT_EQ (::symlink (folder.getFullPathName().toRawUTF8(), linked.getFullPathName().toRawUTF8()), 0);

    // Names that end in the export's own extension, so that they are taken
    // as they are.
    const auto symbolicLink = folder.getChildFile ("beach link.wav");
    const auto hardLink = folder.getChildFile ("beach hard.wav");
    ASSERT_EQ (::symlink (clip.getFullPathName().toRawUTF8(), symbolicLink.getFullPathName().toRawUTF8()), 0);
    // A symbolic link can be resolved to the clip's path, but a hard link is an equal second name
    // for the same file. Comparing resolved paths would miss it; only the identity of the file
    // itself shows the match.
    ASSERT_EQ (::link (clip.getFullPathName().toRawUTF8(), hardLink.getFullPathName().toRawUTF8()), 0);

    struct Case
    {
        const char* kind;
        const char* name;
        juce::File destination;
    };

    // The cases go from the plain path to a link inside a linked folder, where two links have to
    // be followed to reach the clip.
    const Case cases[] = {
        { "video", "the source itself", clip },
        { "video", "the source through a linked folder", linked.getChildFile ("beach.mp4") },
        { "audio", "a link to the source", symbolicLink },
        { "audio", "a hard link to the source", hardLink },
        { "audio", "a link to the source through a linked folder", linked.getChildFile ("beach link.wav") },
    };

    size_t reports = 0;

    // Neither export writes over the project's video, whatever the dialog
    // was told: the WAV's overwrite question would not save it either.
    for (const auto& c : cases)
    {
        const auto video = juce::String (c.kind) == "video";
        SCOPED_TRACE (juce::String (c.kind) + ", " + c.name);

        if (video)
            harness->page->chooseVideoExportFile();
        else
            harness->page->chooseAudioExportFile();

        (video ? harness->videoExportChooser : harness->audioExportChooser)->answer (c.destination);

        auto* box = messageboxes::waitFor ("Export failure", 60000);
        ASSERT_NE (box, nullptr);
        EXPECT_EQ (messageboxes::message (*box), "You can't overwrite the source video file...");
        messageboxes::closeAll();

        juce::MemoryBlock now;
        ASSERT_TRUE (clip.loadFileAsData (now));
        // The message alone would not prove that the clip survived, so its bytes are compared with
        // the copy taken at the start, in each round.
        EXPECT_TRUE (now == original);

        // Counting up before the wait makes it hold out for this round's report; waiting for the
        // old count could return the previous one.
        const auto report = exportReports (++reports).back();
        EXPECT_EQ (report["exportType"], c.kind);
        EXPECT_EQ (report["result"], "1");
    }

    // Done last, because the cases above need the clip in place. The dialog still opens for a
    // missing source; the failure comes after it is answered.
    ASSERT_TRUE (clip.moveFileTo (folder.getChildFile ("moved.mp4")));
    harness->page->chooseVideoExportFile();
    harness->videoExportChooser->answer (folder.getChildFile ("out.mp4"));
    auto* box = messageboxes::waitFor ("Export failure", 60000);
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (messageboxes::message (*box), "Source video file doesn't exist anymore...");
    EXPECT_TRUE (temporaryWavs().isEmpty());
}

TEST_F (PlayerPageExportDisplay, ANameTypedWithoutTheExtensionGetsTheExportsOwn)
{
    importClip ("beach.mp4", 2.0);

    struct Case
    {
        const char* kind;
        const char* typed;
        const char* written;
    };

    // The extension is added unless the name already ends in it, ignoring case. "take.2" becomes
    // "take.2.mp4" because ".2" is not the export's extension, and "beach.mp4" typed for the audio
    // becomes "beach.mp4.wav", which keeps it off the source video. "LOUD.MP4" and "quiet.Wav"
    // stay as typed.
    const Case cases[] = {
        { "video", "film", "film.mp4" },
        { "audio", "film", "film.wav" },
        { "video", "take.2", "take.2.mp4" },
        { "audio", "beach.mp4", "beach.mp4.wav" },
        { "video", "LOUD.MP4", "LOUD.MP4" },
        { "audio", "quiet.Wav", "quiet.Wav" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.kind) + " typed as " + c.typed);
        const auto video = juce::String (c.kind) == "video";

        if (video)
            harness->page->chooseVideoExportFile();
        else
            harness->page->chooseAudioExportFile();

        (video ? harness->videoExportChooser : harness->audioExportChooser)->answer (folder.getChildFile (c.typed));

        auto* box = messageboxes::waitFor ({}, 60000);
        ASSERT_NE (box, nullptr);
        EXPECT_EQ (messageboxes::message (*box), video ? "Your video file has been successfully exported." : "Your audio file has been successfully exported.");
        messageboxes::closeAll();

        const auto written = folder.getChildFile (c.written);
        const auto output = testmedia::probeMedia (written);
        ASSERT_TRUE (output.opened);
        // A video export holds picture and music, a WAV only the music, so the count also shows
        // that the right kind of export ran.
        EXPECT_EQ (output.streams.size(), video ? 2u : 1u);
    }

    // Nothing was written under a name as typed.
    juce::StringArray names;

    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false))
        names.add (file.getFileName());

    // Sorting ignores case, which puts "LOUD.MP4" between "film.wav" and "quiet.Wav". The list is
    // the source and the six exports, so a stray "film" or a leftover partial file would show.
    names.sort (true);
    EXPECT_EQ (names.joinIntoString ("|"), "beach.mp4|beach.mp4.wav|film.mp4|film.wav|LOUD.MP4|quiet.Wav|take.2.mp4");

    // The video the audio export was named after is still the video.
    const auto source = testmedia::probeMedia (folder.getChildFile ("beach.mp4"));
    ASSERT_TRUE (source.opened);
    // Two streams mean picture and sound are both still there; a WAV written over the clip would
    // have one.
    EXPECT_EQ (source.streams.size(), 2u);

    // "film" again: the dialog asked about replacing "film", not the file
    // the export would write, so the page asks.
    struct Again
    {
        const char* kind;
        const char* button;
    };

    const Again again[] = {
        { "audio", "Cancel" },
        { "video", "Cancel" },
        { "audio", "Replace" },
        { "video", "Replace" },
    };

    for (const auto& a : again)
    {
        SCOPED_TRACE (juce::String (a.kind) + ", " + a.button);
        const auto video = juce::String (a.kind) == "video";
        const auto target = folder.getChildFile (video ? "film.mp4" : "film.wav");
        // The target is reset to plain text in each round. It cannot be opened as media, so a
        // target that opens after "Replace" must have been written anew, and unchanged text after
        // "Cancel" shows that nothing was.
        ASSERT_TRUE (target.replaceWithText ("the earlier file"));

        if (video)
            harness->page->chooseVideoExportFile();
        else
            harness->page->chooseAudioExportFile();

        (video ? harness->videoExportChooser : harness->audioExportChooser)->answer (folder.getChildFile ("film"));

        auto* box = messageboxes::waitFor (PlayerPage::replaceFileTitle);
        ASSERT_NE (box, nullptr);
        EXPECT_EQ (messageboxes::message (*box), "\"" + target.getFileName() + "\" already exists. Do you want to replace it?");
        EXPECT_EQ (messageboxes::buttonTexts (*box), juce::StringArray ({ "Replace", "Cancel" }));
        ASSERT_TRUE (messageboxes::press (*box, a.button));

        if (juce::String (a.button) == "Cancel")
        {
            // The answer has been handled once its box is gone.
            ASSERT_TRUE (harness->waitUntil ([]
                                             { return messageboxes::openBoxes().empty(); }));
            EXPECT_FALSE (harness->page->isExportingVideo());
            EXPECT_EQ (target.loadFileAsString(), "the earlier file");
            continue;
        }

        auto* done = messageboxes::waitFor ({}, 60000);
        ASSERT_NE (done, nullptr);
        // Both success texts begin with "Your ", while the failure texts begin with "Video file",
        // "Audio file" or "You can't".
        EXPECT_TRUE (messageboxes::message (*done).startsWith ("Your ")) << messageboxes::message (*done);
        messageboxes::closeAll();
        EXPECT_TRUE (testmedia::probeMedia (target).opened);
    }
}

TEST_F (PlayerPageExportDisplay, AFailedExportSaysWhatFailedThenTheCauseAndKeepsTheEarlierFile)
{
    // A picture the export refuses to copy into an MP4 file: the merge
    // fails with its own text, after the dialog and the checks passed.
    testmedia::MediaSpec motionJpeg;
    motionJpeg.videoCodec = "mjpeg";
    motionJpeg.audioCodec = "pcm_s16le";
    motionJpeg.seconds = 2.0;
    const auto clip = folder.getChildFile ("old camera.avi");
    ASSERT_TRUE (testmedia::makeMedia (clip, motionJpeg));
    ASSERT_TRUE (harness->importVideo (clip, 2.0));

    const auto earlier = folder.getChildFile ("kept.mp4");
    ASSERT_TRUE (earlier.replaceWithText ("the export of last week"));

    const juce::String cause = "This video's picture is Motion JPEG, which most players cannot play from an MP4 file. "
                               "The export copies the picture as it is, without converting it.";

    struct Case
    {
        const char* kind;
        juce::File chosen;
        juce::String message;
    };

    // "fresh" shows that the message names the file with its added extension. "kept.mp4" already
    // has the extension, so no replace question comes first, and the message adds that the earlier
    // file is untouched. The audio case fails on its missing folder and gives no further cause.
    const Case cases[] = {
        { "video", folder.getChildFile ("fresh"),
          "Video file export failed: \"fresh.mp4\" could not be written.\n\n" + cause },
        { "video", earlier,
          "Video file export failed: \"kept.mp4\" could not be written. The file that was already there is untouched.\n\n" + cause },
        // A folder that is not there: nothing can be written in it.
        { "audio", folder.getChildFile ("nowhere").getChildFile ("music"),
          "Audio file export failed: \"music.wav\" could not be written." },
    };

    size_t reports = 0;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.chosen.getFullPathName());
        const auto video = juce::String (c.kind) == "video";

        if (video)
            harness->page->chooseVideoExportFile();
        else
            harness->page->chooseAudioExportFile();

        (video ? harness->videoExportChooser : harness->audioExportChooser)->answer (c.chosen);

        auto* box = video ? messageboxes::waitFor ("Export failure", 60000) : messageboxes::waitFor ({});
        ASSERT_NE (box, nullptr);
        EXPECT_EQ (messageboxes::message (*box), c.message);
        messageboxes::closeAll();

        const auto report = exportReports (++reports).back();
        EXPECT_EQ (report["result"], "1");
    }

    // A failed merge must leave neither a damaged earlier file nor a partial new one.
    EXPECT_EQ (earlier.loadFileAsString(), "the export of last week");
    EXPECT_FALSE (folder.getChildFile ("fresh.mp4").exists());
    EXPECT_TRUE (temporaryWavs().isEmpty());
}

TEST_F (PlayerPageExportDisplay, WithoutAVideoTheExportsDoNothingAndASecondVideoExportWaits)
{
    harness->page->chooseAudioExportFile();
    harness->page->chooseVideoExportFile();
    EXPECT_FALSE (harness->audioExportChooser->isOpen());
    EXPECT_FALSE (harness->videoExportChooser->isOpen());

    // The clip is long so that the first export is still running when the second is asked for; a
    // very short one might already have finished.
    importClip ("long.mp4", 30.0);
    harness->page->chooseVideoExportFile();
    harness->videoExportChooser->answer (folder.getChildFile ("one.mp4"));
    ASSERT_TRUE (harness->page->isExportingVideo());

    // The second is refused before its dialog asks for a destination.
    const auto dialogs = harness->videoExportChooser->starts.size();
    harness->page->chooseVideoExportFile();
    EXPECT_FALSE (harness->videoExportChooser->isOpen());
    // The count of openings is checked too, since a dialog that opened and closed again would pass
    // the check on isOpen.
    EXPECT_EQ (harness->videoExportChooser->starts.size(), dialogs);

    auto* box = messageboxes::waitFor ("Export failure");
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (messageboxes::message (*box), PlayerPage::exportRunningText);

    // The refusal must not disturb the first export, so the test waits for it to end before
    // looking for its file.
    ASSERT_TRUE (harness->waitUntil ([&]
                                     { return ! harness->page->isExportingVideo(); },
                                     60000));
    EXPECT_TRUE (folder.getChildFile ("one.mp4").existsAsFile());
}

TEST_F (PlayerPageExportDisplay, DestroyingThePageDuringAMergeEndsCleanly)
{
    importClip ("long.mp4", 60.0);
    harness->page->chooseVideoExportFile();
    harness->videoExportChooser->answer (folder.getChildFile ("long - out.mp4"));
    // The progress bar is the sign that the export is under way; destroying the page earlier could
    // miss the case being tested.
    ASSERT_TRUE (harness->waitUntil ([&]
                                     { return harness->page->getVideoPlayer().getProgressBar().isVisible(); },
                                     60000));

    // Only the page is destroyed. The rest of the harness stays, so the kernel can be asked below
    // whether it still points to the page.
    harness->page.reset();
    // Waits the full 200 ms, so that anything posted by the page before it went has a chance to
    // run without it.
    harness->waitUntil ([]
                        { return false; },
                        200);

    EXPECT_TRUE (temporaryWavs().isEmpty());
    // The pattern matches names that start with a dot, so a hidden partial output left in the
    // destination folder would be found.
    EXPECT_TRUE (folder.findChildFiles (juce::File::findFiles, false, ".*").isEmpty());
    EXPECT_EQ (harness->kernel.delegate, nullptr);
}

TEST_F (PlayerPageExportDisplay, ALongVideoIsImportedEditedAndExported)
{
    // Five minutes; one under the sanitizers, which make the merge several
    // times slower without finding more in a longer video.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    constexpr double seconds = 60.0;
#else
    constexpr double seconds = 300.0;
#endif
    const auto clip = importClip ("holiday.mp4", seconds);
    auto& controller = harness->controller;
    ASSERT_EQ (controller.getNumSections(), 5);

    // Both edits come before the exports, so the music written is that of an edited project and
    // not the one made at import.
    harness->page->reshuffleSection (controller.getSection (2));
    harness->page->setSectionType (Silence, controller.getSection (3));
    EXPECT_EQ (controller.getHistory().back().getType(), HistoryActionType::ChangeSectionType);

    harness->page->chooseAudioExportFile();
    harness->audioExportChooser->answer (folder.getChildFile ("holiday.wav"));
    ASSERT_NE (messageboxes::waitFor ({}), nullptr);
    messageboxes::closeAll();

    harness->page->chooseVideoExportFile();
    harness->videoExportChooser->answer (folder.getChildFile ("holiday - out.mp4"));
    auto* box = messageboxes::waitFor ({}, 120000);
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (messageboxes::message (*box), "Your video file has been successfully exported.");

    const auto output = testmedia::probeMedia (folder.getChildFile ("holiday - out.mp4"));
    ASSERT_EQ (output.streams.size(), 2u);
    // The tolerance is wider than for the five-second clip, yet over five minutes it still catches
    // a drift or a cut of more than half a second.
    EXPECT_NEAR (output.streams[1].decodedSeconds(), seconds, 0.5);
    // One report for the audio export and one for the video export.
    EXPECT_EQ (exportReports (2).size(), 2u);
}
