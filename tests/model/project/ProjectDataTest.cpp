/*
 * Tests ProjectData, the document itself, and its way to and from JSON. projectToJson writes
 * sample ids in place of pointers, and projectFromJson selects the document's package in the
 * catalogue and looks the ids up there. Most checks compare the written text exactly, or read a
 * text and compare the fields. Reading is all or nothing: a text that is refused leaves both the
 * project and the selected package as they were.
 */
#include "model/project/ProjectData.h"

#include "support/FakeCatalogue.h"

#include <gtest/gtest.h>

namespace
{
using nlohmann::json;

// The document alone has no "snapshots" key; that one appears in the controller's text.
const char* defaultProjectText =
    R"({"packageId":0,"score":{"events":null,"parts":null},"scoreTrackSettings":{"gain":0.0},"sections":[)"
    R"({"timeMarker":{"scoreTime":"","type":"Start","usesTheme":false}},)"
    R"({"timeMarker":{"scoreTime":"","type":"Build Up","usesTheme":false}},)"
    R"({"timeMarker":{"scoreTime":"","type":"Climax","usesTheme":false}},)"
    R"({"timeMarker":{"scoreTime":"","type":"Build Down","usesTheme":false}},)"
    R"({"timeMarker":{"scoreTime":"","type":"Sonic Logo","usesTheme":false}}],)"
    R"("sourceTrackSettings":{"gain":-60.0},"videoUrl":""})";

/** A document with three sections, a score of package 7, a video whose name
    is not ASCII and gains that print with many digits. */
ProjectData makeProject (FakeCatalogue& catalogue)
{
    // Starts without the five default sections, so the three added below are all there are.
    auto project = ProjectData::withoutSections();

    auto start = std::make_unique<Section> (Start);
    auto climax = std::make_unique<Section> (Climax);
    // The 0.5 is an offset within the beat. It is not written: the text has "2.0", and the reading
    // test expects an offset of 0.0 afterwards.
    climax->scoreTime = { 2, 0, 0.5 };
    climax->usesTheme = true;
    climax->partNames = { "A" };
    auto logo = std::make_unique<Section> (SonicLogo);
    logo->scoreTime = { 10, 2, 0.0 };

    // Added last to first on purpose. The list sorts by start, so sections[0] below is the Start
    // section, and the text lists Start, Climax and Sonic Logo in that order.
    project.sections.add (std::move (logo));
    project.sections.add (std::move (climax));
    project.sections.add (std::move (start));

    const auto sections = project.sections.getSections();
    // The 3 and the 1 are written as loopCount and eventCount. They are separate from the lengths
    // of the lists: loopList holds one sample here.
    ScorePart first (sections[0], 3, 1);
    first.theme = catalogue.sample (7, 3);
    first.loopList = { catalogue.sample (7, 1) };
    first.eventList = { catalogue.sample (7, 12) };
    first.currentPartName = "A";
    project.score.parts.push_back (first);
    // The members are start, length, sample and fade-out time; the empty last one is written as
    // "".
    project.score.events.push_back ({ { 10, 2, 0.0 }, { 1, 0, 0.0 }, catalogue.sonicLogo (7), {} });

    project.videoUrl = juce::URL ("file:///home/user/Vid%C3%A9o%20%C3%A9t%C3%A9.mp4");
    project.packageId = 7;
    // 0.1 has no exact float value, so the gain is written as -0.10000000149011612. The other
    // gain, -12.5, is exact and stays short.
    project.scoreTrackSettings.gain = -0.1f;
    project.sourceTrackSettings.gain = -12.5f;
    return project;
}

// Section ids and partNames do not appear, so they are lost when this text is read.
const char* projectText =
    R"({"packageId":7,"score":{"events":[{"audioFileId":500,"fadeOutTime":"","length":"1.0","start":"10.2"}],)"
    R"("parts":[{"currentPartName":"A","eventCount":1,"eventList":[12],"loopCount":3,"loopList":[1],"theme":3}]},)"
    R"("scoreTrackSettings":{"gain":-0.10000000149011612},"sections":[)"
    R"({"timeMarker":{"scoreTime":"","type":"Start","usesTheme":false}},)"
    R"({"timeMarker":{"scoreTime":"2.0","type":"Climax","usesTheme":true}},)"
    R"({"timeMarker":{"scoreTime":"10.2","type":"Sonic Logo","usesTheme":false}}],)"
    R"("sourceTrackSettings":{"gain":-12.5},"videoUrl":"file:///home/user/Vid%C3%A9o%20%C3%A9t%C3%A9.mp4"})";
} // namespace

