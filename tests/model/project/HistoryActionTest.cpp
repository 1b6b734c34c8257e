/*
 * Checks HistoryAction, which holds the project data together with a type and a timestamp, either
 * as a plain history entry or as a named, coloured snapshot made from one. The tests follow it
 * through JSON in both directions, into the line of text shown for it, and through ordering by
 * time. The catalogue is passed in for reading and describing, since the project data refers to
 * its package by id and the name has to be looked up. Many cases start from one stored snapshot
 * and replace or erase single fields.
 */
#include "model/project/HistoryAction.h"

#include "support/FakeCatalogue.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace
{
using nlohmann::json;

// The keys are sorted and there is no spacing because dump writes objects that way; the round trip
// compares the whole text, so an edit here must keep both. The adjacent literals join into one
// string.
const char* snapshotText =
    R"({"color":"f102030","event":"Reshuffle","projectData":{"packageId":9,"score":{"events":null,"parts":null},)"
    R"("scoreTrackSettings":{"gain":0.0},"sections":[{"timeMarker":{"scoreTime":"","type":"Start","usesTheme":false}}],)"
    R"("sourceTrackSettings":{"gain":-60.0},"videoUrl":""},"snapshotName":"Première prise ✓","timestamp":1780000000123})";

// Changes the time zone of the whole process; tzset makes the C library pick up the new value, so
// local times format the same on machines in different zones.
void useUtc()
{
    ::setenv ("TZ", "UTC", 1);
    ::tzset();
}
} // namespace

TEST (HistoryAction, SnapshotRoundTrip)
{
    FakeCatalogue catalogue;
    const auto snapshot = HistoryAction::fromJson (json::parse (snapshotText), catalogue.assets);

    EXPECT_TRUE (snapshot.isSnapshot());
    EXPECT_EQ (snapshot.getTimestamp(), 1780000000123);
    // The stored text has seven hex digits: "f102030" reads as 0x0f102030, and writing it back
    // adds no leading zero.
    EXPECT_EQ (snapshot.getColour(), juce::Colour (0x0f102030));
    EXPECT_EQ (snapshot.getType(), HistoryActionType::Reshuffle);
    // The bytes are marked as UTF-8 because a juce::String made from a plain char pointer expects
    // ASCII.
    EXPECT_EQ (snapshot.getSnapshotName(), juce::String (juce::CharPointer_UTF8 ("Premi\xc3\xa8re prise \xe2\x9c\x93")));
    EXPECT_EQ (snapshot.getProjectData().packageId, 9);
    EXPECT_EQ (snapshot.toJson().dump(), snapshotText);

    // Reading a snapshot selects nothing: the document being opened decides.
    EXPECT_EQ (catalogue.assets.selectedPackage, &catalogue.package (7));
}

TEST (HistoryAction, EntriesAndSnapshotsOfThem)
{
    ProjectData document;
    document.packageId = 9;

    // Taken before the entry is made. The checks use "not earlier" because several of these calls
    // can fall into the same millisecond.
    const auto before = juce::Time::currentTimeMillis();
    const HistoryAction entry (document, HistoryActionType::MoveSection);
    EXPECT_FALSE (entry.isSnapshot());
    EXPECT_GE (entry.getTimestamp(), before);
    EXPECT_EQ (entry.getColour(), juce::Colour());
    EXPECT_TRUE (entry.getSnapshotName().isEmpty());

    // The snapshot takes over the type and project data of the entry and adds a name and a colour.
    const HistoryAction snapshot (entry, "Take", juce::Colours::red);
    EXPECT_TRUE (snapshot.isSnapshot());
    EXPECT_EQ (snapshot.getType(), HistoryActionType::MoveSection);
    EXPECT_EQ (snapshot.getProjectData().packageId, 9);
    EXPECT_GE (snapshot.getTimestamp(), entry.getTimestamp());
    // The colour is written as alpha, red, green, blue in hex: opaque red is "ffff0000", while the
    // default transparent colour shrinks to "0".
    EXPECT_EQ (snapshot.toJson()["color"], "ffff0000");
    EXPECT_EQ (snapshot.toJson()["event"], "MoveSection");
    EXPECT_EQ (HistoryAction (entry, "Clear", juce::Colour()).toJson()["color"], "0");
}

