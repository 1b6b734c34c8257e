/*
 * Tests VideoDecoder on files that ffmpeg generates in a scratch folder: whole, damaged, cut
 * short, turned and unsuitable ones. A decoder is opened on a file, then stepped with nextFrame or
 * placed with seek, and the current frame's image, time and size are compared with known values.
 * Most of the videos carry a frame counter in the picture, so a test can tell exactly which frame
 * it was given. Size, format and conversion threads are also changed between frames, which must
 * not disturb the order of the frames.
 */
#include "platform/video/VideoDecoder.h"

#include "support/MediaFixtures.h"
#include "support/NamedPipe.h"
#include "support/VideoFixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>

namespace
{
using testmedia::CountingVideo;

// The output path goes last, where ffmpeg expects it, so the arguments passed in must end with the
// output's options. If ffmpeg fails, the result is an empty File, which the callers' existsAsFile
// or open checks then catch.
juce::File makeFile (const juce::File& folder, const juce::String& name, const juce::StringArray& ffmpegArguments)
{
    const auto file = folder.getChildFile (name);
    auto arguments = ffmpegArguments;
    arguments.add (file.getFullPathName());
    return testmedia::runFfmpeg (arguments) ? file : juce::File();
}

// Keeps the leading part of the bytes and drops the rest: 0.5 of a 10,000 byte file leaves its
// first 5,000. The copy lands beside the source, which stays whole.
juce::File makeTruncatedCopy (const juce::File& source, const juce::String& name, double fraction)
{
    juce::MemoryBlock data;
    source.loadFileAsData (data);
    const auto target = source.getSiblingFile (name);
    target.replaceWithData (data.getData(), static_cast<size_t> (static_cast<double> (data.getSize()) * fraction));
    return target;
}

// The margins leave room for the small colour shifts of lossy coding and of the conversion to RGB.
bool isRed (juce::Colour colour)
{
    return colour.getRed() > 200 && colour.getGreen() < 60 && colour.getBlue() < 60;
}

// 0.4 seconds at 25 fps make 10 frames.
const char* const colourSource = "color=c=red:s=160x120:r=25:d=0.4";
} // namespace

TEST (VideoDecoder, DecodesEveryFrameInOrderWithItsTime)
{
    const auto folder = testmedia::makeScratchFolder();

    for (const auto& video : testmedia::countingVideos())
    {
        SCOPED_TRACE (video.fileName);
        const auto file = testmedia::makeCountingVideo (folder, video);
        ASSERT_TRUE (file.existsAsFile());

        VideoDecoder decoder;
        const auto opened = decoder.open (file);
        ASSERT_TRUE (opened.wasOk()) << opened.getErrorMessage();

        // The last frame lasts as long as the file says; at most one frame
        // of the slower rate.
        const auto lastStart = testmedia::countingFrameTime (video, video.frameCount - 1);
        // With a last frame that starts at 1.96 in a steady 25 fps video, the duration must be
        // above 1.96 and at most 2.001.
        EXPECT_GT (decoder.getDuration(), lastStart);
        EXPECT_LE (decoder.getDuration(), lastStart + (video.slowsDown ? 0.1 : 0.04) + 0.001);
        EXPECT_EQ (decoder.getDisplaySize(), juce::Rectangle<int> (160, 120));
        EXPECT_EQ (decoder.getImageSize(), juce::Rectangle<int> (160, 120));

        int index = 0;
        while (decoder.nextFrame())
        {
            SCOPED_TRACE ("frame " + std::to_string (index));
            EXPECT_NEAR (decoder.getFrameTime(), testmedia::countingFrameTime (video, index), 0.002);
            EXPECT_EQ (testmedia::readVideoFrameCounter (decoder.getFrameImage()), index);
            ++index;
        }

        EXPECT_EQ (index, video.frameCount);
        // Once nextFrame has failed at the end, the last frame is no longer the current one,
        // though its end time can still be asked for.
        EXPECT_FALSE (decoder.hasFrame());
        EXPECT_NEAR (decoder.getEndOfLastFrame(), decoder.getDuration(), 0.002);
    }
}