TEST (ProjectData, DefaultProject)
{
    // Ids come from a global counter that other tests also advance, so the expected ids are
    // counted from its present value.
    const auto before = nextSectionId;
    const ProjectData project;

    ASSERT_EQ (project.sections.size(), 5u);

    for (size_t i = 0; i < 5; ++i)
    {
        // The default sections take the first five values of the enum in order.
        EXPECT_EQ (project.sections.at (i)->type, static_cast<ScorePartType> (i));
        EXPECT_EQ (project.sections.at (i)->id, before + static_cast<int> (i));
    }

    EXPECT_EQ (project.packageId, 0);
    EXPECT_EQ (projectToJson (project).dump(), defaultProjectText);
}

TEST (ProjectData, CopiesKeepSectionIdsAndReadingMakesNewOnes)
{
    FakeCatalogue catalogue;
    const auto project = makeProject (catalogue);

    const auto copy = project;
    ASSERT_EQ (copy.sections.size(), 3u);

    // A copy keeps the ids, so a section can be matched between a document and its copy.
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ (copy.sections.at (i)->id, project.sections.at (i)->id);

    EXPECT_EQ (copy.sections.at (1)->partNames, project.sections.at (1)->partNames);
    // Equal lists of pointers: a copy refers to the same samples and does not duplicate them.
    EXPECT_EQ (copy.score.parts[0].loopList, project.score.parts[0].loopList);

    ProjectData read;
    // The five default sections of the target are replaced, not added to, which leaves three.
    read.projectFromJson (projectToJson (project), catalogue.assets);
    ASSERT_EQ (read.sections.size(), 3u);
    EXPECT_NE (read.sections.at (0)->id, project.sections.at (0)->id);
    // The part was written without naming a section. After reading it belongs to the new first
    // section and carries that section's id.
    EXPECT_EQ (read.score.parts[0].section.id, read.sections.at (0)->id);
    EXPECT_TRUE (read.sections.at (1)->partNames.empty());
}

TEST (ProjectData, WrittenTextAndRoundTrip)
{
    FakeCatalogue catalogue;
    const auto project = makeProject (catalogue);
    EXPECT_EQ (projectToJson (project).dump(), projectText);

    // Another package is selected first, so finding 7 afterwards shows that the read made the
    // selection.
    catalogue.assets.selectedPackage = &catalogue.package (9);
    ProjectData read;
    read.projectFromJson (json::parse (projectText), catalogue.assets);

    EXPECT_EQ (catalogue.assets.selectedPackage, &catalogue.package (7));
    EXPECT_EQ (projectToJson (read).dump(), projectText);
    EXPECT_EQ (read.sections.at (1)->scoreTime.offset, 0.0);
    // The written digits are enough to give back exactly the same float.
    EXPECT_EQ (read.scoreTrackSettings.gain, -0.1f);
    EXPECT_EQ (read.videoUrl.getLocalFile().getFileName(), juce::String (juce::CharPointer_UTF8 ("Vid\xc3\xa9o \xc3\xa9t\xc3\xa9.mp4")));
    ASSERT_EQ (read.score.events.size(), 1u);
    EXPECT_EQ (read.score.events[0].sample, catalogue.sonicLogo (7));
    EXPECT_EQ (read.score.parts[0].theme, catalogue.sample (7, 3));
}

