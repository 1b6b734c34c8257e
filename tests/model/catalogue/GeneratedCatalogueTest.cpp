// The generated test catalogue, read through the real catalogue documents:
// everything the arranger, renderer and asset tests rely on is there, every
// file opens, and every section type can be filled by the admission rules.

#include "model/catalogue/AudioDataWrapper.h"
#include "model/catalogue/FxPacksWrapper.h"
#include "model/catalogue/FxSampleWrapper.h"
#include "model/catalogue/PackagesWrapper.h"
#include "model/arrangement/ScorePartTypes.h"
#include "model/catalogue/TagsWrapper.h"
#include "platform/audio/AudioFormats.h"

#include "catalogue/TestCatalogue.h"
#include "support/RecordingAlert.h"
#include "support/TestCatalogueFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>

namespace
{
/** The five documents built and linked as the asset manager does it. */
struct Catalogue
{
    // Builds the five documents, links samples to packages and packs, then merges the download
    // addresses. Linking shares pointers to the samples, so addresses merged afterwards are also
    // seen through package.samples. Linking a package appends without clearing, so it must run
    // once per package.
    explicit Catalogue (const juce::File& folder)
    {
        const auto texts = readCatalogueTexts (folder);
        packages = std::make_unique<PackagesWrapper> (texts.packages, &alert);
        samples = std::make_unique<AudioDataWrapper> (texts.samples, &alert);
        tags = std::make_unique<TagsWrapper> (texts.tagCollections, &alert);
        fxPacks = std::make_unique<FxPacksWrapper> (texts.fxPacks, &alert);
        fxSamples = std::make_unique<FxSampleWrapper> (texts.fxSamples, &alert);

        for (auto& package : packages->getPackages())
            samples->linkSamplesToPackage (package);

        for (auto& pack : fxPacks->getFxPacks())
            fxSamples->linkSamplesToFxPack (pack);

        const auto downloads = readDownloadTexts (folder);
        packages->updateFromJson (downloads.packages);
        samples->updateFromJson (downloads.samples);
        fxSamples->updateFromJson (downloads.fxSamples);
    }

    // All five documents report here. Declared first, it is destroyed last, after the documents
    // that were given its address.
    RecordingAlert alert;
    std::unique_ptr<PackagesWrapper> packages;
    std::unique_ptr<AudioDataWrapper> samples;
    std::unique_ptr<TagsWrapper> tags;
    std::unique_ptr<FxPacksWrapper> fxPacks;
    std::unique_ptr<FxSampleWrapper> fxSamples;
};

// Matches the whole tag with its case, so 808kick doesn't count as kick.
bool hasTag (const std::vector<std::string>& tags, const std::string& tag)
{
    return std::find (tags.begin(), tags.end(), tag) != tags.end();
}

// Meant for file addresses, which is what readDownloadTexts gives when no base address is passed.
juce::File localFileOf (const std::string& url)
{
    return juce::URL (juce::String (url)).getLocalFile();
}
} // namespace

