/*
 * Checks a list that takes over sections handed to it as unique_ptr: order by start, removal,
 * copying and splitting. The helpers place sections by beat and read the starts back as beats, so
 * that a list can be compared with plain integers. A split halves the stretch from a section's
 * start to the next start, or to the end of the video for the last section, which is why it needs
 * a tempo and a length.
 */
#include "model/project/SectionSettingsManager.h"

#include "model/project/ProjectLimits.h"

#include <gtest/gtest.h>

namespace
{
std::unique_ptr<Section> sectionAt (int beats, ScorePartType type = Start)
{
    auto s = std::make_unique<Section> (type);
    s->scoreTime = scoreTimeFromBeats (beats);
    return s;
}

std::vector<int> startsInBeats (const SectionSettingsManager& list)
{
    std::vector<int> starts;
    // The cast drops a fraction of a beat, so it suits sections placed on whole beats.
    for (const auto& s : list)
        starts.push_back (static_cast<int> (s->scoreTime.toBeats()));
    return starts;
}
} // namespace

TEST (SectionSettingsManager, KeepsSortedAndStableForEqualStarts)
{
    SectionSettingsManager list;
    std::vector<int> idsAtZero;

    for (auto type : { Start, BuildUp, Climax, BuildDown, SonicLogo })
    {
        auto s = std::make_unique<Section> (type);
        // The id is read before the move, which leaves s null.
        idsAtZero.push_back (s->id);
        list.add (std::move (s));
    }

    list.add (sectionAt (8));
    list.add (sectionAt (4));
    // Beats 8 and 4 were added in the wrong order for sort to mend. The five sections at 0 must
    // keep the order they were added in, which a sort that is not stable does not promise.
    list.sort();

    ASSERT_EQ (list.size(), 7u);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ (list.at (i)->id, idsAtZero[i]);
    EXPECT_EQ (startsInBeats (list), (std::vector<int> { 0, 0, 0, 0, 0, 4, 8 }));
}

TEST (SectionSettingsManager, AccessAndRemoval)
{
    SectionSettingsManager list;
    list.add (sectionAt (0));
    list.add (sectionAt (4));

    try
    {
        list.at (2);
        ADD_FAILURE();
    }
    catch (const std::out_of_range& e)
    {
        EXPECT_STREQ (e.what(), "Index out of bounds in SectionSettingsManager");
    }

    // Erasing end() must leave the list as it is, whereas for a std::vector it is undefined.
    list.erase (list.end());
    EXPECT_EQ (list.size(), 2u);
    list.erase (list.begin());
    EXPECT_EQ (startsInBeats (list), (std::vector<int> { 4 }));
}

TEST (SectionSettingsManager, CopiesAreDeepAndKeepIds)
{
    SectionSettingsManager list;
    list.add (sectionAt (0, Climax));
    list.add (sectionAt (4, Silence));

    // Both ways of copying, the copy constructor and getSections(), must leave the id counter
    // alone.
    const auto counter = nextSectionId;
    SectionSettingsManager copy (list);
    const auto sections = list.getSections();
    EXPECT_EQ (nextSectionId, counter);

    ASSERT_EQ (copy.size(), 2u);
    EXPECT_NE (copy.at (0), list.at (0));
    EXPECT_EQ (copy.at (0)->id, list.at (0)->id);
    EXPECT_EQ (sections[1].id, list.at (1)->id);

    copy.at (0)->usesTheme = true;
    EXPECT_FALSE (list.at (0)->usesTheme);
}

TEST (SectionSettingsManager, Split)
{
    struct Case { int start, nextStart; bool expectSplit; int newBar, newBeat; };
    // The new start is the midpoint, rounded to a whole beat: 0 to 5 gives 2.5 and so beat 3, and
    // 8 to 16 gives beat 12, which is bar 3. A stretch of 3 beats is not split, one of 4 is.
    const Case cases[] = {
        { 0, 4, true, 0, 2 }, { 0, 5, true, 0, 3 }, { 0, 3, false, 0, 0 }, { 8, 16, true, 3, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << c.start << " to " << c.nextStart);
        SectionSettingsManager list;
        list.add (sectionAt (c.start));
        list.add (sectionAt (c.nextStart));

        list.split (0, 120.0, 100.0);

        if (! c.expectSplit)
        {
            EXPECT_EQ (list.size(), 2u);
            continue;
        }

        ASSERT_EQ (list.size(), 3u);
        EXPECT_EQ (list.at (1)->type, BuildUp);
        EXPECT_EQ (list.at (1)->scoreTime.bar, c.newBar);
        EXPECT_EQ (list.at (1)->scoreTime.beat, c.newBeat);
        EXPECT_FALSE (list.at (1)->usesTheme);
    }
}

TEST (SectionSettingsManager, SplitOfTheLastSectionEndsAtTheVideo)
{
    SectionSettingsManager list;
    list.add (sectionAt (0));
    list.add (sectionAt (12));

    list.split (1, 120.0, 10.0); // the video ends at beat 20
    ASSERT_EQ (list.size(), 3u);
    EXPECT_EQ (list.at (2)->scoreTime.bar, 4);
    EXPECT_EQ (list.at (2)->scoreTime.beat, 0);

    EXPECT_THROW (list.split (5, 120.0, 10.0), std::out_of_range);
    EXPECT_THROW (list.split (-1, 120.0, 10.0), std::out_of_range);
}

TEST (SectionSettingsManager, NoSplitPastTheMostSectionsAFileHolds)
{
    // Sections 4 beats apart over a video long enough for all of them.
    SectionSettingsManager list;

    // Stops one section short of the limit, so the first split still fits and the later ones do
    // not.
    for (size_t i = 0; i + 1 < maximumSections; ++i)
        list.add (sectionAt (static_cast<int> (4 * i)));

    const auto videoSeconds = 2.0 * static_cast<double> (maximumSections); // 4 beats a section at 120 bpm

    list.split (0, 120.0, videoSeconds);
    ASSERT_EQ (list.size(), maximumSections);

    // Section 5 now starts at beat 16 and has at least 4 beats, and the last section has 8, so
    // both are long enough to halve and it is the limit that stops them.
    for (auto index : { 0, 5, static_cast<int> (maximumSections) - 1 })
    {
        list.split (index, 120.0, videoSeconds);
        EXPECT_EQ (list.size(), maximumSections);
    }
}

TEST (SectionSettingsManager, SplitAt)
{
    SectionSettingsManager list;
    list.add (sectionAt (4));
    list.add (sectionAt (12));

    list.splitAt (1.0, 120.0, 10.0); // beat 2: before the first section
    EXPECT_EQ (list.size(), 2u);

    // The time picks the section and the cut goes to its middle: beat 4 belongs to the section
    // that starts there, so 4 to 12 is cut at 8.
    list.splitAt (2.0, 120.0, 10.0); // exactly at the first section's start
    EXPECT_EQ (startsInBeats (list), (std::vector<int> { 4, 8, 12 }));

    // 9.0 s is beat 18, yet the new start is 16, halfway from 12 to 20.
    list.splitAt (9.0, 120.0, 10.0); // inside the last one, 12 to 20
    EXPECT_EQ (startsInBeats (list), (std::vector<int> { 4, 8, 12, 16 }));
}
