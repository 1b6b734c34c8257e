/*
 * Calls mergeVideoAndAudio on generated files and inspects the exported file, the returned
 * MergeResult and the progress reports. Successful exports are probed beside their source, to show
 * that the picture is copied and the music encoded. Failing ones are checked for their message and
 * for the state of the folder: no file may be added, and an export that was already there has to
 * keep its content. Many tests therefore count the folder's files, and do so after the fixtures
 * are made, since a fixture written later would upset the count.
 */
#include "services/media/VideoExport.h"

#include "support/MediaFixtures.h"
#include "support/MediaProbe.h"
#include "support/FileSizeLimit.h"
#include "support/NamedPipe.h"
#include "support/VideoFixtures.h"

#include <gtest/gtest.h>

// FFmpeg's headers are plain C and do not declare C linkage themselves, so without this block the
// calls would not link.
extern "C"
{
#include <libavutil/display.h>
#include <libavutil/log.h>
}

#include <sys/stat.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <vector>

namespace
{
// Leaving out progress passes an empty std::function, which is a case of its own in the tests
// below.
MergeResult merge (const juce::File& video, const juce::File& audio, const juce::File& output,
                   std::function<void (double)> progress = {})
{
    return mergeVideoAndAudio (video.getFullPathName().toRawUTF8(),
                               audio.getFullPathName().toRawUTF8(),
                               output.getFullPathName().toRawUTF8(),
                               std::move (progress));
}

/** Checks the reports of a successful export: rising, below 1 until the
    single final 1.0. */
void expectProgressEndsAtOne (const std::vector<double>& reports)
{
    // This assertion leaves the helper before back() can read an empty vector, but it does not
    // stop the calling test.
    ASSERT_FALSE (reports.empty());
    EXPECT_EQ (reports.back(), 1.0);

    // Writing i + 1 < size() avoids subtracting from an unsigned size. For 0.1, 0.5, 1.0 it
    // compares 0.1 with 0.5 and 0.5 with 1.0, and leaves the final 1.0 out of the "below 1" check.
    for (size_t i = 0; i + 1 < reports.size(); ++i)
    {
        EXPECT_GE (reports[i], 0.0);
        EXPECT_LT (reports[i], 1.0);
        EXPECT_LT (reports[i], reports[i + 1]);
    }
}
} // namespace

