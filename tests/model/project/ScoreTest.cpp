/*
 * Checks how a score is written as JSON text and read back, and the small helpers that work on its
 * lists of samples. Samples are written as bare numeric ids, so reading needs a package to look
 * them up in, and the sections are passed in separately because the text holds nothing about them.
 * FakeCatalogue supplies the packages. Samples are compared by pointer, so a score has to be built
 * and read against the same catalogue. Bad input is expected to end in one of three families of
 * exception, which expectFailure tells apart.
 */
#include "model/project/Score.h"

#include "support/FakeCatalogue.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using nlohmann::json;

// Each call constructs new sections, and a new Section takes a new id, so a test that compares ids
// must keep one result and use it throughout.
std::vector<Section> twoSections()
{
    Section start (Start);
    Section climax (Climax);
    climax.scoreTime = { 2, 1, 0.0 };
    return { start, climax };
}

// jsonError covers all that the JSON library throws, its own out_of_range included, since that
// derives from json::exception and not from std::out_of_range.
enum class Failure
{
    jsonError,
    invalidArgument,
    outOfRange
};

// Runs read and passes when its exception belongs to the expected family. Each catch compares its
// own kind with expected, so a wrong one of the three fails with its message, while any other type
// leaves the function and is reported by the test framework.
void expectFailure (const std::function<void()>& read, Failure expected)
{
    try
    {
        read();
        // Reached when read returns normally; without it, bad input that is accepted would pass.
        ADD_FAILURE() << "no exception";
    }
    catch (const json::exception& e)
    {
        EXPECT_EQ (expected, Failure::jsonError) << e.what();
    }
    catch (const std::invalid_argument& e)
    {
        EXPECT_EQ (expected, Failure::invalidArgument) << e.what();
    }
    catch (const std::out_of_range& e)
    {
        EXPECT_EQ (expected, Failure::outOfRange) << e.what();
    }
}
} // namespace

TEST (Score, EmptyScoreIsWrittenWithNullLists)
{
    FakeCatalogue catalogue;
    EXPECT_EQ (scoreToJson (Score {}).dump(), R"({"events":null,"parts":null})");

    const auto read = scoreFromJson (json::parse (R"({"events":null,"parts":null})"), catalogue.assets, twoSections());
    EXPECT_TRUE (read.events.empty());
    EXPECT_TRUE (read.parts.empty());

    // Absent keys count the same as null, so an object with neither list gives an empty score and
    // no error.
    const auto missing = scoreFromJson (json::object(), catalogue.assets, twoSections());
    EXPECT_TRUE (missing.events.empty());
    EXPECT_TRUE (missing.parts.empty());
}

TEST (Score, WrittenTextAndReadBack)
{
    FakeCatalogue catalogue;
    const auto sections = twoSections();

    Score score;
    // The braces fill start, length, sample and fadeOutTime in that order. The offsets 0.4 and
    // 0.125 are there to be lost: the length becomes "1.3", and a fade-out at bar 0, beat 0
    // becomes an empty text.
    score.events.push_back ({ {}, { 1, 3, 0.4 }, catalogue.sample (7, 1), { 0, 0, 0.125 } });
    score.events.push_back ({ { 2, 1, 0.0 }, { 1, 0, 0.0 }, catalogue.sonicLogo (7), {} });

    // After the section come loopCount and eventCount. They are stored as given and need not match
    // the lists: this part says 3 loops and holds two.
    ScorePart first (sections[0], 3, 1);
    first.theme = catalogue.sample (7, 3);
    first.loopList = { catalogue.sample (7, 1), catalogue.sample (7, 2) };
    first.eventList = { catalogue.sample (7, 12) };
    first.currentPartName = "A";
    score.parts.push_back (first);

    ScorePart second (sections[1], 5, 2);
    second.loopList = { catalogue.sample (7, 1) };
    // isLast has no key in the text, so it is set here to show that it comes back as false.
    second.isLast = true;
    score.parts.push_back (second);

    const auto text = scoreToJson (score).dump();
    // The whole text is compared, so the order of keys matters; the library's default object keeps
    // them sorted. A null theme is written as -1, and the empty eventList of the second part as
    // null while its eventCount stays 2.
    EXPECT_EQ (text, R"({"events":[{"audioFileId":1,"fadeOutTime":"","length":"1.3","start":""},)"
                     R"({"audioFileId":500,"fadeOutTime":"","length":"1.0","start":"2.1"}],)"
                     R"("parts":[{"currentPartName":"A","eventCount":1,"eventList":[12],"loopCount":3,"loopList":[1,2],"theme":3},)"
                     R"({"currentPartName":"","eventCount":2,"eventList":null,"loopCount":5,"loopList":[1],"theme":-1}]})");

    // A part gets its section by position, so the same vector goes in again for the ids to match
    // below.
    const auto read = scoreFromJson (json::parse (text), catalogue.assets, sections);

    ASSERT_EQ (read.events.size(), 2u);
    EXPECT_EQ (read.events[0].length.toBeats(), 7.0); // the fraction of a beat is not stored
    EXPECT_EQ (read.events[0].fadeOutTime.toBeats(), 0.0);
    EXPECT_EQ (read.events[0].start.toBeats(), 0.0);
    EXPECT_EQ (read.events[0].sample, catalogue.sample (7, 1));
    EXPECT_EQ (read.events[1].start.toBeats(), 9.0);
    EXPECT_EQ (read.events[1].sample, nullptr); // the sonic logo is not a package sample

    ASSERT_EQ (read.parts.size(), 2u);
    EXPECT_EQ (read.parts[0].theme, catalogue.sample (7, 3));
    EXPECT_EQ (read.parts[0].loopList, first.loopList);
    EXPECT_EQ (read.parts[0].eventList, first.eventList);
    EXPECT_EQ (read.parts[0].currentPartName, "A");
    EXPECT_EQ (read.parts[0].loopCount, 3);
    EXPECT_EQ (read.parts[0].section.id, sections[0].id);
    EXPECT_EQ (read.parts[1].theme, nullptr);
    EXPECT_TRUE (read.parts[1].eventList.empty());
    EXPECT_EQ (read.parts[1].eventCount, 2);
    EXPECT_EQ (read.parts[1].section.type, Climax);
    EXPECT_FALSE (read.parts[1].isLast);
}

