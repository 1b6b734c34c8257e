/*
 * Checks what the five catalogue documents have in common when they are built from JSON text:
 * which texts are unreadable, how a root array, object or single value becomes records, and what a
 * failed or ignored merge leaves behind. A table of builders runs the same texts against the five
 * kinds, with the record count as the common result. Unreadable text is expected to throw
 * json::parse_error, while remarks about single records go to the alert object passed in beside
 * the text.
 */
#include "model/catalogue/AudioDataWrapper.h"
#include "model/catalogue/FxPacksWrapper.h"
#include "model/catalogue/FxSampleWrapper.h"
#include "model/catalogue/PackagesWrapper.h"
#include "model/catalogue/TagsWrapper.h"
#include "model/project/JsonReading.h"

#include "support/RecordingAlert.h"

#include <gtest/gtest.h>

#include <functional>

using nlohmann::json;

namespace
{
/** Builds each kind of document from a text and gives its record count. */
const struct
{
    // Label for SCOPED_TRACE, so that a failure inside the loops tells which document it came
    // from.
    const char* kind;
    // The wrapper is a temporary, so just the count outlives the call; an exception from its
    // constructor passes straight through to the caller.
    std::function<size_t (const std::string&, AlertBase*)> build;
} documentKinds[] = {
    { "samples", [] (const std::string& t, AlertBase* a) { return AudioDataWrapper (t, a).samples.size(); } },
    { "packages", [] (const std::string& t, AlertBase* a) { return PackagesWrapper (t, a).packages.size(); } },
    { "tags", [] (const std::string& t, AlertBase* a) { return TagsWrapper (t, a).collections.size(); } },
    { "fxPacks", [] (const std::string& t, AlertBase* a) { return FxPacksWrapper (t, a).fxPacks.size(); } },
    { "fxSamples", [] (const std::string& t, AlertBase* a) { return FxSampleWrapper (t, a).samples.size(); } },
};
} // namespace

TEST (JsonWrapper, EveryDocumentParsesOneValueAndVisitsItLikeTheLibrary)
{
    // The elements carry a positive tempo because a package without one is refused. The
    // two-element row uses different ids and names because a repeated package id is dropped and
    // tag collections are keyed by name; otherwise the kinds would not agree on 2.
    const struct
    {
        const char* text;
        int records; // -1: parse error
    } cases[] = {
        { "", -1 },
        { "   ", -1 },
        { "[{\"id\": 1, \"tempo\": 90}] x", -1 },
        { "[", -1 },
        { "[]", 0 },
        { "null", 0 },
        { " [ {\"id\": 1, \"tempo\": 90, \"name\": \"a\"}, {\"id\": 2, \"tempo\": 90, \"name\": \"b\"} ] ", 2 },
        { "{\"x\": {\"id\": 1, \"tempo\": 90}}", 1 },
    };

    for (const auto& kind : documentKinds)
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (std::string (kind.kind) + " from \"" + c.text + "\"");
            AlertBase alert;

            // The negative mark has to be tested first: cast to size_t, -1 would become a huge
            // count.
            if (c.records < 0)
                EXPECT_THROW (kind.build (c.text, &alert), json::parse_error);
            else
                EXPECT_EQ (kind.build (c.text, &alert), static_cast<size_t> (c.records));
        }
    }
}