TEST (VideoExport, CopiesThePictureAndEncodesTheMusicAsAac)
{
    // The music comes as the renderer writes it (24-bit stereo) or as any
    // other WAV file; it may be longer or shorter than the picture.
    struct Case
    {
        const char* videoName;
        testmedia::MediaSpec video;
        double musicRate;
        int musicChannels;
        double musicSeconds;
        int musicBits;
    };

    // The B-frame clips store their packets in decoding order, which differs from the order of
    // display, so a copy has to keep more than a simple running time. The .ts and .avi sources
    // show that the picture can move from another container into MP4.
    const Case cases[] = {
        { "h264_aac.mp4", { "libx264", "aac", 48000, 2, 1.0 }, 44100.0, 2, 2.0, 24 },
        { "mpeg4_pcm.avi", { "mpeg4", "pcm_s16le", 44100, 2, 1.0 }, 48000.0, 2, 0.5, 16 },
        { "h264_silent.mp4", { "libx264", {}, 44100, 2, 1.0 }, 44100.0, 1, 1.0, 16 },
        { "h264_bframes.mp4", { "libx264", {}, 44100, 2, 1.0, 64, 64, 25, true }, 44100.0, 2, 1.0, 24 },
        { "mpeg4_bframes.mp4", { "mpeg4", "aac", 44100, 1, 1.0, 64, 64, 25, true }, 44100.0, 2, 0.7, 16 },
        { "mpeg4_short.mp4", { "mpeg4", {}, 44100, 2, 0.6 }, 44100.0, 2, 0.6, 24 },
        { "mpeg4_aac.ts", { "mpeg4", "aac", 48000, 2, 1.0 }, 48000.0, 2, 1.0, 16 },
    };

    const auto folder = testmedia::makeScratchFolder();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.videoName);
        const auto video = folder.getChildFile (c.videoName);
        ASSERT_TRUE (testmedia::makeMedia (video, c.video));

        // The same truncated count makes the music and checks the export, so rounding cannot set
        // the two apart. For 0.5 s at 48000 Hz it is 24000.
        const auto musicSamples = static_cast<int64_t> (c.musicSeconds * c.musicRate);
        const auto music = folder.getChildFile ("music.wav");
        ASSERT_TRUE (testmedia::makeSineWav (music, c.musicRate, c.musicChannels, musicSamples, c.musicBits));

        // The name is the same for the whole table, so from the second case on the merge replaces
        // an earlier export.
        const auto output = folder.getChildFile ("export.mp4");
        std::vector<double> reports;
        const auto result = merge (video, music, output, [&reports] (double value) { reports.push_back (value); });

        ASSERT_TRUE (result.success) << result.message;
        EXPECT_EQ (result.message, "");
        expectProgressEndsAtOne (reports);
        // The look at the last report but one needs at least two entries, and the assertion inside
        // the helper would not have stopped this test.
        ASSERT_GT (reports.size(), 2u);
        EXPECT_LT (reports.front(), 0.2);
        // A first report under 0.2 and a last but one above 0.8 show that progress follows the
        // work and does not jump from the start to the end.
        EXPECT_GT (reports[reports.size() - 2], 0.8);

        const auto source = testmedia::probeMedia (video);
        const auto exported = testmedia::probeMedia (output);
        ASSERT_TRUE (exported.opened);
        ASSERT_EQ (exported.streams.size(), 2u);

        const auto& sourcePicture = source.streams[0];
        const auto& picture = exported.streams[0];
        EXPECT_EQ (picture.type, "video");
        EXPECT_EQ (picture.codecName, sourcePicture.codecName);
        EXPECT_EQ (picture.width, sourcePicture.width);
        EXPECT_TRUE (picture.packets == sourcePicture.packets) << "the picture is not copied packet for packet";
        // One decoded frame for each packet shows that the copied packets still form a complete
        // picture, including those at the very end.
        EXPECT_EQ (picture.decodedFrames, static_cast<int64_t> (picture.packets.size()));
        EXPECT_EQ (picture.decodeErrors, 0);

        const auto& sound = exported.streams[1];
        EXPECT_EQ (sound.type, "audio");
        EXPECT_EQ (sound.codecName, "aac");
        // The sound keeps the rate and the channel count of the music file: 48000 Hz stays 48000
        // Hz and mono stays mono.
        EXPECT_EQ (sound.sampleRate, static_cast<int> (c.musicRate));
        EXPECT_EQ (sound.channels, c.musicChannels);
        EXPECT_EQ (sound.decodeErrors, 0);

        // The encoder's last frame is padded to its full 1024 samples.
        EXPECT_GE (sound.decodedSamples, musicSamples);
        // For 24000 samples, 23 full frames are not enough and the 24th is padded, which makes
        // 24576. The limit is 25024, so one more whole frame would fail.
        EXPECT_LT (sound.decodedSamples, musicSamples + 1024);
    }
}

TEST (VideoExport, ThePicturesTurnGoesWithItIntoTheExport)
{
    // Portrait video from a phone: landscape frames with a turn in the
    // display matrix, which players apply only when the export keeps it.
    const auto folder = testmedia::makeScratchFolder();
    const auto music = folder.getChildFile ("music.wav");
    ASSERT_TRUE (testmedia::makeSineWav (music, 44100.0, 2, 22050));

    for (const auto tag : { 0, 90, 180, 270 })
    {
        SCOPED_TRACE ("rotate tag " + std::to_string (tag));
        const auto video = testmedia::makeTurnedVideo (folder, tag);
        const auto output = folder.getChildFile ("export.mp4");
        const auto result = merge (video, music, output);
        ASSERT_TRUE (result.success) << result.message;

        // The matrix is copied out of the temporary probe result, which is gone after this line.
        // If the probe found no stream, at() throws instead of reading past the end.
        const auto source = testmedia::probeMedia (video).streams.at (0).displayMatrix;
        const auto exported = testmedia::probeMedia (output).streams.at (0).displayMatrix;
        // The unturned clip has to come without a matrix, or the comparison below would say
        // nothing about the turned ones.
        EXPECT_EQ (source.empty(), tag == 0);
        EXPECT_EQ (exported, source);

        if (! exported.empty())
        {
            // Angles a full turn apart are equal here. If the matrix of tag 270 reads as -90, the
            // difference is -360 and its remainder is 0.
            EXPECT_NEAR (std::remainder (av_display_rotation_get (exported.data()) - tag, 360.0), 0.0, 0.01);
        }
    }
}