TEST (Score, SampleIdsResolveInTheGivenPackage)
{
    FakeCatalogue catalogue;

    struct Case
    {
        // Pasted into the JSON as it stands, so it is a bare literal and not a quoted string,
        // which would be refused.
        const char* id;
        int package;
        int expected; // 0: no sample
    };

    // true converts to 1 and a fraction is cut off towards zero, so 12.9 finds sample 12, while
    // -12.9 becomes -12 and finds nothing. Id 40 is found in package 9 but not in 7, so the lookup
    // stays within the package passed in.
    const Case cases[] = {
        { "1", 7, 1 },
        { "true", 7, 1 },
        { "12.9", 7, 12 },
        { "-12.9", 7, 0 },
        { "40", 7, 0 },
        { "40", 9, 40 },
        { "500", 7, 0 }, // the sonic logo is not among the package's samples
        { "1", 0, 0 },   // no package
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.id) + " in " + std::to_string (c.package));
        // A null package is legal input: the event is still read, with a null sample.
        const auto* package = c.package != 0 ? &catalogue.package (c.package) : nullptr;
        const auto text = std::string (R"({"events":[{"audioFileId":)") + c.id + R"(,"fadeOutTime":"","length":"","start":""}]})";
        const auto score = scoreFromJson (json::parse (text), package, twoSections());
        ASSERT_EQ (score.events.size(), 1u);
        EXPECT_EQ (score.events[0].sample, c.expected != 0 ? catalogue.sample (c.package, c.expected) : nullptr);
    }
}

TEST (Score, UnresolvedLoopsAreDroppedAndUnresolvedEventsKept)
{
    FakeCatalogue catalogue;
    const auto text = R"({"parts":[{"currentPartName":"A","eventCount":2,"eventList":[99,12],"loopCount":3,"loopList":[1,99,2],"theme":99}]})";
    const auto score = scoreFromJson (json::parse (text), catalogue.assets, twoSections());

    ASSERT_EQ (score.parts.size(), 1u);
    const auto& part = score.parts[0];
    EXPECT_EQ (part.theme, nullptr);
    // Id 99 leaves no gap among the loops, so [1,99,2] gives two entries.
    EXPECT_EQ (part.loopList, (std::vector<Sample*> { catalogue.sample (7, 1), catalogue.sample (7, 2) }));
    // Here the unknown id stays as a null pointer and sample 12 keeps its index 1, so code that
    // walks eventList must expect nulls.
    EXPECT_EQ (part.eventList, (std::vector<Sample*> { nullptr, catalogue.sample (7, 12) }));
}