TEST (HistoryAction, TypeNames)
{
    // Thirteen types numbered 0 to 12, checked from value to name and back. Adding a type means
    // changing this count, the loop bound and the out-of-range value 13 below.
    EXPECT_EQ (historyActionsByName().size(), 13u);

    for (int i = 0; i <= 12; ++i)
    {
        const auto type = static_cast<HistoryActionType> (i);
        EXPECT_EQ (historyActionsByName().at (historyActionName (type)), type);
    }

    EXPECT_EQ (historyActionName (HistoryActionType::Reshuffle), "Reshuffle");
    // A number outside the list is named "None", but its display text is empty.
    EXPECT_EQ (historyActionName (static_cast<HistoryActionType> (13)), "None");
    EXPECT_EQ (historyActionName (static_cast<HistoryActionType> (-1)), "None");
    EXPECT_EQ (historyActionDisplayText (HistoryActionType::VolumeChange), "Change volume");
    EXPECT_EQ (historyActionDisplayText (HistoryActionType::Reshuffle), "Reshuffle section");
    EXPECT_EQ (historyActionDisplayText (static_cast<HistoryActionType> (13)), "");
}

TEST (HistoryAction, ReadingStoredFields)
{
    FakeCatalogue catalogue;
    // Parses a new copy for each call, so one case cannot affect the next.
    const auto withField = [] (const char* key, json value)
    {
        auto document = json::parse (snapshotText);
        document[key] = std::move (value);
        return document;
    };

    struct Case
    {
        const char* key;
        const char* value;
        HistoryActionType type;
        juce::uint32 colour;
        int64_t timestamp;
    };

    // Characters that are not hex digits are skipped in a colour: "#FF-00 zz 11 22 33" leaves
    // FF00112233, of which the last eight digits count, giving 0x00112233. "grün?" has none and
    // gives 0. An unknown event name becomes None without an exception, a fractional timestamp
    // loses its fraction, and true counts as 1.
    const Case cases[] = {
        { "event", R"("Reshuffle")", HistoryActionType::Reshuffle, 0x0f102030, 1780000000123 },
        { "event", R"("Shuffle")", HistoryActionType::None, 0x0f102030, 1780000000123 },
        { "color", R"("#FF-00 zz 11 22 33")", HistoryActionType::Reshuffle, 0x00112233, 1780000000123 },
        { "color", R"("grün?")", HistoryActionType::Reshuffle, 0, 1780000000123 },
        { "timestamp", "1780000000123.9", HistoryActionType::Reshuffle, 0x0f102030, 1780000000123 },
        { "timestamp", "true", HistoryActionType::Reshuffle, 0x0f102030, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.key) + " " + c.value);
        const auto read = HistoryAction::fromJson (withField (c.key, json::parse (c.value)), catalogue.assets);
        EXPECT_EQ (read.getType(), c.type);
        EXPECT_EQ (read.getColour().getARGB(), c.colour);
        EXPECT_EQ (read.getTimestamp(), c.timestamp);
    }

    // These keys are required: a stored snapshot gets no defaults for them, and a missing key
    // raises the same json::type_error as a value of the wrong type.
    for (const auto* key : { "color", "event", "snapshotName", "timestamp", "projectData" })
    {
        SCOPED_TRACE (key);
        auto missing = json::parse (snapshotText);
        missing.erase (key);
        EXPECT_THROW (HistoryAction::fromJson (missing, catalogue.assets), json::type_error);
        EXPECT_THROW (HistoryAction::fromJson (withField (key, json::array()), catalogue.assets), json::type_error);
    }

    // 1e30 is a valid JSON number but far above the int64_t limit of about 9.2e18, where a plain
    // cast would be undefined behaviour.
    EXPECT_THROW (HistoryAction::fromJson (withField ("timestamp", 1e30), catalogue.assets), std::out_of_range);
}