TEST (VideoExport, ProgressWithoutAKnownDurationIsOnlyTheEnd)
{
    const auto folder = testmedia::makeScratchFolder();
    // A raw H.264 stream has no container that states its length, so there is nothing to work out
    // a fraction from.
    const auto video = folder.getChildFile ("raw.h264");
    ASSERT_TRUE (testmedia::makeMedia (video, { "libx264", {} }));
    const auto music = folder.getChildFile ("music.wav");
    ASSERT_TRUE (testmedia::makeSineWav (music, 44100.0, 2, 44100));

    std::vector<double> reports;
    const auto result = merge (video, music, folder.getChildFile ("out.mp4"), [&reports] (double value) { reports.push_back (value); });

    ASSERT_TRUE (result.success) << result.message;
    EXPECT_EQ (reports, std::vector<double> { 1.0 });
}

TEST (VideoExport, AnEmptyProgressCallbackIsNeverCalled)
{
    const auto folder = testmedia::makeScratchFolder();
    const auto video = folder.getChildFile ("video.mp4");
    ASSERT_TRUE (testmedia::makeMedia (video, { "mpeg4", {} }));
    const auto music = folder.getChildFile ("music.wav");
    ASSERT_TRUE (testmedia::makeSineWav (music, 44100.0, 2, 44100));

    const auto output = folder.getChildFile ("out.mp4");
    // Calling an empty std::function throws std::bad_function_call, so the merge has to test it
    // before it reports.
    const auto result = merge (video, music, output);

    EXPECT_TRUE (result.success) << result.message;
    EXPECT_EQ (testmedia::probeMedia (output).streams.size(), 2u);
}

TEST (VideoExport, AThrowingProgressCallbackEndsTheExport)
{
    const auto folder = testmedia::makeScratchFolder();
    const auto video = folder.getChildFile ("video.mp4");
    ASSERT_TRUE (testmedia::makeMedia (video, { "libx264", "aac" }));
    const auto music = folder.getChildFile ("music.wav");
    ASSERT_TRUE (testmedia::makeSineWav (music, 44100.0, 2, 44100));

    // Thrown part-way through and at the very end; the sanitizer build
    // checks that nothing is left behind either way.
    for (const auto throwAt : { 0.3, 1.0 })
    {
        SCOPED_TRACE (throwAt);
        // With 0.3 this throws at the first report that reaches 0.3, while the copy is under way.
        // With 1.0 it lets the earlier reports pass and throws at the final one.
        const auto stop = [throwAt] (double value)
        {
            if (value >= throwAt)
                throw std::runtime_error ("cancelled");
        };

        // The callback's exception has to reach the caller as it is and may not be turned into a
        // failed MergeResult.
        EXPECT_THROW (merge (video, music, folder.getChildFile ("out.mp4"), stop), std::runtime_error);
    }
}