TEST (Score, ScoreWithMissingSamplesStillSaves)
{
    FakeCatalogue catalogue;
    Score score;
    score.events.push_back ({ {}, { 1, 0, 0.0 }, nullptr, {} });
    score.events.push_back ({ {}, { 1, 0, 0.0 }, catalogue.sample (7, 12), {} });

    ScorePart part (Section (Start), 3, 1);
    part.loopList = { nullptr, catalogue.sample (7, 2), nullptr };
    part.eventList = { nullptr };
    score.parts.push_back (part);

    // Null samples are left out on writing: the first event vanishes, the loops shrink to [2], and
    // an eventList holding just a null is written like an empty one. The counts 3 and 1 are kept.
    // An unresolved event therefore survives reading but not the next save.
    EXPECT_EQ (scoreToJson (score).dump(),
               R"({"events":[{"audioFileId":12,"fadeOutTime":"","length":"1.0","start":""}],)"
               R"("parts":[{"currentPartName":"","eventCount":1,"eventList":null,"loopCount":3,"loopList":[2],"theme":-1}]})");
    // Written on its own, the same event gets the id -1; leaving it out is the work of
    // scoreToJson.
    EXPECT_EQ (scoreEventToJson (score.events[0])["audioFileId"], -1);
}

TEST (Score, MalformedScoresAreRefused)
{
    FakeCatalogue catalogue;

    struct Case
    {
        const char* text;
        Failure failure;
    };

    const char* goodEvent = R"({"audioFileId":1,"fadeOutTime":"","length":"1.0","start":""})";
    const char* goodPart = R"({"currentPartName":"A","eventCount":1,"eventList":[12],"loopCount":3,"loopList":[1],"theme":3})";
    // Shows that the unchanged event and part are accepted, so that a refusal below comes from
    // what a case changes and not from the text it shares with them.
    ASSERT_NO_THROW (scoreFromJson (json::parse (std::string ("{\"events\":[") + goodEvent + "],\"parts\":[" + goodPart + "]}"),
                                    catalogue.assets, twoSections()));

    // A missing key or a wrong JSON type is a jsonError, a time text that does not start with a
    // number is an invalid_argument, and a number too large for an int is a std::out_of_range,
    // whether it comes as text (99999999999) or as a JSON number (1e300, 2.5e10).
    const Case cases[] = {
        { R"({"events":[{"audioFileId":1,"fadeOutTime":"","length":"1.0"}]})", Failure::jsonError },
        { R"({"events":[{"audioFileId":1,"fadeOutTime":"","length":"1.0","start":5}]})", Failure::jsonError },
        { R"({"events":[{"audioFileId":"1","fadeOutTime":"","length":"1.0","start":""}]})", Failure::jsonError },
        { R"({"events":[{"fadeOutTime":"","length":"1.0","start":""}]})", Failure::jsonError },
        { R"({"events":[{"audioFileId":1,"fadeOutTime":"","length":"1.0","start":".5"}]})", Failure::invalidArgument },
        { R"({"events":[{"audioFileId":1,"fadeOutTime":"x","length":"1.0","start":""}]})", Failure::invalidArgument },
        { R"({"events":[{"audioFileId":1,"fadeOutTime":"","length":"99999999999","start":""}]})", Failure::outOfRange },
        { R"({"events":[{"audioFileId":1e300,"fadeOutTime":"","length":"1.0","start":""}]})", Failure::outOfRange },
        { R"({"events":[5]})", Failure::jsonError },
        { R"({"events":"many"})", Failure::jsonError },
        { R"({"parts":[{"eventCount":1,"eventList":[12],"loopCount":3,"loopList":[1],"theme":3}]})", Failure::jsonError },
        { R"({"parts":[{"currentPartName":"A","eventCount":1,"eventList":[12],"loopCount":3,"loopList":["1"],"theme":3}]})", Failure::jsonError },
        { R"({"parts":[{"currentPartName":"A","eventCount":1,"eventList":[12],"loopCount":3,"loopList":[1]}]})", Failure::jsonError },
        { R"({"parts":[{"currentPartName":"A","eventCount":1,"eventList":[12],"loopCount":2.5e10,"loopList":[1],"theme":3}]})", Failure::outOfRange },
        { R"({"parts":[{"currentPartName":"A","eventCount":1,"eventList":{"a":[]},"loopCount":3,"loopList":[1],"theme":3}]})", Failure::jsonError },
        { R"([1,2])", Failure::jsonError },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        // json::parse runs inside the lambda, and its syntax errors are json::exceptions too. The
        // texts must stay valid JSON, or a jsonError case would pass without reaching
        // scoreFromJson.
        expectFailure ([&] { scoreFromJson (json::parse (c.text), catalogue.assets, twoSections()); }, c.failure);
    }
}