TEST (GeneratedCatalogue, ReadsWithoutAlertsAndHoldsEveryKindOfRecord)
{
    Catalogue catalogue (generatedTestCatalogue());
    // The message is evaluated only when the check fails, so front() isn't called on an empty
    // list.
    EXPECT_TRUE (catalogue.alert.getReports().empty()) << catalogue.alert.getMessages().front();

    const auto& packages = catalogue.packages->getPackages();
    std::set<int> tempos;

    for (const auto& package : packages)
    {
        SCOPED_TRACE (package.name);
        tempos.insert (package.tempo);

        std::set<LoopType> loopTypes;
        std::set<EventType> eventTypes;
        // Flags collected over the samples of one package and checked together after the loop: one
        // sample of each sort is enough.
        bool kickDrums = false, snareDrums = false, theme = false, loopPoints = false;
        bool riserWithPoint = false, riserWithoutPoint = false, partNames = false;

        for (const auto* sample : package.samples)
        {
            SCOPED_TRACE (sample->name);
            EXPECT_FALSE (sample->instruments.empty());
            EXPECT_FALSE (sample->sampleUrl.empty());
            EXPECT_EQ (sample->packId, package.id);

            if (sample->sampleType == SampleType::loop)
            {
                loopTypes.insert (sample->loopType);
                EXPECT_GE (sample->transients.size(), 2u);
                kickDrums |= sample->loopType == LoopType::drums && hasTag (sample->instruments, "kick");
                snareDrums |= sample->loopType == LoopType::drums && hasTag (sample->instruments, "snare");
                theme |= sample->isTheme;
                loopPoints |= sample->loopIn.toBeats() > 0.0 && sample->loopOut.toBeats() > sample->loopIn.toBeats();
            }
            else
            {
                ASSERT_EQ (sample->sampleType, SampleType::event);
                eventTypes.insert (sample->eventType);
                riserWithPoint |= sample->eventType == EventType::riser && sample->riserPoint.toBeats() > 0.0;
                riserWithoutPoint |= sample->eventType == EventType::riser && sample->riserPoint.toBeats() == 0.0;
            }

            partNames |= ! sample->parts.empty();
        }

        EXPECT_EQ (loopTypes, (std::set<LoopType> { LoopType::drums, LoopType::bassLine, LoopType::chords, LoopType::melody }));
        // With unknown ruled out on the next line, this means five real event types in each
        // package.
        EXPECT_EQ (eventTypes.size(), 5u);
        EXPECT_EQ (eventTypes.count (EventType::unknown), 0u);
        EXPECT_TRUE (kickDrums && snareDrums && theme && loopPoints && riserWithPoint && riserWithoutPoint && partNames);

        EXPECT_FALSE (package.introParts.empty());
        EXPECT_FALSE (package.climaxParts.empty());
        EXPECT_FALSE (package.tags.empty());
        EXPECT_TRUE (package.state);
        EXPECT_FALSE (package.imageUrl.empty());
        EXPECT_FALSE (package.sonicLogo->sampleUrl.empty());
        EXPECT_FALSE (package.preview->sampleUrl.empty());
        EXPECT_EQ (package.instrumentSet.count ("theme"), 0u);
        EXPECT_EQ (package.instrumentSet.count ("808"), 0u);
        EXPECT_EQ (package.instrumentSet.count ("kick"), 1u);
    }

    EXPECT_EQ (tempos, (std::set<int> { 90, 120, 128 }));
    EXPECT_GE (catalogue.tags->getCollections().size(), 4u);

    const auto& fxPacks = catalogue.fxPacks->getFxPacks();
    ASSERT_EQ (fxPacks.size(), 1u);
    EXPECT_GE (fxPacks[0].samples.size(), 3u);

    for (const auto* effect : fxPacks[0].samples)
        EXPECT_FALSE (effect->sampleUrl.empty()) << effect->name;
}

TEST (GeneratedCatalogue, EveryFileOpensWhereItsAddressPointsAndMatchesItsRecord)
{
    const auto folder = generatedTestCatalogue();
    Catalogue catalogue (folder);
    auto& formats = getAudioFormatManager();
    std::set<juce::String> extensions;

    // Checks one record against its file. An ASSERT inside the lambda leaves only the lambda, so
    // after an unreadable file the next records are still checked.
    const auto checkAudio = [&] (const Sample& sample, const std::string& storePath, int tempo)
    {
        SCOPED_TRACE (storePath);
        const auto file = localFileOf (sample.sampleUrl);
        EXPECT_EQ (file, folder.getChildFile ("files/" + storePath));

        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->numChannels, 2u);
        extensions.insert (file.getFileExtension());

        // File length in beats: seconds divided by the length of one beat. At 120 beats per minute
        // a beat lasts 0.5 s, so a file of 8 s would have 16 beats. The result must be within 0.01
        // of a whole number.
        const auto beats = static_cast<double> (reader->lengthInSamples) / reader->sampleRate / (60.0 / tempo);
        EXPECT_NEAR (beats, std::round (beats), 0.01);
        // Without a riser point the whole length must be positive; with one, something must remain
        // after it, so the point has to lie before the end of the file.
        EXPECT_GT (sample.riserPoint.toBeats() == 0.0 ? beats : beats - sample.riserPoint.toBeats(), 0.0);

        for (const auto transient : sample.transients)
            EXPECT_LT (transient, reader->lengthInSamples);
    };

    for (const auto& package : catalogue.packages->getPackages())
    {
        const auto key = package.getKey().toStdString();

        for (const auto* sample : package.samples)
            checkAudio (*sample, key + "/" + sample->name, package.tempo);

        // The sonic logo lies directly under files, without the package key in its path, while the
        // preview sits in the package folder.
        checkAudio (*package.sonicLogo, package.sonicLogo->name, package.tempo);
        checkAudio (*package.preview, key + "/" + package.preview->name, package.tempo);

        const auto cover = localFileOf (package.imageUrl);
        EXPECT_EQ (cover, folder.getChildFile ("files/" + key + "/" + package.imageName));
        EXPECT_FALSE (juce::ImageFileFormat::loadFrom (cover).isNull());
    }

    for (const auto& pack : catalogue.fxPacks->getFxPacks())
        for (const auto* effect : pack.samples)
            checkAudio (*effect, pack.getKey().toStdString() + "/" + effect->name, pack.tempo);

    EXPECT_EQ (extensions, (std::set<juce::String> { ".wav", ".flac" }));
}