TEST (HistoryAction, Descriptions)
{
    // The dated texts below depend on the local time zone, so it has to be set before they are
    // made.
    useUtc();
    FakeCatalogue catalogue;

    const auto video = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("clip one.mp4");
    ASSERT_TRUE (video.replaceWithText ("not really a video"));
    // This file is not created: an existing local video is described by its file name, a missing
    // one by its whole URL.
    const auto gone = video.getSiblingFile ("gone.mp4");

    struct Case
    {
        HistoryActionType type;
        int packageId;
        juce::URL videoUrl;
        const char* name;
        juce::String expected;
    };

    // Package 33 is not in the catalogue, so the label is left with nothing behind it. A snapshot
    // name replaces the whole text, label included.
    const Case cases[] = {
        { HistoryActionType::SelectVideo, 7, {}, "", "Select video : No video" },
        { HistoryActionType::SelectVideo, 7, juce::URL (video), "", "Select video : clip one.mp4" },
        { HistoryActionType::SelectVideo, 7, juce::URL (gone), "", "Select video : " + juce::URL (gone).toString (false) },
        { HistoryActionType::SelectVideo, 7, juce::URL ("https://example.org/a.mp4"), "", "Select video : https://example.org/a.mp4" },
        { HistoryActionType::SelectAudioTrack, 9, {}, "", "Select audio track : Beta" },
        { HistoryActionType::SelectAudioTrack, 33, {}, "", "Select audio track : " },
        { HistoryActionType::SelectAudioTrack, 9, {}, "Best take", "Best take" },
        { HistoryActionType::None, 9, {}, "", "" },
        { HistoryActionType::AddSection, 9, {}, "", "Add section" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.expected);
        ProjectData document;
        document.packageId = c.packageId;
        document.videoUrl = juce::URL (c.videoUrl); // copy-constructed: see ProjectData::operator=
        const HistoryAction entry (document, c.type);
        // An empty name in the table means the plain entry is described; otherwise a snapshot is
        // made from it first.
        const auto action = juce::String (c.name).isEmpty() ? entry : HistoryAction (entry, c.name, juce::Colours::green);
        EXPECT_EQ (action.getDescription (catalogue.assets, false), c.expected);
    }

    // With true, the date and time go in front: 1780000000123 milliseconds after 1970 is 28 May
    // 2026, 20:26 in UTC.
    const auto stored = HistoryAction::fromJson (json::parse (snapshotText), catalogue.assets);
    EXPECT_EQ (stored.getDescription (catalogue.assets, true),
               juce::String (juce::CharPointer_UTF8 ("28/05/26 20:26 - Premi\xc3\xa8re prise \xe2\x9c\x93")));

    // With no name and the type None there is nothing to describe, so just the time and the
    // separator remain.
    auto unnamed = json::parse (snapshotText);
    unnamed["snapshotName"] = "";
    unnamed["event"] = "None";
    EXPECT_EQ (HistoryAction::fromJson (unnamed, catalogue.assets).getDescription (catalogue.assets, true), "28/05/26 20:26 - ");
}

TEST (HistoryAction, OrderByTime)
{
    auto older = json::parse (snapshotText);
    auto newer = older;
    newer["timestamp"] = 1780000000124;

    // Null pointers will do here, although the snapshot names package 9: the comparison needs
    // nothing but the timestamps, which lie one millisecond apart.
    const auto a = HistoryAction::fromJson (older, nullptr, nullptr);
    const auto b = HistoryAction::fromJson (newer, nullptr, nullptr);
    EXPECT_TRUE (compareActionsByTime (a, b));
    EXPECT_FALSE (compareActionsByTime (b, a));
    // An action does not come before itself. Standard sorting needs such a strict order; "earlier
    // or equal" would break it.
    EXPECT_FALSE (compareActionsByTime (a, a));
}