TEST (VideoExport, FailuresReportTheirMessage)
{
    const auto folder = testmedia::makeScratchFolder();
    const auto video = folder.getChildFile ("video.mp4");
    ASSERT_TRUE (testmedia::makeMedia (video, { "libx264", "aac" }));
    const auto music = folder.getChildFile ("music.wav");
    ASSERT_TRUE (testmedia::makeSineWav (music, 44100.0, 2, 22050));
    const auto text = folder.getChildFile ("notes.mp4");
    ASSERT_TRUE (text.replaceWithText ("these are not moving pictures\n"));
    const auto silentVideo = folder.getChildFile ("silent.mp4");
    ASSERT_TRUE (testmedia::makeMedia (silentVideo, { "mpeg4", {} }));
    const auto tooManyChannels = folder.getChildFile ("65_channels.wav");
    ASSERT_TRUE (testmedia::makeSineWav (tooManyChannels, 44100.0, 65, 4410));
    const auto motionJpeg = folder.getChildFile ("camera.avi");
    ASSERT_TRUE (testmedia::makeMedia (motionJpeg, { "mjpeg", "pcm_s16le" }));
    const auto lossless = folder.getChildFile ("archive.mkv");
    ASSERT_TRUE (testmedia::makeMedia (lossless, { "ffv1", {} }));
    const auto unknownSound = folder.getChildFile ("unknown_codec.wav");
    ASSERT_TRUE (testmedia::makeWavWithFormatTag (unknownSound, 0x7777));

    struct Case
    {
        const char* name;
        juce::File video, audio, output;
        std::string message;
    };

    // No fixture creates this file, so finding it after a case would mean that the failed merge
    // wrote it.
    const auto out = folder.getChildFile ("out.mp4");
    const auto nowhere = folder.getChildFile ("nowhere/out.mp4");
    const std::string copiedAsItIs = ". The export copies the picture as it is, without converting it.";
    // Motion JPEG is refused although MP4 could hold it, while the ffv1 and WAV cases below
    // concern formats that cannot carry the picture. The two reasons have different texts but
    // share the closing sentence.
    const std::string mjpegInMp4 = "This video's picture is Motion JPEG, which most players cannot play from an MP4 file" + copiedAsItIs;

    // Where two faults meet, the step that comes first reports: the inputs
    // before the output, the sound's decoder before the output's file.
    const Case cases[] = {
        { "missing video", folder.getChildFile ("missing.mp4"), music, out, "Could not open input video" },
        { "text named .mp4", text, music, out, "Could not open input video" },
        { "missing music", video, folder.getChildFile ("missing.wav"), out, "Could not open input audio" },
        { "music as the video", music, music, out, "No video stream in input video" },
        { "silent video as the music", video, silentVideo, out, "No audio stream in input audio" },
        { "unknown extension", video, music, folder.getChildFile ("out.unknownext"), "Could not create output context" },
        { "65-channel music", video, tooManyChannels, out, "Could not open audio encoder" },
        { "output folder missing", video, music, nowhere, "Could not open output file" },
        { "container without pictures", video, music, folder.getChildFile ("out.wav"),
          "This video's picture is H.264, which the WAV format cannot carry" + copiedAsItIs },
        { "Motion JPEG from an AVI file", motionJpeg, music, out, mjpegInMp4 },
        { "a codec MP4 cannot carry", lossless, music, out,
          "This video's picture is FFmpeg video codec #1, which the MP4 format cannot carry" + copiedAsItIs },
        { "music of an unknown codec", video, unknownSound, out, "Input audio decoder not found" },
        { "missing music, output folder missing", video, folder.getChildFile ("missing.wav"), nowhere, "Could not open input audio" },
        { "unknown music, output folder missing", video, unknownSound, nowhere, "Input audio decoder not found" },
        { "65-channel music, output folder missing", video, tooManyChannels, nowhere, "Could not open audio encoder" },
        { "Motion JPEG, output folder missing", motionJpeg, music, nowhere, mjpegInMp4 },
        { "text as the video, missing music", text, folder.getChildFile ("missing.wav"), out, "Could not open input video" },
    };

    // Taken once, after the last fixture, because none of the cases may add a file.
    const auto filesBefore = folder.findChildFiles (juce::File::findFiles, false).size();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        // Set on every path, the early refusals included.
        av_log_set_level (AV_LOG_INFO);

        std::vector<double> reports;
        const auto result = merge (c.video, c.audio, c.output, [&reports] (double value) { reports.push_back (value); });

        EXPECT_FALSE (result.success);
        EXPECT_EQ (result.message, c.message);
        // The log level is global to the process, and the loop has just set it to AV_LOG_INFO.
        // Reading AV_LOG_ERROR here therefore shows that this very call set it.
        EXPECT_EQ (av_log_get_level(), AV_LOG_ERROR);
        EXPECT_FALSE (c.output.existsAsFile());
        // Also catches a temporary file under another name, which the check of the output's own
        // path would miss.
        EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false).size(), filesBefore) << "a file was written";
        // These failures come before any picture is copied, so not even a first report may arrive.
        EXPECT_TRUE (reports.empty());
    }
}

