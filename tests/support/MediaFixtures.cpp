/*
 * Makes small media files and reports success as a bool. makeMedia turns a MediaSpec into an
 * ffmpeg argument list for runFfmpeg, which copies an earlier result when keptCopyOf names one
 * that exists, and otherwise starts the tool through runFfmpegProcess. The WAV makers do without
 * ffmpeg: one computes a sine for the sound fixtures' writer, the other writes the header and data
 * byte by byte.
 */
#include "support/MediaFixtures.h"

#include "support/SoundFixtures.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace testmedia
{
namespace
{
/** Runs `ffmpeg` itself, every time. */
bool runFfmpegProcess (const juce::StringArray& arguments)
{
    // Nobody can answer a prompt here: -nostdin stops ffmpeg reading the input, and -y overwrites
    // an existing output without asking.
    juce::StringArray command { "ffmpeg", "-nostdin", "-hide_banner", "-v", "error", "-y" };
    command.addArray (arguments);

    juce::ChildProcess process;
    if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
    {
        ADD_FAILURE() << "could not start: " << command.joinIntoString (" ");
        return false;
    }

    // Reads the pipe to its end before waiting, because a child blocked on a full pipe would never
    // exit.
    const auto output = process.readAllProcessOutput();
    if (! process.waitForProcessToFinish (60000))
    {
        process.kill();
        ADD_FAILURE() << "ffmpeg did not finish: " << command.joinIntoString (" ");
        return false;
    }

    if (process.getExitCode() != 0)
    {
        ADD_FAILURE() << command.joinIntoString (" ") << "\n" << output;
        return false;
    }

    return true;
}

/** Where a file made from generated pictures and sound alone is kept for the
    other tests of this process (TestMain.cpp's process folder): the same
    arguments make the same file, and encoding it again costs more than most
    tests. Empty when the arguments read a file or write none. */
juce::File keptCopyOf (const juce::StringArray& arguments)
{
    const auto* processFolder = std::getenv ("VELMORA_TEST_PROCESS_FOLDER");

    if (processFolder == nullptr || arguments.isEmpty() || ! juce::File::isAbsolutePath (arguments[arguments.size() - 1]))
        return {};

    // Another absolute path is taken for an input file, whose contents the arguments do not tell,
    // so the result is not kept.
    for (int i = 0; i < arguments.size() - 1; ++i)
        if (juce::File::isAbsolutePath (arguments[i]))
            return {};

    const juce::File output (arguments[arguments.size() - 1]);
    // The output path is reduced to its extension, so the same arguments writing /a/x.mp4 and
    // /b/y.mp4 share one kept file, while .mp4 and .mov do not.
    juce::StringArray key (arguments);
    key.set (key.size() - 1, output.getFileExtension());
    // The line breaks keep argument boundaries in the key: "a b" as one argument differs from "a"
    // and "b" as two.
    const auto name = juce::String::toHexString (key.joinIntoString ("\n").hashCode64()) + output.getFileExtension();
    return juce::File (juce::String::fromUTF8 (processFolder)).getChildFile ("ffmpeg").getChildFile (name);
}
} // namespace

bool runFfmpeg (const juce::StringArray& arguments)
{
    const auto kept = keptCopyOf (arguments);

    if (kept == juce::File())
        return runFfmpegProcess (arguments);

    const juce::File output (arguments[arguments.size() - 1]);

    if (kept.existsAsFile())
        return kept.copyFileTo (output);

    if (! runFfmpegProcess (arguments))
        return false;

    // The output is already made, so failing to keep a copy only costs a later encoding and is not
    // reported.
    if (kept.getParentDirectory().createDirectory())
        output.copyFileTo (kept);

    return true;
}


// The order matters to ffmpeg: generated inputs first, then the codec options, then the output
// they apply to. With both streams the picture is input 0 and the sound input 1.
bool makeMedia (const juce::File& file, const MediaSpec& spec)
{
    const auto seconds = juce::String (spec.seconds);
    juce::StringArray arguments;

    if (spec.videoCodec.isNotEmpty())
        arguments.addArray ({ "-f", "lavfi", "-i",
                              "testsrc=s=" + juce::String (spec.width) + "x" + juce::String (spec.height)
                                  + ":r=" + juce::String (spec.framesPerSecond) + ":d=" + seconds });

    if (spec.audioCodec.isNotEmpty())
    {
        // One expression per channel keeps the channel count exact, with no
        // layout named, as many real files have.
        juce::StringArray channels;
        // Two channels give the expression twice, joined by "|"; aevalsrc makes one channel from
        // each.
        for (int i = 0; i < spec.channels; ++i)
            channels.add ("0.5*sin(2*PI*440*t)");

        arguments.addArray ({ "-f", "lavfi", "-i",
                              "aevalsrc=exprs=" + channels.joinIntoString ("|")
                                  + ":s=" + juce::String (spec.sampleRate) + ":d=" + seconds });
    }

    if (spec.videoCodec.isNotEmpty())
    {
        // testsrc draws in RGB, for which libx264 would otherwise choose 4:4:4 chroma, which many
        // players cannot decode.
        arguments.addArray ({ "-c:v", spec.videoCodec, "-pix_fmt", "yuv420p" });
        // The fastest preset never uses B-frames; the next one does.
        if (spec.videoCodec == "libx264")
            arguments.addArray ({ "-preset", spec.bFrames ? "superfast" : "ultrafast" });
        // mpeg4 makes no B-frames unless told to, hence the explicit 2; other codecs asked for
        // B-frames keep their own or their preset's setting.
        if (! spec.bFrames)
            arguments.addArray ({ "-bf", "0" });
        else if (spec.videoCodec == "mpeg4")
            arguments.addArray ({ "-bf", "2" });
    }

    if (spec.audioCodec.isNotEmpty())
        arguments.addArray ({ "-c:a", spec.audioCodec });

    // Has to stay last: keptCopyOf and runFfmpeg take the last argument as the output.
    arguments.add (file.getFullPathName());
    return runFfmpeg (arguments);
}

bool makeSineWav (const juce::File& file, double sampleRate, int channels, int64_t lengthInSamples,
                  int bitsPerSample)
{
    // The phase comes from the sample index, not from a running sum, so long files gather no
    // drift. At 44100 Hz, index 25 is 0.249 of a cycle, close to the 0.5 peak.
    return testsound::writeWav (file, sampleRate, channels, lengthInSamples,
                                [sampleRate] (int, int64_t index)
                                {
                                    return 0.5f * static_cast<float> (std::sin (2.0 * juce::MathConstants<double>::pi * 440.0
                                                                                * static_cast<double> (index) / sampleRate));
                                },
                                bitsPerSample);
}

bool makeWavWithFormatTag (const juce::File& file, int formatTag)
{
    // A frame is 2 channels of 2 bytes, so 4000 bytes are 1000 frames, about 23 ms.
    constexpr int channels = 2, rate = 44100, bytesPerFrame = 4, dataBytes = 4000;
    juce::MemoryOutputStream out;
    out.write ("RIFF", 4);
    // The RIFF size leaves out its own 8-byte header: "WAVE", the format chunk with its header,
    // and the data chunk with its header make 4036 of the file's 4044 bytes.
    out.writeInt (4 + 8 + 16 + 8 + dataBytes);
    out.write ("WAVEfmt ", 8);
    out.writeInt (16);
    // Keeps the low 16 bits, so 0xffff is stored as the bytes ff ff although the short is
    // negative.
    out.writeShort (static_cast<short> (formatTag));
    out.writeShort (channels);
    out.writeInt (rate);
    out.writeInt (rate * bytesPerFrame);
    out.writeShort (bytesPerFrame);
    out.writeShort (16);
    out.write ("data", 4);
    out.writeInt (dataBytes);
    out.writeRepeatedByte (0, dataBytes);
    return file.replaceWithData (out.getData(), out.getDataSize());
}

juce::File makeScratchFolder()
{
    // Picks a name not yet taken, so tests do not share a folder. Nothing here deletes it
    // afterwards.
    auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("media", {}, false);
    folder.createDirectory();
    return folder;
}
} // namespace testmedia