TEST (GeneratedCatalogue, TheSameFilesEveryTime)
{
    const auto first = generatedTestCatalogue();
    const auto second = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("second-catalogue");
    ASSERT_TRUE (writeTestCatalogue (second).wasOk());

    const auto files = first.findChildFiles (juce::File::findFiles, true);
    // The loop below walks only the first folder, so this count is what reveals extra files in the
    // second.
    EXPECT_EQ (files.size(), second.findChildFiles (juce::File::findFiles, true).size());
    juce::int64 bytes = 0;

    for (const auto& file : files)
    {
        const auto twin = second.getChildFile (file.getRelativePathFrom (first));
        EXPECT_TRUE (file.hasIdenticalContentTo (twin)) << file.getRelativePathFrom (first);
        bytes += file.getSize();
    }

    // Small enough to generate in every test run that needs it.
    EXPECT_LT (bytes, 6 * 1024 * 1024);
    // With a base address given, the download texts hold that base, then files, the package key
    // and the file name.
    EXPECT_NE (readDownloadTexts (first, "http://127.0.0.1:8080/").samples.find ("\"http://127.0.0.1:8080/files/1/kick.wav\""), std::string::npos);
}

namespace
{
/** A part being filled under the arranger's admission rules. */
struct PartModel
{
    ScorePartType type;
    std::string name;
    // Limits events to risers and fills, and is tested before last; a SonicLogo part ignores both
    // flags.
    bool atZero;
    bool last;
    // Upper limit for loops, without the theme; half of it caps the drum loops.
    int loopCount;
    int eventCount;
    // Kept apart from loops: it uses none of loopCount and its tags block no other loop, but its
    // loop type does count, so a melody theme rules out a second melody.
    const Sample* theme = nullptr;
    std::vector<const Sample*> loops, events;

    // Tells whether a sample may join the part as filled so far, so the answer changes as loops
    // and events are added. Room isn't checked here, apart from the drum share; fill does that.
    bool admits (const Sample& s) const
    {
        // Part names restrict only when both sides have them: a sample without parts fits under
        // any name, and an unnamed part skips the test.
        if (! s.parts.empty() && ! name.empty() && ! hasTag (s.parts, name))
            return false;

        if (s.sampleType == SampleType::loop)
        {
            auto withTheme = loops;

            if (theme != nullptr)
                withTheme.push_back (theme);

            if (s.loopType == LoopType::bassLine || s.loopType == LoopType::melody)
                for (const auto* other : withTheme)
                    if (other->loopType == s.loopType)
                        return false;

            // Integer division caps drums at 1 of 3, 2 of 5 and 4 of 8 loops; a drum theme isn't
            // counted.
            if (s.loopType == LoopType::drums
                && std::count_if (loops.begin(), loops.end(), [] (const Sample* l) { return l->loopType == LoopType::drums; }) >= loopCount / 2)
                return false;

            // One shared tag is enough to refuse: with a kick loop in place, a further loop tagged
            // kick stays out.
            for (const auto* other : loops)
                for (const auto& tag : s.instruments)
                    if (hasTag (other->instruments, tag))
                        return false;

            return ! (type == BuildDown && (s.loopType == LoopType::drums || s.loopType == LoopType::bassLine));
        }

        // A SonicLogo part takes only sonic signatures, and no other part admits them. At zero
        // only risers and fills pass; otherwise a last part takes only crashes.
        if (type == SonicLogo)
        {
            if (s.eventType != EventType::sonicSignature)
                return false;
        }
        else if (s.eventType == EventType::sonicSignature
                 || (atZero && s.eventType != EventType::riser && s.eventType != EventType::fill)
                 || (! atZero && last && s.eventType != EventType::crash))
        {
            return false;
        }

        return std::none_of (events.begin(), events.end(), [&s] (const Sample* e) { return e->eventType == s.eventType; });
    }