TEST (VideoDecoder, SeekLandsOnTheFrameOnScreenAtTheTarget)
{
    // Back and forth across key frames (every 12 frames), short steps ahead
    // (decoded on) and long ones (sought), exact frame starts, mid-frame
    // times and both ends.
    const double targets[] = { 1.31, 0.0, 0.5, 1.96, 2.5, 0.04, 0.97, 1.03, 5.0, 0.79, 0.48, 1.55, -1.0, 0.44 };
    const auto folder = testmedia::makeScratchFolder();

    for (const auto& video : testmedia::countingVideos())
    {
        SCOPED_TRACE (video.fileName);
        const auto file = testmedia::makeCountingVideo (folder, video);
        VideoDecoder decoder;
        ASSERT_TRUE (decoder.open (file).wasOk());

        for (const auto target : targets)
        {
            SCOPED_TRACE ("target " + std::to_string (target));
            const auto expected = testmedia::countingFrameAt (video, target);

            // Targets outside the video succeed too: -1.0 and 5.0 are expected to land on the
            // frames that countingFrameAt gives for them.
            ASSERT_TRUE (decoder.seek (target));
            EXPECT_EQ (testmedia::readVideoFrameCounter (decoder.getFrameImage()), expected);
            EXPECT_NEAR (decoder.getFrameTime(), testmedia::countingFrameTime (video, expected), 0.002);

            // Decoding goes on from the frame after the one sought.
            if (expected + 1 < video.frameCount)
            {
                // This catches a seek that shows the right frame but leaves the decoder elsewhere,
                // so that the next call would repeat or skip a frame. The last frame has no
                // successor and is left out.
                ASSERT_TRUE (decoder.nextFrame());
                EXPECT_EQ (testmedia::readVideoFrameCounter (decoder.getFrameImage()), expected + 1);
            }
        }
    }
}