TEST (Score, PartsAreMatchedToSectionsInOrder)
{
    FakeCatalogue catalogue;
    const std::string part = R"({"currentPartName":"","eventCount":0,"eventList":null,"loopCount":0,"loopList":null,"theme":-1})";
    // Builds a score of count equal parts, with a comma before each but the first, as JSON allows
    // no trailing one.
    const auto parts = [&part] (int count)
    {
        std::string list;

        for (int i = 0; i < count; ++i)
            list += (i > 0 ? "," : "") + part;

        return json::parse (R"({"parts":[)" + list + "]}");
    };

    const auto sections = twoSections();
    // Fewer parts than sections are accepted. With three parts the last has no section left, and
    // the reading ends in std::out_of_range instead of dropping it.
    EXPECT_EQ (scoreFromJson (parts (1), catalogue.assets, sections).parts.size(), 1u);
    EXPECT_EQ (scoreFromJson (parts (2), catalogue.assets, sections).parts[1].section.id, sections[1].id);
    EXPECT_THROW (scoreFromJson (parts (3), catalogue.assets, sections), std::out_of_range);
}

TEST (Score, MovingAPartEmptiesTheSource)
{
    FakeCatalogue catalogue;
    Section section (Climax);
    section.partNames = { "A", "B" };

    ScorePart part (section, 5, 2);
    part.loopList = { catalogue.sample (7, 1) };
    part.eventList = { catalogue.sample (7, 12) };
    part.currentPartName = "A";

    ScorePart moved (std::move (part));
    EXPECT_EQ (moved.loopList.size(), 1u);
    EXPECT_EQ (moved.section.partNames.size(), 2u);
    EXPECT_EQ (moved.section.id, section.id);
    EXPECT_EQ (moved.currentPartName, "A");
    // Reading part after the move is intended. The standard leaves a moved-from std::string in an
    // unspecified state, but ScorePart is held to more: its source ends up empty, including the
    // partNames inside its section.
    EXPECT_TRUE (part.loopList.empty());
    EXPECT_TRUE (part.eventList.empty());
    EXPECT_TRUE (part.currentPartName.empty());
    EXPECT_TRUE (part.section.partNames.empty());

    // Starts with another section and other counts, so that the checks below show the move
    // assignment replacing them.
    ScorePart assigned (Section (Start), 0, 0);
    assigned = std::move (moved);
    EXPECT_EQ (assigned.section.id, section.id);
    EXPECT_EQ (assigned.loopCount, 5);
    EXPECT_TRUE (moved.loopList.empty());
    EXPECT_TRUE (moved.section.partNames.empty());
}

TEST (Score, SampleListHelpers)
{
    FakeCatalogue catalogue;
    auto* drums = catalogue.sample (7, 1);   // kick, snare; A, B
    auto* bass = catalogue.sample (7, 2);    // bass; B, C
    auto* theme = catalogue.sample (7, 3);   // piano; A
    auto* crash = catalogue.sample (7, 12);  // cymbal; no parts

    // Names come in order of first appearance, without repeats: bass gives B and C, crash nothing,
    // drums adds A because B is already there, and theme adds nothing new.
    EXPECT_EQ (collectPartNames ({ bass, crash, drums, theme }), (std::vector<std::string> { "B", "C", "A" }));
    EXPECT_TRUE (collectPartNames ({}).empty());

    struct Case
    {
        std::vector<Sample*> samples;
        std::vector<std::string> tags;
        bool expected;
    };

    // One match between a sample and a tag is enough, as piano is in the last case. Case counts,
    // so Kick does not match kick, and an empty list on either side gives false.
    const Case cases[] = {
        { { drums, bass }, { "bass" }, true },
        { { drums }, { "Kick" }, false },
        { { drums }, {}, false },
        { {}, { "kick" }, false },
        { { crash, theme }, { "snare", "piano" }, true },
    };

    for (const auto& c : cases)
        EXPECT_EQ (loopSharesInstrument (c.samples, c.tags), c.expected);

    ScorePart part (Section (Start), 3, 1);
    part.loopList = { drums, bass };
    // Without a theme the result is just the loops, with no null at the end; a theme is appended
    // after them.
    EXPECT_EQ (loopsWithTheme (part), (std::vector<Sample*> { drums, bass }));
    part.theme = theme;
    EXPECT_EQ (loopsWithTheme (part), (std::vector<Sample*> { drums, bass, theme }));
}