TEST (JsonWrapper, RootObjectGivesMembersInByteOrderAndRootValueGivesOneRecord)
{
    RecordingAlert alert;
    const AudioDataWrapper byName (R"({"b": {"name": "b.wav", "type": "loop", "subType": "drums"},
                                       "B": {"name": "B.wav", "type": "event", "subType": "fill"},
                                       "a": {"name": "a.wav", "type": "loop", "subType": "chords"}})", &alert);
    ASSERT_EQ (byName.samples.size(), 3u);
    // The library keeps object members sorted by key, so the order in the text is lost: "B" (0x42)
    // comes before "a" (0x61) and "b" (0x62).
    EXPECT_EQ (byName.samples[0]->name, "B.wav");
    EXPECT_EQ (byName.samples[1]->name, "a.wav");
    EXPECT_EQ (byName.samples[2]->name, "b.wav");
    EXPECT_TRUE (alert.getReports().empty());

    // A number at the root is visited as one element. It has no keys, so the record takes the
    // defaults, and its empty type raises one alert.
    const AudioDataWrapper single ("42", &alert);
    ASSERT_EQ (single.samples.size(), 1u);
    EXPECT_EQ (single.samples[0]->id, 0);
    EXPECT_EQ (single.samples[0]->packId, 0);
    EXPECT_EQ (single.samples[0]->name, "");
    EXPECT_EQ (alert.getMessages(), (std::vector<std::string> { "File :  / type : " }));
}

TEST (JsonWrapper, BaseAndTagDocumentIgnoreDownloadInformation)
{
    TagsWrapper tags (R"([{"id": 1, "name": "Mood", "tags": "Calm"}])", nullptr);
    // The text would fail to parse, so the lack of an exception shows that the tag document does
    // not even read it.
    tags.updateFromJson ("not json at all");
    EXPECT_EQ (tags.collections.at ("Mood").tags, (std::vector<std::string> { "Calm" }));
    EXPECT_TRUE (tags.json.is_array());
}

TEST (JsonWrapper, TextNestedTooDeeplyIsUnreadableForEveryDocumentAndMerge)
{
    // A samples element carrying a member nested thirty thousand deep: read
    // whole, copying it into a record would recurse once per level.
    const auto deepMember = std::string (30000, '[') + std::string (30000, ']');
    const auto deepText = R"([{"id": 1, "name": "deep.wav", "type": "loop", "subType": "drums", "extra": )" + deepMember + "}]";

    for (const auto& kind : documentKinds)
    {
        SCOPED_TRACE (kind.kind);
        RecordingAlert alert;
        EXPECT_THROW (kind.build (deepText, &alert), json::parse_error);
        // No alert either: the parse fails before a record is built.
        EXPECT_TRUE (alert.getReports().empty());
    }

    // The merges parse before they change anything.
    const auto deepUrls = R"([{"id": 1, "sampleUrl": "https://x.test/a.wav", "imageUrl": "https://x.test/c.png", "extra": )" + deepMember + "}]";
    // These three hold a record with id 1, the id used in deepUrls, so an address written before
    // the parse failed would show up in the checks below.
    AudioDataWrapper samples (R"([{"id": 1, "name": "a.wav", "type": "loop", "subType": "drums"}])", nullptr);
    PackagesWrapper packages (R"([{"id": 1, "tempo": 90, "name": "P"}])", nullptr);
    FxSampleWrapper fxSamples (R"([{"id": 1, "name": "w.wav"}])", nullptr);
    FxPacksWrapper fxPacks ("[]", nullptr);

    EXPECT_THROW (samples.updateFromJson (deepUrls), json::parse_error);
    EXPECT_THROW (packages.updateFromJson (deepUrls), json::parse_error);
    EXPECT_THROW (fxSamples.updateFromJson (deepUrls), json::parse_error);
    EXPECT_THROW (fxPacks.updateFromJson (deepUrls), json::parse_error);
    EXPECT_EQ (samples.samples[0]->sampleUrl, "");
    EXPECT_EQ (packages.packages[0].imageUrl, "");
    EXPECT_EQ (fxSamples.samples[0]->sampleUrl, "");

    // An element nested as deep as the limit allows still reads.
    const auto allowed = R"([{"id": 1, "name": "ok.wav", "type": "loop", "subType": "drums", "extra": )"
                         + std::string (maximumJsonDepth - 2, '[') + "1" + std::string (maximumJsonDepth - 2, ']') + "}]";
    // The root array and the element object use up two levels, hence maximumJsonDepth - 2 brackets
    // around the 1.
    EXPECT_EQ (AudioDataWrapper (allowed, nullptr).samples.size(), 1u);
}
