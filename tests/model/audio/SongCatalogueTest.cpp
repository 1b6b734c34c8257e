// The whole chain on the generated test catalogue: each package arranged for
// a one-minute video with the five sections of a new project, rendered, and
// checked for sound in every section and a peak of exactly full scale.

#include "model/catalogue/Package.h"
#include "model/project/Score.h"
#include "model/project/SectionTiming.h"
#include "model/audio/Song.h"

#include "support/ArrangerCatalogue.h"
#include "support/SoundFixtures.h"
#include "support/TestCatalogueFiles.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
/** The five sections of a new project laid over a video as the editor
    places them (the default layout), the third with the brand melody. */
std::vector<Section> newProjectSections (double seconds, double bpm)
{
    const ScorePartType types[] = { Start, BuildUp, Climax, BuildDown, SonicLogo };
    const auto starts = defaultLayoutStarts (5, seconds, bpm);
    std::vector<Section> sections;

    for (size_t i = 0; i < 5; ++i)
    {
        Section section (types[i]);
        section.scoreTime = starts[i];
        section.usesTheme = i == 2;
        sections.push_back (section);
    }

    return sections;
}

double rootMeanSquare (const Track& track, uint64_t from, uint64_t to)
{
    double sum = 0.0;

    for (uint64_t ch = 0; ch < 2; ++ch)
        for (auto i = from; i < to; ++i)
            sum += static_cast<double> (track.getChannel (ch)[i]) * static_cast<double> (track.getChannel (ch)[i]);

    return std::sqrt (sum / static_cast<double> (2 * (to - from)));
}
} // namespace

TEST (SongCatalogue, EverySectionOfEveryPackageIsAudibleAndThePeakIsFullScale)
{
    ArrangerCatalogue catalogue (generatedTestCatalogue());
    ASSERT_FALSE (catalogue.packages().empty());
    constexpr double seconds = 60.0;
    constexpr double rate = 44100.0;

    for (auto& package : catalogue.packages())
    {
        SCOPED_TRACE (package.name);
        testsound::RecordingSongDelegate delegate;
        Score score;
        Song song (&delegate);
        song.setFormat (2, rate);

        const auto sections = newProjectSections (seconds, package.tempo);
        song.generate (package, seconds, sections, &score, 1, true);

        ASSERT_EQ (delegate.reports, (testsound::Reports { { 0, 1 } }));
        ASSERT_EQ (song.getLength(), static_cast<uint64_t> (seconds * rate));
        EXPECT_FALSE (score.events.empty());

        const auto& track = song.getTrack (0);
        const auto length = static_cast<int> (song.getLength());
        float peak = 0.0f;

        for (uint64_t ch = 0; ch < 2; ++ch)
        {
            const auto range = juce::FloatVectorOperations::findMinAndMax (track.getChannel (ch), length);
            peak = std::max ({ peak, range.getEnd(), -range.getStart() });
        }

        EXPECT_EQ (peak, 1.0f);

        for (size_t i = 0; i < sections.size(); ++i)
        {
            SCOPED_TRACE (scorePartTypeName (sections[i].type));
            const auto from = static_cast<uint64_t> (sections[i].scoreTime.toSeconds (package.tempo) * rate);
            const auto to = i + 1 < sections.size() ? static_cast<uint64_t> (sections[i + 1].scoreTime.toSeconds (package.tempo) * rate)
                                                    : song.getLength();
            ASSERT_LT (from, to);
            EXPECT_GT (rootMeanSquare (track, from, to), 0.01);
        }
    }
}