TEST (VideoDecoder, OpenSaysWhyAFileCannotBeShown)
{
    const auto folder = testmedia::makeScratchFolder();
    // A named pipe can make its reader wait until somebody writes, so the decoder has to turn it
    // down without opening it. The pipe notes whether it was opened, which is checked after the
    // loop.
    const NamedPipe pipe (folder.getChildFile ("pipe.mp4"));
    ASSERT_TRUE (pipe.isValid());

    struct Case
    {
        const char* name;
        std::function<juce::File()> make;
        const char* expected;
        // Cases that leave this out use the default limits. The last case allows 100 * 100 =
        // 10,000 pixels, and its 160 x 120 picture has 19,200.
        VideoDecoder::Limits limits {};
    };

    const Case cases[] = {
        { "missing file", [&] { return folder.getChildFile ("missing.mp4"); }, "File not found" },
        { "folder", [&] { return folder; }, "This is a folder, not a file" },
        { "named pipe named .mp4", [&] { return pipe.getFile(); }, "Invalid file format" },
        { "device", [] { return juce::File ("/dev/zero"); }, "Invalid file format" },
        { "text file named .mp4", [&]
          {
              const auto file = folder.getChildFile ("notes.mp4");
              file.replaceWithText ("These are notes, not a video.\n");
              return file;
          },
          "Invalid file format" },
        { "empty file", [&]
          {
              const auto file = folder.getChildFile ("empty.avi");
              file.create();
              return file;
          },
          "Invalid file format" },
        { "MP4 cut before its index", [&]
          {
              // ffmpeg writes an MP4's index after the media data unless told otherwise, so the
              // first half of the file has none and the reader cannot make sense of it.
              const auto whole = testmedia::makeCountingVideo (folder, testmedia::countingVideos()[0]);
              return makeTruncatedCopy (whole, "cut.mp4", 0.5);
          },
          "Invalid file format" },
        { "sound only", [&]
          { return makeFile (folder, "sound.mp4", { "-f", "lavfi", "-i", "sine=duration=0.5", "-c:a", "aac" }); },
          "Unsupported stream" },
        { "sound with cover art", [&]
          {
              // Cover art is stored as a video stream marked attached_pic. The file therefore does
              // have a video stream, and the decoder must still not take it for a video.
              return makeFile (folder, "song.mp3", { "-f", "lavfi", "-i", "sine=duration=0.5", "-f", "lavfi", "-i", "color=s=64x64:d=0.04", "-map", "0", "-map", "1", "-c:a", "libmp3lame", "-c:v", "mjpeg", "-frames:v", "1", "-disposition:v", "attached_pic" });
          },
          "Unsupported stream" },
        { "picture over the size limit", [&]
          { return makeFile (folder, "big.mp4", { "-f", "lavfi", "-i", colourSource, "-c:v", "libx264", "-preset", "ultrafast" }); },
          "Unsupported stream",
          { 1920, 1080, 100 * 100 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = c.make();

        VideoDecoder decoder (c.limits);
        const auto result = decoder.open (file);

        EXPECT_EQ (result.getErrorMessage(), c.expected);
        // A failed open leaves the decoder closed but still usable: stepping and seeking report
        // false and the image is invalid.
        EXPECT_FALSE (decoder.isOpen());
        EXPECT_FALSE (decoder.nextFrame());
        EXPECT_FALSE (decoder.seek (0.5));
        EXPECT_FALSE (decoder.getFrameImage().isValid());
    }

    EXPECT_FALSE (pipe.wasOpenedForReading());
}

TEST (VideoDecoder, OpensDamagedAndUnusualFilesWithoutFailing)
{
    const auto folder = testmedia::makeScratchFolder();
    const auto& counting = testmedia::countingVideos()[0];

    struct Case
    {
        const char* name;
        std::function<juce::File()> make;
        double duration;
        juce::Rectangle<int> displaySize, imageSize;
        // Bounds rather than exact counts, since how many frames survive damage depends on the
        // codec. Where both are equal, the count is exact.
        int minimumFrames, maximumFrames;
    };

    // The 4000 x 3000 picture keeps its display size, but its images are fitted into 1920 x 1080:
    // the height sets the scale, 1080 / 3000 = 0.36, and 4000 * 0.36 = 1440. Pixels twice as wide
    // as high make 160 stored columns 320 shown ones.
    const Case cases[] = {
        { "index first, second half missing", [&]
          {
              const auto counted = testmedia::makeCountingVideo (folder, counting);
              // Copying with faststart moves the index to the front, so it survives the cut. The
              // file then opens and states its full 2 seconds, although the later frames are gone.
              const auto whole = makeFile (folder, "faststart.mp4", { "-i", counted.getFullPathName(), "-c", "copy", "-movflags", "+faststart" });
              return makeTruncatedCopy (whole, "faststart-cut.mp4", 0.5);
          },
          2.0, { 160, 120 }, { 160, 120 }, 1, 49 },
        { "damaged bytes in the middle", [&]
          {
              const auto file = testmedia::makeCountingVideo (folder, counting);
              juce::MemoryBlock data;
              file.loadFileAsData (data);
              // The fixed seed makes the damage the same on each run.
              juce::Random random (7);
              // Overwrites every seventh byte of the middle third, so the start and end of the
              // file stay intact and it can still be opened.
              for (auto i = data.getSize() / 3; i < data.getSize() * 2 / 3; i += 7)
                  data[i] = static_cast<char> (random.nextInt (256));
              file.replaceWithData (data.getData(), data.getSize());
              return file;
          },
          2.0, { 160, 120 }, { 160, 120 }, 1, 50 },
        { "video stream without frames", [&]
          { return makeFile (folder, "no-frames.avi", { "-f", "lavfi", "-i", colourSource, "-frames:v", "0", "-c:v", "mpeg4" }); },
          0.0, { 160, 120 }, { 160, 120 }, 0, 0 },
        { "4000 x 3000 picture", [&]
          { return makeFile (folder, "large.mp4", { "-f", "lavfi", "-i", "color=c=red:s=4000x3000:r=25:d=0.04", "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p" }); },
          0.04, { 4000, 3000 }, { 1440, 1080 }, 1, 1 },
        { "non-square pixels", [&]
          { return makeFile (folder, "wide-pixels.mp4", { "-f", "lavfi", "-i", colourSource, "-vf", "setsar=2", "-c:v", "libx264", "-preset", "ultrafast" }); },
          0.4, { 320, 120 }, { 320, 120 }, 10, 10 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = c.make();
        ASSERT_TRUE (file.existsAsFile());

        VideoDecoder decoder;
        const auto opened = decoder.open (file);
        ASSERT_TRUE (opened.wasOk()) << opened.getErrorMessage();
        EXPECT_NEAR (decoder.getDuration(), c.duration, 0.05);
        EXPECT_EQ (decoder.getDisplaySize(), c.displaySize);
        EXPECT_EQ (decoder.getImageSize(), c.imageSize);

        int frames = 0;
        while (decoder.nextFrame())
        {
            const auto image = decoder.getFrameImage();
            // Damaged frames must come at the full size too, never as a smaller or empty image.
            ASSERT_EQ (image.getBounds(), c.imageSize);
            ++frames;
        }

        EXPECT_GE (frames, c.minimumFrames);
        EXPECT_LE (frames, c.maximumFrames);

        // Seeking anywhere, past the end included, finds a frame exactly
        // when there is one.
        EXPECT_EQ (decoder.seek (0.2), frames > 0);
        // The loop above has run to the end of the file, so these seeks also show that a decoder
        // that has finished can be used again. Without frames, as in the AVI made with none, both
        // must fail.
        EXPECT_EQ (decoder.seek (10.0), frames > 0);
        EXPECT_EQ (decoder.hasFrame(), frames > 0);
    }
}

TEST (VideoDecoder, ImagesAreOpaqueWithTheVideosColoursAndNeverChangeWhileHeld)
{
    const auto folder = testmedia::makeScratchFolder();
    const auto& video = testmedia::countingVideos()[0];
    VideoDecoder decoder;
    ASSERT_TRUE (decoder.open (testmedia::makeCountingVideo (folder, video)).wasOk());

    // Frame 3 starts at 3 / 25 = 0.12 seconds, so the loop further down goes on with frame 4.
    ASSERT_TRUE (decoder.seek (3 / 25.0));
    const auto held = decoder.getFrameImage();
    ASSERT_EQ (held.getFormat(), juce::Image::ARGB);

    for (const auto& point : { juce::Point<int> (0, 0), { 30, 10 }, { 159, 59 }, { 5, 70 }, { 80, 100 }, { 159, 119 } })
    {
        SCOPED_TRACE (point.toString());
        const auto colour = held.getPixelAt (point.x, point.y);
        EXPECT_EQ (colour.getAlpha(), 255);
        // The lower half of the picture, from row 60 on, is plain red; the points include the rows
        // on both sides of that border, 59 and 70, and the outermost corners.
        EXPECT_EQ (isRed (colour), point.y >= 60);
    }

    // A held image is never written again; a released one is reused.
    const auto* heldPixels = juce::Image::BitmapData (held, juce::Image::BitmapData::readOnly).data;
    // The same frame asked for again while the first image is held must come in other memory, or a
    // later frame would overwrite the held one.
    auto released = decoder.getFrameImage();
    EXPECT_NE (juce::Image::BitmapData (released, juce::Image::BitmapData::readOnly).data, heldPixels);
    const auto* releasedPixels = juce::Image::BitmapData (released, juce::Image::BitmapData::readOnly).data;
    // Images share their pixels by reference count, so assigning an empty image drops the last
    // outside reference and lets the decoder use that memory again.
    released = {};

    for (int frame = 4; frame < 10; ++frame)
    {
        ASSERT_TRUE (decoder.nextFrame());
        // The image goes out of scope at the end of each turn, which frees its memory for the next
        // frame. Keeping it longer would make the next address differ.
        const auto image = decoder.getFrameImage();
        EXPECT_EQ (juce::Image::BitmapData (image, juce::Image::BitmapData::readOnly).data, releasedPixels);
        EXPECT_EQ (testmedia::readVideoFrameCounter (image), frame);
    }

    // Six more frames have been converted since, and the held image still shows frame 3.
    EXPECT_EQ (testmedia::readVideoFrameCounter (held), 3);
}

TEST (VideoDecoder, MakesImagesAtTheSizeAndFormatAskedFor)
{
    const auto folder = testmedia::makeScratchFolder();
    const auto& video = testmedia::countingVideos()[0];
    const auto file = testmedia::makeCountingVideo (folder, video);

    struct Case
    {
        const char* name;
        juce::Rectangle<int> asked, made;
        juce::Image::PixelFormat format;
    };

    // Each size is asked for while frames are converted, as a player does
    // when its window is resized.
    const Case cases[] = {
        { "smaller, RGB", { 80, 60 }, { 80, 60 }, juce::Image::RGB },
        { "larger than the source", { 640, 480 }, { 640, 480 }, juce::Image::RGB },
        { "another shape", { 100, 30 }, { 100, 30 }, juce::Image::ARGB },
        { "beyond the limits, shape kept", { 4000, 2000 }, { 1920, 960 }, juce::Image::RGB },
        { "position ignored", { 7, 9, 120, 90 }, { 120, 90 }, juce::Image::RGB },
        { "empty: the default", {}, { 160, 120 }, juce::Image::ARGB },
    };

    // One decoder serves all the cases, so each change of size or format happens in the middle of
    // decoding.
    VideoDecoder decoder;
    decoder.setImageSize ({ 40, 30 }); // before opening: taken at open
    decoder.setImageFormat (juce::Image::RGB);
    ASSERT_TRUE (decoder.open (file).wasOk());
    EXPECT_EQ (decoder.getImageSize(), juce::Rectangle<int> (40, 30));
    EXPECT_EQ (decoder.getDisplaySize(), juce::Rectangle<int> (160, 120));

    // Counts on across the cases, three frames in each, so a change of size that lost or repeated
    // a frame would show up as a wrong counter.
    int frame = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        decoder.setImageFormat (c.format);
        decoder.setImageSize (c.asked);
        // The new size is reported at once, before a frame is converted at it. For 4000 x 2000 the
        // width sets the scale, 1920 / 4000 = 0.48, which gives 1920 x 960.
        EXPECT_EQ (decoder.getImageSize(), c.made);

        // Images released at this size are reused: no allocation per frame.
        const uint8_t* firstPixels = nullptr;
        for (int i = 0; i < 3; ++i)
        {
            ASSERT_TRUE (decoder.nextFrame());
            const auto image = decoder.getFrameImage();
            ASSERT_EQ (image.getBounds(), c.made);
            EXPECT_EQ (image.getFormat(), c.format);
            EXPECT_EQ (testmedia::readVideoFrameCounter (image), frame++);
            // Seven eighths down lies inside the red half at each size tested; at 160 x 120 the
            // point is (80, 105).
            EXPECT_TRUE (isRed (image.getPixelAt (c.made.getWidth() / 2, c.made.getHeight() * 7 / 8)));

            const auto* pixels = juce::Image::BitmapData (image, juce::Image::BitmapData::readOnly).data;
            if (i == 0)
                firstPixels = pixels;
            else
                EXPECT_EQ (pixels, firstPixels);
        }
    }
}

TEST (VideoDecoder, TurnsPicturesUprightAsTheirDisplayMatrixSays)
{
    // The colours at the shown picture's corners: top-left, top-right,
    // bottom-left, bottom-right. ffmpeg takes a "rotate" tag of 90 as a
    // quarter turn counterclockwise on screen; a phone held upright writes
    // the clockwise one, as the tag 270 here.
    struct Case
    {
        int rotateTag;
        juce::Rectangle<int> shownSize;
        const char* corners;
    };

    // Each row can be worked out from the first. A quarter turn counterclockwise brings the
    // top-right green to the top left, the bottom-right blue to the top right, the top-left red to
    // the bottom left and the white to the bottom right: "gbrw".
    const Case cases[] = {
        { 0, { 160, 90 }, "rgwb" },
        { 90, { 90, 160 }, "gbrw" },
        { 180, { 160, 90 }, "bwgr" },
        { 270, { 90, 160 }, "wrbg" },
    };

    const auto folder = testmedia::makeScratchFolder();

    const auto cornersOf = [] (const juce::Image& image)
    {
        const auto w = image.getWidth(), h = image.getHeight();
        // The points lie a sixteenth of the side in from the edges, and at least one pixel. In a
        // 160 x 90 picture that is 10 and 5, so the corners are read at (10, 5), (149, 5), (10,
        // 84) and (149, 84).
        const auto inX = std::max (1, w / 16), inY = std::max (1, h / 16);
        std::string corners;
        for (const auto& point : { juce::Point<int> (inX, inY), { w - 1 - inX, inY }, { inX, h - 1 - inY }, { w - 1 - inX, h - 1 - inY } })
            corners += testmedia::turnedVideoColour (image.getPixelAt (point.x, point.y));
        return corners;
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("rotate tag " + std::to_string (c.rotateTag));
        const auto file = testmedia::makeTurnedVideo (folder, c.rotateTag);
        ASSERT_TRUE (file.existsAsFile());

        // ffmpeg's own decoding turns the picture too: both agree.
        const auto reference = folder.getChildFile ("reference.rgb");
        ASSERT_TRUE (testmedia::runFfmpeg ({ "-i", file.getFullPathName(), "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "rgb24", reference.getFullPathName() }));
        juce::MemoryBlock bytes;
        ASSERT_TRUE (reference.loadFileAsData (bytes));
        // The raw output is bare pixels of three bytes without row padding, so 160 x 90 takes
        // 43,200 bytes. The check also guards the reads in the loop below, which index by the
        // expected size.
        ASSERT_EQ (bytes.getSize(), static_cast<size_t> (c.shownSize.getWidth() * c.shownSize.getHeight() * 3));
        juce::Image referenceImage (juce::Image::RGB, c.shownSize.getWidth(), c.shownSize.getHeight(), false);
        for (int y = 0; y < c.shownSize.getHeight(); ++y)
            for (int x = 0; x < c.shownSize.getWidth(); ++x)
            {
                const auto* rgb = static_cast<const uint8_t*> (bytes.getData()) + 3 * (y * c.shownSize.getWidth() + x);
                referenceImage.setPixelAt (x, y, juce::Colour (rgb[0], rgb[1], rgb[2]));
            }

        EXPECT_EQ (cornersOf (referenceImage), c.corners);

        // The empty size asks for the default. The other one is half the shown size, such as 45 x
        // 80 for a quarter turn, which shows that sizes are meant as seen on screen and not as
        // stored.
        for (const auto asked : { juce::Rectangle<int>(), c.shownSize / 2 })
        {
            SCOPED_TRACE ("asked for " + asked.toString());
            VideoDecoder decoder;
            decoder.setImageSize (asked);
            ASSERT_TRUE (decoder.open (file).wasOk());
            EXPECT_EQ (decoder.getDisplaySize(), c.shownSize);

            // Every frame, the first decoded and the ones after a seek.
            for (const auto step : { 0, 1, 2 })
            {
                // Steps 0 and 1 take the first two frames in order and step 2 seeks.
                ASSERT_TRUE (step == 2 ? decoder.seek (0.2) : decoder.nextFrame());
                const auto image = decoder.getFrameImage();
                EXPECT_EQ (image.getBounds(), asked.isEmpty() ? c.shownSize : asked);
                EXPECT_EQ (cornersOf (image), c.corners);
            }
        }
    }
}

TEST (VideoDecoder, KnowsAFileCutShortOfTheLengthItStates)
{
    const auto folder = testmedia::makeScratchFolder();
    const auto& counting = testmedia::countingVideos()[0];
    const auto counted = testmedia::makeCountingVideo (folder, counting);
    // Copies the streams without encoding them again and only puts the index first, so half the
    // file can be opened and still states the whole length.
    const auto indexFirst = makeFile (folder, "index-first.mp4", { "-i", counted.getFullPathName(), "-c", "copy", "-movflags", "+faststart" });
    const auto avi = testmedia::makeCountingVideo (folder, testmedia::countingVideos()[2]);
    const auto transportStream = testmedia::makeCountingVideo (folder, testmedia::countingVideos()[4]);

    struct Case
    {
        const char* name;
        juce::File file;
        bool cutShort;
    };

    // Sound that runs on for 3 seconds after 1 second of picture makes the file longer than its
    // video, and that must not count as cut short.
    const Case cases[] = {
        { "whole MP4", counted, false },
        { "whole AVI", avi, false },
        { "MP4 whose index comes first, cut in the middle", makeTruncatedCopy (indexFirst, "index-first-cut.mp4", 0.5), true },
        { "picture shorter than its sound", makeFile (folder, "short-picture.mp4", { "-f", "lavfi", "-i", "color=s=64x48:r=25:d=1", "-f", "lavfi", "-i", "sine=d=3",
                                                                                   "-c:v", "libx264", "-preset", "ultrafast", "-c:a", "aac" }), false },
        // Their readers take the length from what they find, which the cut
        // moves: these files tell nothing of what is missing.
        { "AVI cut in the middle", makeTruncatedCopy (avi, "cut.avi", 0.5), false },
        { "MPEG-TS cut in the middle", makeTruncatedCopy (transportStream, "cut.ts", 0.5), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        VideoDecoder decoder;
        ASSERT_TRUE (decoder.open (c.file).wasOk());

        int frames = 0;
        double lastFrameTime = 0.0;
        while (decoder.nextFrame())
        {
            // While frames still come, the decoder cannot know that the file is incomplete, so the
            // answer stays false until nextFrame has failed.
            EXPECT_FALSE (decoder.isCutShort());
            lastFrameTime = decoder.getFrameTime();
            ++frames;
        }

        ASSERT_GT (frames, 0);
        EXPECT_EQ (decoder.isCutShort(), c.cutShort);

        // The picture ends with the last frame there is.
        EXPECT_NEAR (decoder.getEndOfLastFrame(), lastFrameTime + 0.04, 0.002);
        if (c.cutShort)
        {
            // The stated length stays as it was, so the gap between it and the last frame's end is
            // what shows the cut. Half a second is far more than the one frame by which the two
            // might differ.
            EXPECT_LT (decoder.getEndOfLastFrame(), decoder.getDuration() - 0.5);
        }

        // A seek starts over: nothing is known of the end until it is reached again.
        ASSERT_TRUE (decoder.seek (0.0));
        EXPECT_FALSE (decoder.isCutShort());
    }
}

namespace
{
/** True when both images have the same size, format and every byte of
    every row alike. */
bool samePixels (const juce::Image& a, const juce::Image& b)
{
    // Must come first: the comparison below walks both images by the size and pixel width of one
    // of them, which would read wrongly if they differed.
    if (a.getBounds() != b.getBounds() || a.getFormat() != b.getFormat())
        return false;

    const juce::Image::BitmapData left (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData right (b, juce::Image::BitmapData::readOnly);
    // Compares row by row and only the pixels' own bytes, since rows may be padded and the
    // padding's content means nothing.
    for (int y = 0; y < a.getHeight(); ++y)
        if (std::memcmp (left.getLinePointer (y), right.getLinePointer (y), static_cast<size_t> (a.getWidth() * left.pixelStride)) != 0)
            return false;

    return true;
}

/** How many different colours the image's middle row holds, up to 64. */
int coloursInMiddleRow (const juce::Image& image)
{
    // The search stops at 64 colours, which is plenty to show detail.
    std::set<juce::uint32> colours;
    for (int x = 0; x < image.getWidth() && colours.size() < 64; ++x)
        colours.insert (image.getPixelAt (x, image.getHeight() / 2).getARGB());
    return static_cast<int> (colours.size());
}
} // namespace

TEST (VideoDecoder, ConvertsOnSeveralThreadsToTheSamePixelsAsOnOne)
{
    const auto folder = testmedia::makeScratchFolder();
    const auto detailed = makeFile (folder, "detailed.mp4", { "-f", "lavfi", "-i", "testsrc2=s=1280x720:r=25:d=0.2", "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p" });
    const auto fullRange = makeFile (folder, "full-range.avi", { "-f", "lavfi", "-i", "testsrc2=s=320x240:r=25:d=0.2", "-c:v", "mjpeg", "-pix_fmt", "yuvj422p" });
    const auto turned = testmedia::makeTurnedVideo (folder, 90);

    struct Case
    {
        const char* name;
        juce::File file;
        juce::Rectangle<int> size;
        juce::Image::PixelFormat format;
    };

    // Scaled down (as 4K is shown at 1080p), at the stored size (a plain
    // conversion, no scaling), scaled up to an odd size, full-range colours,
    // and a picture turned after it is scaled.
    const Case cases[] = {
        { "scaled down, RGB", detailed, { 640, 360 }, juce::Image::RGB },
        { "stored size, ARGB", detailed, { 1280, 720 }, juce::Image::ARGB },
        { "scaled up to an odd size", fullRange, { 701, 499 }, juce::Image::RGB },
        { "full range, scaled down", fullRange, { 200, 150 }, juce::Image::ARGB },
        { "turned a quarter", turned, { 45, 80 }, juce::Image::RGB },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_TRUE (c.file.existsAsFile());

        VideoDecoder alone, shared;
        // Both decoders get the same settings and file, so the number of conversion threads is the
        // only difference set between them.
        for (auto* decoder : { &alone, &shared })
        {
            decoder->setImageSize (c.size);
            decoder->setImageFormat (c.format);
            ASSERT_TRUE (decoder->open (c.file).wasOk());
        }

        alone.setConversionThreads (1);
        EXPECT_EQ (alone.getConversionThreads(), 1);

        // Thread counts that divide the rows evenly and unevenly, changed
        // while frames are converted.
        int frame = 0;
        for (const auto threads : { 4, 3, 1, 16 })
        {
            SCOPED_TRACE ("threads " + std::to_string (threads));
            shared.setConversionThreads (threads);
            // Both step once per turn and so stay on the same frame. Four thread counts use up
            // four of the five frames in the 0.2 second clips.
            ASSERT_TRUE (alone.nextFrame());
            ASSERT_TRUE (shared.nextFrame());
            ++frame;

            const auto expected = alone.getFrameImage();
            const auto made = shared.getFrameImage();
            ASSERT_EQ (expected.getBounds(), c.size);
            // A blank picture would look the same however its rows were shared out, so the
            // comparison needs at least two colours to prove something.
            EXPECT_GE (coloursInMiddleRow (expected), 2) << "a picture with detail to compare";
            EXPECT_TRUE (samePixels (expected, made)) << "frame " << frame;
        }
    }
}

TEST (VideoDecoder, DecodesSeveralFramesAtOnceWhereTheCodecAllows)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "FFmpeg decodes on the calling thread alone under ThreadSanitizer";
#endif
    // The check for more than one decoding thread needs more than one core.
    if (juce::SystemStats::getNumCpus() < 2)
        GTEST_SKIP() << "one core";

    const auto folder = testmedia::makeScratchFolder();

    struct Case
    {
        const char* name;
        juce::StringArray codec;
        bool frameThreads;
    };

    // H.264 and HEVC (phones, cameras, 4K) decode frames side by side;
    // MJPEG has no frame threads.
    const Case cases[] = {
        { "h264.mp4", { "-c:v", "libx264", "-preset", "ultrafast" }, true },
        { "hevc.mp4", { "-c:v", "libx265", "-preset", "ultrafast", "-x265-params", "log-level=error" }, true },
        { "mjpeg.avi", { "-c:v", "mjpeg" }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::StringArray arguments { "-f", "lavfi", "-i", "testsrc2=s=320x240:r=25:d=0.2" };
        // The codec options follow the input, so ffmpeg applies them to the output, whose path
        // makeFile adds last.
        arguments.addArray (c.codec);
        const auto file = makeFile (folder, c.name, arguments);
        ASSERT_TRUE (file.existsAsFile());

        VideoDecoder decoder;
        ASSERT_TRUE (decoder.open (file).wasOk());
        EXPECT_EQ (decoder.decodesFramesInParallel(), c.frameThreads);
        if (c.frameThreads)
        {
            EXPECT_GT (decoder.getDecodingThreadCount(), 1);
        }

        // Decoders with frame threads hand frames over late. Getting 0.2 * 25 = 5 frames shows
        // that those still inside at the end of the file are fetched as well.
        int frames = 0;
        while (decoder.nextFrame())
            ++frames;
        EXPECT_EQ (frames, 5);
    }
}