TEST (ProjectData, ReadingVariants)
{
    FakeCatalogue catalogue;

    // musicGain is the gain in scoreTrackSettings and videoGain the one in sourceTrackSettings.
    struct Case
    {
        const char* text;
        size_t sections;
        int packageId;
        float musicGain;
        float videoGain;
    };

    // Absent or null sections give none, not the default five, and unknown keys are ignored. A
    // missing settings object gives 0 and -60, but one that is there without a usable number gives
    // 0 for either track, as {} does for the video. Package ids are cut towards zero: 2.9 gives 2,
    // -2.9 gives -2, and true gives 1. Gains are held between -60 and 0, so 1.5e3 becomes 0 and
    // -75 becomes -60.
    const Case cases[] = {
        { R"({"videoUrl":"","packageId":7})", 0, 7, 0.0f, -60.0f },
        { R"({"videoUrl":"","packageId":7,"sections":null,"extra":[1,{"x":2}]})", 0, 7, 0.0f, -60.0f },
        { R"({"videoUrl":"","packageId":true,"scoreTrackSettings":{"gain":-3},"sourceTrackSettings":{}})", 0, 1, -3.0f, 0.0f },
        { R"({"videoUrl":"","packageId":2.9,"scoreTrackSettings":{"gain":"loud"},"sourceTrackSettings":{"gain":null}})", 0, 2, 0.0f, 0.0f },
        { R"({"videoUrl":"","packageId":-2.9,"scoreTrackSettings":5,"sourceTrackSettings":{"gain":1.5e3}})", 0, -2, 0.0f, 0.0f },
        // Gains beyond the volume control's range are brought into it.
        { R"({"videoUrl":"","packageId":7,"scoreTrackSettings":{"gain":1e300},"sourceTrackSettings":{"gain":-1e300}})", 0, 7, 0.0f, -60.0f },
        { R"({"videoUrl":"","packageId":7,"scoreTrackSettings":{"gain":-75},"sourceTrackSettings":{"gain":-59.5}})", 0, 7, -60.0f, -59.5f },
        { R"({"videoUrl":"","packageId":7,"sections":[{"timeMarker":{"scoreTime":"3.0","type":"Climax","usesTheme":false}},)"
          R"({"timeMarker":{"scoreTime":"1.0","type":"Silence","usesTheme":true}}]})", 2, 7, 0.0f, -60.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        ProjectData project;
        project.projectFromJson (json::parse (c.text), catalogue.assets);
        EXPECT_EQ (project.sections.size(), c.sections);
        EXPECT_EQ (project.packageId, c.packageId);
        EXPECT_EQ (project.scoreTrackSettings.gain, c.musicGain);
        EXPECT_EQ (project.sourceTrackSettings.gain, c.videoGain);

        // The text lists Climax at 3.0 before Silence at 1.0, so the order has to change.
        if (c.sections == 2)
        {
            EXPECT_EQ (project.sections.at (0)->type, Silence); // sorted by start
        }
    }
}

TEST (ProjectData, AFailedReadChangesNothing)
{
    // Most rows name package 9, which the catalogue has, while 7 is selected. A read that stored
    // the id or selected the package before checking the rest would show up below.
    const char* cases[] = {
        R"({"packageId":9})",
        R"({"videoUrl":5,"packageId":9})",
        R"({"videoUrl":""})",
        R"({"videoUrl":"","packageId":"9"})",
        R"({"videoUrl":"","packageId":1e300})",
        R"({"videoUrl":"","packageId":9,"sections":[{"timeMarker":{"scoreTime":".5","type":"Climax","usesTheme":false}}]})",
        R"({"videoUrl":"","packageId":9,"sections":[{"timeMarker":{"scoreTime":"","type":"Climax","usesTheme":1}}]})",
        R"({"videoUrl":"","packageId":9,"sections":[{"scoreTime":"","type":"Climax","usesTheme":false}]})",
        R"({"videoUrl":"","packageId":9,"score":{"parts":[{"currentPartName":"","eventCount":0,"eventList":null,"loopCount":0,"loopList":null,"theme":-1}]}})",
        R"({"videoUrl":"","packageId":9,"score":{"events":[{"audioFileId":1,"fadeOutTime":"","length":"","start":"1.x.9999999999"}]}})",
        R"({"videoUrl":"","packageId":9,"score":[]})",
        R"("just text")",
        R"([{"videoUrl":"","packageId":9}])",
    };

    FakeCatalogue catalogue;
    auto project = makeProject (catalogue);
    const auto before = projectToJson (project).dump();

    // One project goes through all rows, so the text taken before the loop holds for each of them.
    for (const auto* text : cases)
    {
        SCOPED_TRACE (text);
        EXPECT_ANY_THROW (project.projectFromJson (json::parse (text), catalogue.assets));
        EXPECT_EQ (projectToJson (project).dump(), before);
        EXPECT_EQ (catalogue.assets.selectedPackage, &catalogue.package (7));
    }
}

TEST (ProjectData, SamplesResolveInTheDocumentsPackage)
{
    FakeCatalogue catalogue;
    // Ids 1, 40 and 41 exist in package 9, while 77 does not. Package 7 has 1 but neither 40 nor
    // 41.
    const auto document = [] (int packageId)
    {
        return json::parse (R"({"videoUrl":"","packageId":)" + std::to_string (packageId) + R"(,"sections":[)"
                            R"({"timeMarker":{"scoreTime":"","type":"Start","usesTheme":false}}],"score":{"events":[)"
                            R"({"audioFileId":1,"fadeOutTime":"","length":"1.0","start":""},)"
                            R"({"audioFileId":41,"fadeOutTime":"","length":"1.0","start":""}],)"
                            R"("parts":[{"currentPartName":"X","eventCount":2,"eventList":[41,77],"loopCount":2,"loopList":[40,1],"theme":-1}]}})");
    };

    // Package 9 is found: it is selected and resolves every id it has.
    ProjectData project;
    project.projectFromJson (document (9), catalogue.assets);
    EXPECT_EQ (catalogue.assets.selectedPackage, &catalogue.package (9));
    EXPECT_EQ (project.score.events[0].sample, catalogue.sample (9, 1));
    EXPECT_EQ (project.score.events[1].sample, catalogue.sample (9, 41));
    EXPECT_EQ (project.score.parts[0].loopList, (std::vector<Sample*> { catalogue.sample (9, 40), catalogue.sample (9, 1) }));
    // Id 77 is not found, so its place is taken by the sonic logo and the list keeps its length.
    EXPECT_EQ (project.score.parts[0].eventList, (std::vector<Sample*> { catalogue.sample (9, 41), catalogue.sonicLogo (9) }));

    // An unknown package keeps the selection; ids resolve there, and what is
    // not found plays the selected package's sonic logo.
    catalogue.assets.selectedPackage = &catalogue.package (7);
    project.projectFromJson (document (33), catalogue.assets);
    // The document keeps the id it names even when no such package is found.
    EXPECT_EQ (project.packageId, 33);
    EXPECT_EQ (catalogue.assets.selectedPackage, &catalogue.package (7));
    EXPECT_EQ (project.score.events[0].sample, catalogue.sample (7, 1));
    EXPECT_EQ (project.score.events[1].sample, catalogue.sonicLogo (7));
    EXPECT_EQ (project.score.parts[0].loopList, (std::vector<Sample*> { catalogue.sample (7, 1) }));

    // Nothing selected and nothing found: no sample to play, so the events
    // are dropped rather than left without a sample.
    catalogue.assets.selectedPackage = nullptr;
    project.projectFromJson (document (33), catalogue.assets);
    EXPECT_EQ (catalogue.assets.selectedPackage, nullptr);
    // The project still held two events from the read before, so an empty list also shows that the
    // old score was replaced.
    EXPECT_TRUE (project.score.events.empty());
    EXPECT_TRUE (project.score.parts[0].eventList.empty());
    EXPECT_TRUE (project.score.parts[0].loopList.empty());
}