    // Picks a theme first, then loops and events in candidate order, without undoing a choice. The
    // list is taken by value because it is sorted and thinned here, while the caller goes on using
    // its own order.
    void fill (std::vector<const Sample*> candidates)
    {
        if (type == Climax)
        {
            const auto bassLineFirst = [] (const Sample* a, const Sample* b) { return a->loopType == LoopType::bassLine && b->loopType != LoopType::bassLine; };
            const auto kickFirst = [] (const Sample* a, const Sample* b) { return hasTag (a->instruments, "kick") && ! hasTag (b->instruments, "kick"); };
            // The later sort decides first, and stability keeps the earlier order inside each
            // group: kicks lead, then bass lines, then the rest. From melody, bass, kick the sorts
            // give bass, melody, kick and then kick, bass, melody.
            std::stable_sort (candidates.begin(), candidates.end(), bassLineFirst);
            std::stable_sort (candidates.begin(), candidates.end(), kickFirst);
        }

        if (type != SonicLogo)
        {
            // Pass 0 looks for samples marked as theme; pass 1 falls back to melodies and runs
            // only if no theme was found.
            for (const auto pass : { 0, 1 })
            {
                if (theme != nullptr)
                    break;

                const auto taken = [pass] (const Sample* s) { return pass == 0 ? s->isTheme : s->loopType == LoopType::melody; };

                for (const auto* s : candidates)
                    if (theme == nullptr && taken (s) && admits (*s))
                        theme = s;

                // The whole group goes, refused and unused ones too, so neither the chosen theme
                // nor its rivals come back as plain loops. When pass 0 succeeds, melodies that
                // aren't marked stay available.
                candidates.erase (std::remove_if (candidates.begin(), candidates.end(), taken), candidates.end());
            }
        }

        for (const auto* s : candidates)
        {
            // Stops early only when both limits are reached, as a full set of loops must not end
            // the search for events.
            if (static_cast<int> (loops.size()) >= loopCount && static_cast<int> (events.size()) >= eventCount)
                break;

            if (! admits (*s))
                continue;

            if (s->sampleType == SampleType::loop)
            {
                if (static_cast<int> (loops.size()) < loopCount)
                    loops.push_back (s);
            }
            else if (static_cast<int> (events.size()) < eventCount)
            {
                events.push_back (s);
            }
        }
    }
};
} // namespace

TEST (GeneratedCatalogue, EverySectionTypeFillsUnderTheAdmissionRulesInAnyOrder)
{
    Catalogue catalogue (generatedTestCatalogue());

    const struct
    {
        ScorePartType type;
        std::vector<std::string> names;
        bool atZero;
        bool last;
        int loopCount;
        int eventCount;
        // May be lower than eventCount: the last BuildDown asks for 2, but only crashes pass and
        // one per type, which leaves 1. Silence at zero still reaches 2 with a riser and a fill.
        int expectedEvents;
    } parts[] = {
        { Start, { "intro", "outro" }, true, false, 3, 1, 1 },
        { BuildUp, { "verse", "bridge" }, false, false, 5, 2, 2 },
        { Climax, { "chorus", "drop" }, false, false, 8, 2, 2 },
        { Climax, { "chorus", "drop" }, false, false, 5, 2, 2 },
        { BuildDown, { "intro", "outro" }, false, false, 3, 2, 2 },
        { BuildDown, { "intro", "outro" }, false, true, 3, 2, 1 }, // the last part takes a crash only
        { SonicLogo, { "", "chorus" }, false, true, 0, 1, 1 },
        { Silence, { "verse" }, false, false, 0, 2, 2 },
        { Silence, { "intro" }, true, false, 0, 2, 2 },
    };

    // With a fixed seed the shuffles repeat on each run of the same build, so a failing order can
    // be reproduced by its number.
    std::mt19937 engine (20240611u);

    for (auto& package : catalogue.packages->getPackages())
    {
        // The sonic logo joins the candidates as a sonic-signature event.
        Sample logo (package.sonicLogo->name);
        logo.sampleType = SampleType::event;
        logo.eventType = EventType::sonicSignature;

        std::vector<const Sample*> candidates (package.samples.begin(), package.samples.end());
        candidates.push_back (&logo);

        // Order 0 is the package's own order with the logo last, 1 its reverse, and the other 38
        // each shuffle the previous one.
        for (int order = 0; order < 40; ++order)
        {
            if (order == 1)
                std::reverse (candidates.begin(), candidates.end());
            else if (order > 1)
                std::shuffle (candidates.begin(), candidates.end(), engine);

            for (const auto& part : parts)
                for (const auto& name : part.names)
                {
                    SCOPED_TRACE (package.name + ", " + scorePartTypeName (part.type) + " \"" + name + "\", order " + std::to_string (order));
                    // A fresh model for each case, since fill adds to whatever the model already
                    // holds.
                    PartModel model { part.type, name, part.atZero, part.last, part.loopCount, part.eventCount, nullptr, {}, {} };
                    model.fill (candidates);

                    EXPECT_EQ (static_cast<int> (model.loops.size()), part.loopCount);
                    EXPECT_EQ (static_cast<int> (model.events.size()), part.expectedEvents);
                    EXPECT_EQ (model.theme != nullptr, part.type != SonicLogo);
                }
        }
    }
}