TEST (VideoExport, ADamagedVideoIsReportedWithWhereItsPictureEnds)
{
    // Cut in the middle with its index at the front: every packet read ends
    // without an error, but at half the length the index states.
    const auto folder = testmedia::makeScratchFolder();
    const auto whole = folder.getChildFile ("whole.mp4");
    // 25 frames per second for 4 s make 100 frames. The faststart flag moves the index to the
    // front of the file, so that the half kept below can still be opened and still states the full
    // length.
    ASSERT_TRUE (testmedia::runFfmpeg ({ "-f", "lavfi", "-i", "testsrc=s=160x120:r=25:d=4", "-c:v", "libx264", "-preset", "ultrafast",
                                         "-g", "25", "-pix_fmt", "yuv420p", "-movflags", "+faststart", whole.getFullPathName() }));
    const auto cut = folder.getChildFile ("cut.mp4");
    {
        juce::MemoryBlock bytes;
        ASSERT_TRUE (whole.loadFileAsData (bytes));
        ASSERT_TRUE (cut.replaceWithData (bytes.getData(), bytes.getSize() / 2));
    }

    const auto music = folder.getChildFile ("music.wav");
    ASSERT_TRUE (testmedia::makeSineWav (music, 44100.0, 2, 4 * 44100));
    const auto output = folder.getChildFile ("export.mp4");
    // A file already at the destination shows whether the merge writes over it before it knows
    // that the video is complete.
    ASSERT_TRUE (output.replaceWithText ("the earlier export"));
    const auto filesBefore = folder.findChildFiles (juce::File::findFiles, false).size();

    const auto result = merge (cut, music, output);

    EXPECT_FALSE (result.success);
    EXPECT_EQ (output.loadFileAsString(), "the earlier export");
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false).size(), filesBefore) << "a temporary was left behind";

    // Where the picture ends: the last packet copied, as a reader sees it.
    const auto packets = testmedia::probeMedia (cut).streams.at (0).packets;
    ASSERT_FALSE (packets.empty());
    // The whole clip has 100 packets. Fewer than 90 confirms that the cut took away part of the
    // picture and not just bytes behind it.
    ASSERT_LT (packets.size(), 90u);
    // At a steady 25 frames per second the packet count gives the end: 50 packets would be 2.00 s,
    // and the message would read "2.00 s of 4.00 s".
    const auto end = juce::String (packets.size() / 25.0, 2);
    EXPECT_EQ (result.message, "The video file is damaged: its picture ends at " + end.toStdString() + " s of 4.00 s.");

    // The whole file still exports.
    EXPECT_TRUE (merge (whole, music, output).success);
}

