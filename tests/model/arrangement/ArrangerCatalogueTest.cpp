// The arranger on the generated test catalogue, with the program's own
// random shuffle: whatever order the candidates come in, every section type
// gets the loops, events and theme that its type asks for.

#include "model/arrangement/Arranger.h"

#include "support/ArrangerCatalogue.h"
#include "support/ArrangerTestSupport.h"
#include "support/TestCatalogueFiles.h"

#include <gtest/gtest.h>

#include <cmath>

// Builds the same six-part layout for each package, arranges it ten times, and checks first the
// content of the parts and then the placed events. The expected numbers hold for any shuffle, so
// no random state is set up.
TEST (ArrangerCatalogue, EverySectionTypeGetsWhatItsTypeAsksFor)
{
    ArrangerCatalogue catalogue (generatedTestCatalogue());
    ASSERT_EQ (catalogue.packages().size(), 3u);

    struct Expected
    {
        ScorePartType type;
        int beat;
        int loops;   // -1: the drawn Climax count
        int events;
        bool theme;
    };

    // The last part is the Sonic Logo, so the crash-only rule never applies.
    const Expected expected[] = {
        { Start, 0, 3, 1, true },
        { BuildUp, 16, 5, 2, true },
        { Climax, 32, -1, 2, true },
        { BuildDown, 64, 3, 2, true },
        { Silence, 80, 0, 2, true },
        { SonicLogo, 96, 0, 1, false },
    };

    for (auto& package : catalogue.packages())
    {
        SCOPED_TRACE (package.name);
        const auto samples = collectSamples (package);

        for (int round = 0; round < 10; ++round)
        {
            SCOPED_TRACE (round);
            std::vector<Section> sections;

            for (const auto& e : expected)
            {
                sections.push_back (sectionAt (e.type, e.beat));
                // Set for every type, the Sonic Logo included, so its missing theme must follow
                // from the type and not from this flag.
                sections.back().usesTheme = true;
                assignCandidatePartNames (package, sections.back());
            }

            // The music ends at beat 104, eight beats after the Sonic Logo starts; at a tempo of
            // 120 that would be 52 seconds.
            const auto seconds = 104 * 60.0 / package.tempo;
            Score score;
            Arranger arranger (&score, package.tempo, seconds);
            arranger.regenerate (samples, sections, true, true);

            ASSERT_EQ (score.parts.size(), std::size (expected));
            size_t placed = 0;

            for (size_t i = 0; i < score.parts.size(); ++i)
            {
                const auto& part = score.parts[i];
                const auto& e = expected[i];
                SCOPED_TRACE (scorePartTypeName (e.type));

                EXPECT_EQ (part.section.type, e.type);
                // For the Climax the list is held against the count its own part drew, as no fixed
                // number is known beforehand.
                EXPECT_EQ (static_cast<int> (part.loopList.size()), e.loops >= 0 ? e.loops : part.loopCount);
                EXPECT_GE (part.loopCount, e.loops >= 0 ? e.loops : 5);
                EXPECT_EQ (static_cast<int> (part.eventList.size()), e.events);
                EXPECT_EQ (part.theme != nullptr, e.theme);
                // An empty name passes only when the section had no candidate names to choose
                // from.
                EXPECT_FALSE (part.currentPartName.empty() && ! part.section.partNames.empty());
                EXPECT_EQ (part.isLast, i + 1 == score.parts.size());

                // Works both ways: the Sonic Logo part holds nothing but signatures, and no other
                // part may hold one.
                for (const auto* event : part.eventList)
                    EXPECT_EQ (event->eventType == EventType::sonicSignature, e.type == SonicLogo);

                // With a Climax count of 5 the parts add up to 5 + 8 + 8 + 6 + 3 + 1 = 31 events.
                placed += part.loopList.size() + part.eventList.size() + (part.theme != nullptr ? 1 : 0);
            }

            // Everything chosen is placed, inside the music and in part order.
            ASSERT_EQ (score.events.size(), placed);
            double previousPartStart = 0.0;

            for (const auto& event : score.events)
            {
                ASSERT_NE (event.sample, nullptr);
                EXPECT_GE (event.start.toBeats(), 0.0);
                // Only loops must also end by beat 104; for other samples just the start is held
                // to that limit.
                EXPECT_LE (event.start.toBeats() + (event.sample->sampleType == SampleType::loop ? event.length.toBeats() : 0.0), 104.0);
                EXPECT_GT (event.length.toBeats(), 0.0);

                if (const auto* part = arranger.findPartAt (event.start))
                {
                    // Compares the starts of the parts, not of the events, because events within
                    // one part may be listed out of time order.
                    EXPECT_GE (part->section.scoreTime.toBeats(), previousPartStart);
                    previousPartStart = part->section.scoreTime.toBeats();
                }
            }
        }
    }
}
