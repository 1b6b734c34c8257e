/*
 * Builds the test catalogue in a temporary folder, opens it and picks its 120 bpm package for the
 * benchmarks to arrange. Two shared instances exist, one with the sound files as generated and one
 * whose right channels differ from the left; each is built on first use and deletes its folder
 * when destroyed at exit. A separate function lays out a section list for a video length from the
 * package's tempo.
 */
#include "BenchCatalogue.h"

#include "catalogue/TestCatalogue.h"
#include "platform/audio/AudioFormats.h"

#include <algorithm>
#include <stdexcept>

namespace
{
/** Rewrites a sound file in its own format with the right channel at 3/4 of
    the left. */
void giveTheRightChannelItsOwn (const juce::File& file)
{
    auto& formats = getAudioFormatManager();
    juce::AudioBuffer<float> sound;
    double rate = 0.0;
    unsigned int bits = 16;

    {
        // The reader lives only in this block, so the file is closed before it is deleted and
        // rewritten below.
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));

        if (reader == nullptr)
            throw std::runtime_error ("cannot read " + file.getFullPathName().toStdString());

        sound.setSize (2, static_cast<int> (reader->lengthInSamples));
        reader->read (&sound, 0, sound.getNumSamples(), 0, true, true);
        rate = reader->sampleRate;
        bits = reader->bitsPerSample;
    }

    sound.copyFrom (1, 0, sound, 0, 0, sound.getNumSamples());
    sound.applyGain (1, 0, sound.getNumSamples(), 0.75f);

    auto* format = formats.findFormatForFileExtension (file.getFileExtension());
    std::unique_ptr<juce::OutputStream> stream;

    if (format != nullptr && file.deleteFile())
        stream = file.createOutputStream();

    std::unique_ptr<juce::AudioFormatWriter> writer (stream != nullptr ? format->createWriterFor (stream.get(), rate, 2, static_cast<int> (bits), {}, 0)
                                                                      : nullptr);

    if (writer == nullptr)
        throw std::runtime_error ("cannot write " + file.getFullPathName().toStdString());

    // The writer took ownership of the stream when it was created; without this release the stream
    // would be deleted twice.
    stream.release();

    if (! writer->writeFromAudioSampleBuffer (sound, 0, sound.getNumSamples()))
        throw std::runtime_error ("cannot write " + file.getFullPathName().toStdString());
}
} // namespace

BenchCatalogue::BenchCatalogue (Channels channels)
    : files (juce::File::createTempFile ("velmora-bench-catalogue"))
{
    if (! writeTestCatalogue (files).wasOk())
        throw std::runtime_error ("cannot write the test catalogue");

    // The files are rewritten before the catalogue is opened on the folder.
    if (channels == Channels::distinct)
        for (const auto& file : files.findChildFiles (juce::File::findFiles, true, "*.wav;*.flac"))
            giveTheRightChannelItsOwn (file);

    catalogue = std::make_unique<ArrangerCatalogue> (files);

    for (auto& candidate : catalogue->packages())
        if (candidate.tempo == 120)
            package = &candidate;

    if (package == nullptr)
        throw std::runtime_error ("no 120 bpm package");
}

BenchCatalogue::~BenchCatalogue()
{
    files.deleteRecursively();
}

BenchCatalogue& benchCatalogue()
{
    static BenchCatalogue instance;
    return instance;
}

BenchCatalogue& stereoBenchCatalogue()
{
    static BenchCatalogue instance (BenchCatalogue::Channels::distinct);
    return instance;
}

std::vector<Section> benchSections (const Package& package, double seconds)
{
    const ScorePartType cycle[] = { Start, BuildUp, Climax, BuildDown, Climax, Silence };
    const auto count = std::max (5, static_cast<int> (seconds / 16.0));
    // Whole beats, rounded down: 300 seconds at 120 bpm give 18 sections of 600 / 18 = 33 beats,
    // and the last, starting at beat 561, takes the remaining 39.
    const auto beatsPerSection = static_cast<int> (seconds / 60.0 * package.tempo) / count;
    std::vector<Section> sections;

    for (int i = 0; i < count; ++i)
    {
        // The last section is the logo wherever the cycle stands, so five sections run Start,
        // BuildUp, Climax, BuildDown, SonicLogo.
        Section section (i + 1 == count ? SonicLogo : cycle[static_cast<size_t> (i) % std::size (cycle)]);
        section.scoreTime = scoreTimeFromBeats (i * beatsPerSection);
        section.usesTheme = i % 3 == 2;
        sections.push_back (section);
    }

    return sections;
}
