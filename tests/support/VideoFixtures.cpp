/*
 * Makes short test videos by running ffmpeg over generated pictures, and tells from a decoded
 * picture which frame or corner colour it shows. countingFrameTime holds the timing rule:
 * countingFrameAt searches over it, and makeCountingVideo sizes the sound by it, while the ffmpeg
 * filter text spells out the same rule again. The layout of the bars is shared in the same way
 * between that filter text and readVideoFrameCounter, so a change to either side needs the other
 * changed too.
 */
#include "support/VideoFixtures.h"

#include "support/MediaFixtures.h"

#include <cmath>

namespace testmedia
{
namespace
{
// The filter text below also has the rates 25 and 10 written as digits, so changing a constant
// here alone puts the files and the computed times out of step.
constexpr double framesPerSecond = 25.0;
constexpr int slowDownFrame = 25;
constexpr double slowFramesPerSecond = 10.0;
} // namespace

const std::vector<CountingVideo>& countingVideos()
{
    static const std::vector<CountingVideo> videos {
        { "counting-h264.mp4", { "-c:v", "libx264", "-preset", "veryfast", "-g", "12", "-pix_fmt", "yuv420p" }, 50, false, "aac" },
        { "counting-mpeg4.mp4", { "-c:v", "mpeg4", "-q:v", "3", "-g", "12", "-bf", "2" }, 50 },
        { "counting-mpeg4.avi", { "-c:v", "mpeg4", "-q:v", "3", "-g", "12" }, 50, false, "pcm_s16le" },
        { "counting-variable.mp4", { "-c:v", "libx264", "-preset", "veryfast", "-g", "12", "-pix_fmt", "yuv420p", "-fps_mode", "vfr", "-enc_time_base", "1/1000" }, 35, true },
        { "counting-offset.ts", { "-c:v", "libx264", "-preset", "veryfast", "-g", "12", "-pix_fmt", "yuv420p" }, 50 },
        { "counting-offset.mp4", { "-c:v", "libx264", "-preset", "veryfast", "-g", "12", "-pix_fmt", "yuv420p" }, 50, false, nullptr, 10.0 },
    };

    return videos;
}

double countingFrameTime (const CountingVideo& video, int index)
{
    // Both branches give 1.0 s for frame 25, so the timeline has no jump; frame 30 starts at 1.0 +
    // 5 / 10 = 1.5 s.
    if (video.slowsDown && index >= slowDownFrame)
        return slowDownFrame / framesPerSecond + (index - slowDownFrame) / slowFramesPerSecond;

    return index / framesPerSecond;
}

int countingFrameAt (const CountingVideo& video, double seconds, int frameCount)
{
    const auto count = frameCount > 0 ? frameCount : video.frameCount;
    int index = 0;
    // The microsecond of slack keeps a time that rounding left just below a frame's start from
    // falling to the frame before: 0.04 s is frame 1, 0.039 s frame 0.
    while (index + 1 < count && countingFrameTime (video, index + 1) <= seconds + 1.0e-6)
        ++index;

    return index;
}

juce::File makeCountingVideo (const juce::File& folder, const CountingVideo& video, int frameCount)
{
    const auto count = frameCount > 0 ? frameCount : video.frameCount;
    // The source runs at a steady 25 fps even for a video that slows down: 35 frames need 1.4 s
    // here, and the timestamps are stretched afterwards.
    const auto sourceSeconds = juce::String (count / framesPerSecond, 3);

    // Column X belongs to bar X / 20, so column 45 tests bit 2 and is white in frames 4 to 7. The
    // backslashes keep the commas of the expression from ending the filter. The red box comes
    // after the change to yuv420p because a gray picture holds no colour.
    juce::String picture = "color=c=black:s=160x120:r=25:d=" + sourceSeconds
                         + ",format=gray,geq=lum='if(bitand(N\\,pow(2\\,floor(X/20)))\\,235\\,16)'"
                           ",format=yuv420p,drawbox=x=0:y=ih/2:w=iw:h=ih/2:color=red:t=fill";

    // The time base has to be finer than 1/25, where a step of 0.1 s would be 2.5 ticks; in
    // milliseconds both 40 and 100 are whole.
    if (video.slowsDown)
        picture << ",settb=1/1000,setpts='if(lt(N\\," << slowDownFrame << ")\\,N/25\\,"
                << slowDownFrame << "/25+(N-" << slowDownFrame << ")/10)/TB'";

    juce::StringArray arguments { "-f", "lavfi", "-i", picture };

    if (video.audioCodec != nullptr)
    {
        // The tone ends with the last picture: 50 steady frames give 1.96 + 0.04 = 2 s.
        const auto end = countingFrameTime (video, count - 1) + 1.0 / framesPerSecond;
        arguments.addArray ({ "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=" + juce::String (end, 3) });
    }

    // ffmpeg applies options to the next file named, so the output options follow every input and
    // the output file comes last.
    arguments.addArray (video.options);

    if (video.audioCodec != nullptr)
        arguments.addArray ({ "-c:a", video.audioCodec });

    if (video.timestampOffset != 0.0)
        arguments.addArray ({ "-output_ts_offset", juce::String (video.timestampOffset) });

    const auto file = folder.getChildFile (video.fileName);
    arguments.add (file.getFullPathName());

    return runFfmpeg (arguments) ? file : juce::File();
}

juce::File makeTurnedVideo (const juce::File& folder, int rotateTag)
{
    const auto stored = folder.getChildFile ("stored-upright.mp4");
    // Later calls with the same folder reuse this file and only copy its stream under another tag.
    if (! stored.existsAsFile()
        && ! runFfmpeg ({ "-f", "lavfi", "-i",
                          "color=c=blue:s=160x90:r=25:d=0.4"
                          ",drawbox=x=0:y=0:w=40:h=30:color=red:t=fill"
                          ",drawbox=x=120:y=0:w=40:h=30:color=lime:t=fill"
                          ",drawbox=x=0:y=60:w=40:h=30:color=white:t=fill",
                          "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", stored.getFullPathName() }))
        return {};

    // ffmpeg writes the tag only when it copies the stream.
    const auto file = folder.getChildFile ("turned-" + juce::String (rotateTag) + ".mp4");
    juce::StringArray arguments { "-i", stored.getFullPathName(), "-c", "copy" };
    if (rotateTag != 0)
        arguments.addArray ({ "-metadata:s:v:0", "rotate=" + juce::String (rotateTag) });
    arguments.add (file.getFullPathName());

    return runFfmpeg (arguments) ? file : juce::File();
}

char turnedVideoColour (juce::Colour colour)
{
    const auto r = colour.getRed(), g = colour.getGreen(), b = colour.getBlue();
    // Lossy coding shifts the pure colours, so each channel need only be clearly high or clearly
    // low.
    if (r > 180 && g < 90 && b < 90)
        return 'r';
    if (g > 180 && r < 90 && b < 90)
        return 'g';
    if (r > 180 && g > 180 && b > 180)
        return 'w';
    if (b > 180 && r < 90 && g < 90)
        return 'b';
    return '?';
}

int readVideoFrameCounter (const juce::Image& image, juce::Rectangle<int> area)
{
    if (! image.isValid())
        return -1;

    if (area.isEmpty())
        area = image.getBounds();

    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    // A quarter of the way down is the middle of the top half, which holds the bars.
    const int y = area.getY() + area.getHeight() / 4;
    int index = 0;

    for (int bit = 0; bit < 8; ++bit)
    {
        // The middle of each bar is sampled, away from edges blurred by scaling or coding: bar 2
        // of a 160 pixel wide area is read at x = 50.
        const int x = area.getX() + juce::roundToInt ((bit + 0.5) * area.getWidth() / 8.0);
        const auto brightness = pixels.getPixelColour (x, y).getBrightness();

        // A brightness in between makes the whole reading fail, because one wrong bit would pass
        // for another valid frame. Eight bars count to 255, so frame 256 would read as 0.
        if (brightness > 0.75f)
            index |= 1 << bit;
        else if (brightness > 0.25f)
            return -1;
    }

    return index;
}
} // namespace testmedia