TEST (VideoExport, AnExportThatFailsPartWayLeavesTheEarlierExportAsItWas)
{
    const auto folder = testmedia::makeScratchFolder();
    const auto video = folder.getChildFile ("video.mp4");
    ASSERT_TRUE (testmedia::makeMedia (video, { "libx264", "aac", 44100, 2, 2.0 }));
    const auto music = folder.getChildFile ("music.wav");
    ASSERT_TRUE (testmedia::makeSineWav (music, 44100.0, 2, 2 * 44100, 24));

    // The music as a crash of the renderer would leave it: its last bytes
    // missing, so the export fails only near its end.
    const auto cut = folder.getChildFile ("cut.wav");
    {
        juce::MemoryBlock bytes;
        ASSERT_TRUE (music.loadFileAsData (bytes));
        // A 24-bit stereo frame takes 6 bytes, so one missing byte leaves the last frame
        // incomplete while the header still states the full length.
        bytes.setSize (bytes.getSize() - 1);
        ASSERT_TRUE (cut.replaceWithData (bytes.getData(), bytes.getSize()));
    }

    const auto output = folder.getChildFile ("export.mp4");
    // The earlier export does not exist yet but is written before each merge, hence the extra one.
    const auto files = folder.findChildFiles (juce::File::findFiles, false).size() + 1;

    struct Case
    {
        const char* name;
        juce::File audio;
        rlim_t fileSizeLimit;   // 0: none
    };

    // Each fails after the new file was begun (progress was reported).
    const Case cases[] = {
        { "music cut short", cut, 0 },
        { "disk full mid-way", music, 20000 },
        { "disk full from the start", music, 100 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Written again for each case, so that a case which damaged it cannot affect the next. It
        // has to happen outside the size limit set below.
        ASSERT_TRUE (output.replaceWithText ("the earlier export"));
        std::vector<double> reports;
        MergeResult result;

        {
            // The limit has to end with this block, before the test writes files of its own again.
            // The pointer stays empty for a case without a limit.
            std::unique_ptr<ScopedFileSizeLimit> limit;

            if (c.fileSizeLimit > 0)
                limit = std::make_unique<ScopedFileSizeLimit> (c.fileSizeLimit);

            result = merge (video, c.audio, output, [&reports] (double value) { reports.push_back (value); });
        }

        EXPECT_FALSE (result.success);
        // The text is left open here, since what matters is that the failure is reported and the
        // earlier export kept.
        EXPECT_FALSE (result.message.empty());
        // At least one report shows that the merge had got past its opening checks, unlike the
        // refusals in the test before last.
        EXPECT_FALSE (reports.empty()) << result.message;
        EXPECT_EQ (output.loadFileAsString(), "the earlier export");
        EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false).size(), files) << "a temporary was left behind";
    }

    // A progress callback that ends the export takes the temporary with it.
    EXPECT_THROW (merge (video, music, output, [] (double value) { if (value > 0.5) throw std::runtime_error ("cancelled"); }),
                  std::runtime_error);
    EXPECT_EQ (output.loadFileAsString(), "the earlier export");
    // The exception leaves the merge by a different way than a failed result does, so the clean-up
    // has to work on that path too.
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false).size(), files);

    // A complete export replaces it, keeping its permissions.
    ASSERT_EQ (::chmod (output.getFullPathName().toRawUTF8(), 0640), 0);
    std::vector<double> reports;
    ASSERT_TRUE (merge (video, music, output, [&reports] (double value) { reports.push_back (value); }).success);
    expectProgressEndsAtOne (reports);
    EXPECT_EQ (testmedia::probeMedia (output).streams.size(), 2u);
    EXPECT_EQ (output.getFileExtension(), ".mp4");
    struct stat info {};
    ASSERT_EQ (::stat (output.getFullPathName().toRawUTF8(), &info), 0);
    // st_mode also holds the file type, so the mask keeps just the permission bits.
    EXPECT_EQ (info.st_mode & 0777, 0640u);
    // The count is unchanged after a success as well: the new export took the place of the old
    // one, and its temporary is gone.
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false).size(), files);
}

TEST (VideoExport, NamedPipesAreRefusedWithoutWaitingOnThem)
{
    const auto folder = testmedia::makeScratchFolder();
    const auto video = folder.getChildFile ("video.mp4");
    ASSERT_TRUE (testmedia::makeMedia (video, { "mpeg4", {} }));
    const auto music = folder.getChildFile ("music.wav");
    ASSERT_TRUE (testmedia::makeSineWav (music, 44100.0, 2, 4410));
    // Nothing writes to this pipe, so a merge that opened it for reading in the usual way would
    // block and hang the test.
    const NamedPipe pipe (folder.getChildFile ("x.mp4"));
    ASSERT_TRUE (pipe.isValid());
    const auto output = folder.getChildFile ("out.mp4");
    ASSERT_TRUE (output.replaceWithText ("the earlier export"));

    // The pipe is tried as the video and as the music, because both inputs need the check before
    // they are opened. A device and a folder stand for other paths that exist but are not regular
    // files.
    const struct
    {
        const char* name;
        juce::File video, audio;
        const char* message;
    } cases[] = {
        { "pipe as the video", pipe.getFile(), music, "Could not open input video" },
        { "pipe as the music", video, pipe.getFile(), "Could not open input audio" },
        { "device as the video", juce::File ("/dev/zero"), music, "Could not open input video" },
        { "folder as the music", video, folder, "Could not open input audio" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto result = merge (c.video, c.audio, output);
        EXPECT_FALSE (result.success);
        EXPECT_EQ (result.message, c.message);
        // A refused input may not touch the output, although its path is valid and could be
        // written.
        EXPECT_EQ (output.loadFileAsString(), "the earlier export");
    }

    // Checked after the loop, so it covers the pipe in both roles.
    EXPECT_FALSE (pipe.wasOpenedForReading());
}
