/*
 * Tests how ProjectDataController keeps an editable document, its undo history and its snapshots
 * in step. Entries are recorded by changing the document and then calling addAction; undo, redo,
 * applyAction and loadSnapshot put a recorded document back and select its package in the
 * catalogue. The package id serves as the mark that tells documents apart. A delegate records the
 * dirty flag's changes, and a text of the whole state shows that refused calls and failed reads
 * leave no trace. Files are checked by reading and writing them as exact text.
 */
#include "model/project/ProjectDataController.h"

#include "model/project/ProjectLimits.h"

#include "support/FakeCatalogue.h"
#include "support/ProjectFixtures.h"

#include <gtest/gtest.h>

namespace
{
using nlohmann::json;

// GoogleTest builds a new fixture for each test, so no history or selection carries over. The
// controller is declared last because it is given the address of catalogue.assets, and members are
// destroyed in reverse order, so the catalogue outlives it.
struct ControllerTest : public ::testing::Test
{
    ControllerTest()
    {
        controller.setDelegate (&delegate);
    }

    /** Records entries whose documents carry the package ids given, so a
        test can tell which one is applied. */
    void record (std::initializer_list<int> packageIds)
    {
        for (auto id : packageIds)
        {
            controller.setPackageId (id);
            controller.addAction (HistoryActionType::MoveSection);
        }
    }

    /** What a failed call must leave exactly as it was. */
    std::string state() const
    {
        // The current entry and the selected package go in as addresses, so a switch to another
        // object with equal contents still shows. Such a text can be compared just with one from
        // the same fixture.
        return controller.toJson().dump() + " history " + std::to_string (controller.getHistory().size())
             + " index " + std::to_string (controller.getHistoryIndex()) + " dirty " + std::to_string (controller.isDirty())
             + " calls " + std::to_string (delegate.calls.size()) + " current " + std::to_string (reinterpret_cast<uintptr_t> (controller.getCurrent()))
             + " selected " + std::to_string (reinterpret_cast<uintptr_t> (catalogue.assets.selectedPackage));
    }

    FakeCatalogue catalogue;
    RecordingProjectDelegate delegate;
    ProjectDataController controller { &catalogue.assets };
};

// Compared character by character. The keys are in alphabetical order because nlohmann::json sorts
// object members by default, and empty lists are written as null.
const char* newProjectText =
    R"({"packageId":0,"score":{"events":null,"parts":null},"scoreTrackSettings":{"gain":0.0},"sections":[)"
    R"({"timeMarker":{"scoreTime":"","type":"Start","usesTheme":false}},)"
    R"({"timeMarker":{"scoreTime":"","type":"Build Up","usesTheme":false}},)"
    R"({"timeMarker":{"scoreTime":"","type":"Climax","usesTheme":false}},)"
    R"({"timeMarker":{"scoreTime":"","type":"Build Down","usesTheme":false}},)"
    R"({"timeMarker":{"scoreTime":"","type":"Sonic Logo","usesTheme":false}}],)"
    R"("snapshots":null,"sourceTrackSettings":{"gain":-60.0},"videoUrl":""})";
} // namespace

TEST_F (ControllerTest, UndoRedoAndTheDirtyFlag)
{
    enum Op { add, undo, redo, clear };

    // Expected state after each operation. The index counts from 1, so index 1 means the first
    // entry is applied and 0 means there is none.
    struct Step
    {
        Op op;
        int packageId;      // document recorded by add; expected document otherwise
        bool result;        // of undo / redo
        int index;
        size_t size;
        bool dirty;
        std::vector<bool> calls;
    };

    // The first entry after a start or a clear is the base state: it neither sets the dirty flag
    // nor calls the delegate. Later calls lists grow just when the flag changes, so adding 3 after
    // 2 leaves { true }. Undoing back to the first entry keeps the project dirty. Adding 4 at
    // index 1 of 3 entries drops entries 2 and 3, which leaves a size of 2. Clearing empties the
    // history but keeps document 4.
    const Step steps[] = {
        { add, 1, true, 1, 1, false, {} },
        { undo, 1, false, 1, 1, false, {} },
        { redo, 1, false, 1, 1, false, {} },
        { add, 2, true, 2, 2, true, { true } },
        { add, 3, true, 3, 3, true, { true } },
        { undo, 2, true, 2, 3, true, { true } },
        { undo, 1, true, 1, 3, true, { true } },
        { undo, 1, false, 1, 3, true, { true } },
        { redo, 2, true, 2, 3, true, { true } },
        { undo, 1, true, 1, 3, true, { true } },
        { add, 4, true, 2, 2, true, { true } },   // the redo tail is gone
        { redo, 4, false, 2, 2, true, { true } },
        { undo, 1, true, 1, 2, true, { true } },
        { redo, 4, true, 2, 2, true, { true } },
        { clear, 4, true, 0, 0, false, { true, false } },
        { add, 5, true, 1, 1, false, { true, false } },
        { add, 6, true, 2, 2, true, { true, false, true } },
    };

    int number = 0;

    // The steps run on one controller and each starts from the result of the one before, so a row
    // cannot be moved or removed alone.
    for (const auto& step : steps)
    {
        SCOPED_TRACE ("step " + std::to_string (++number));

        switch (step.op)
        {
            case add:
                record ({ step.packageId });
                break;
            case undo:
                EXPECT_EQ (controller.undo(), step.result);
                break;
            case redo:
                EXPECT_EQ (controller.redo(), step.result);
                break;
            case clear:
                controller.clear();
                break;
        }

        EXPECT_EQ (controller.getPackageId(), step.packageId);
        EXPECT_EQ (controller.getHistoryIndex(), step.index);
        EXPECT_EQ (controller.getHistory().size(), step.size);
        EXPECT_EQ (controller.isDirty(), step.dirty);
        EXPECT_EQ (delegate.calls, step.calls);
        EXPECT_FALSE (controller.isCurrentSnapshot());

        // With an empty history the index is 0, and index - 1 would be no valid position.
        if (step.size > 0)
        {
            EXPECT_EQ (controller.getCurrent(), &controller.getHistory()[static_cast<size_t> (step.index - 1)]);
        }
    }
}

TEST_F (ControllerTest, AppliedEntriesSelectTheirPackage)
{
    record ({ 9, 7, 33 });
    EXPECT_EQ (catalogue.assets.selectedPackage, &catalogue.package (7)); // recording selects nothing

    // The index goes from 3 to 2, the entry of package 7, and the next undo reaches the entry of
    // package 9, where the selection has to follow.
    ASSERT_TRUE (controller.undo());
    EXPECT_EQ (catalogue.assets.selectedPackage, &catalogue.package (7));
    ASSERT_TRUE (controller.undo());
    EXPECT_EQ (catalogue.assets.selectedPackage, &catalogue.package (9));
    // The first redo selects package 7 again. The second applies the entry of package 33: the
    // document takes that id although the catalogue cannot select it.
    ASSERT_TRUE (controller.redo());
    ASSERT_TRUE (controller.redo());
    EXPECT_EQ (controller.getPackageId(), 33);
    EXPECT_EQ (catalogue.assets.selectedPackage, &catalogue.package (7)); // no package 33: unchanged
}

TEST_F (ControllerTest, Snapshots)
{
    record ({ 1, 2, 3 });
    // Recording three entries made the project dirty. Resetting the flag and the recorded calls
    // lets the single true below be traced to takeSnapshot.
    controller.setDirty (false);
    delegate.calls.clear();

    controller.takeSnapshot ("Take", juce::Colours::red);
    ASSERT_EQ (controller.getSnapshots().size(), 1u);
    EXPECT_EQ (controller.getSnapshots()[0].getProjectData().packageId, 3);
    EXPECT_TRUE (controller.isCurrentSnapshot());
    EXPECT_EQ (delegate.calls, std::vector<bool> { true });

    // Applying a snapshot leaves the index; the first undo re-applies the
    // entry there, the next one moves.
    controller.setPackageId (99);
    // The unrecorded id 99 is overwritten by entry 3. Since a snapshot was current, this undo
    // returns to the history without moving the index.
    ASSERT_TRUE (controller.undo());
    EXPECT_EQ (controller.getHistoryIndex(), 3);
    EXPECT_EQ (controller.getPackageId(), 3);
    ASSERT_TRUE (controller.undo());
    EXPECT_EQ (controller.getHistoryIndex(), 2);

    controller.setDirty (false);
    delegate.calls.clear();
    // applyAction puts the snapshot's document back without marking the project dirty, while
    // loadSnapshot further down does mark it.
    ASSERT_TRUE (controller.applyAction (&controller.getSnapshots()[0]));
    EXPECT_EQ (controller.getPackageId(), 3);
    EXPECT_EQ (controller.getHistoryIndex(), 2);
    EXPECT_FALSE (controller.isDirty());

    // A new snapshot copies the history entry at the index, not the
    // snapshot on screen.
    controller.takeSnapshot ("Second", juce::Colours::blue);
    // The document on screen has id 3, but the index is 2, so the copy holds id 2. It also keeps
    // the type of the entry it was copied from.
    EXPECT_EQ (controller.getSnapshots()[1].getProjectData().packageId, 2);
    EXPECT_EQ (controller.getSnapshots()[1].getType(), HistoryActionType::MoveSection);
    EXPECT_TRUE (controller.isDirty());

    controller.setDirty (false);
    controller.loadSnapshot (0);
    EXPECT_EQ (controller.getPackageId(), 3);
    EXPECT_EQ (controller.getCurrent(), &controller.getSnapshots()[0]);
    EXPECT_TRUE (controller.isDirty());

    // Applying a history entry, unlike a snapshot, moves the index to that entry: position 0 gives
    // index 1.
    ASSERT_TRUE (controller.applyAction (&controller.getHistory()[0]));
    EXPECT_EQ (controller.getHistoryIndex(), 1);
    EXPECT_EQ (controller.getPackageId(), 1);
    EXPECT_FALSE (controller.isCurrentSnapshot());
}

TEST_F (ControllerTest, RefusedCallsChangeNothing)
{
    // Index 0 names no entry, so there is nothing to copy or to apply yet.
    EXPECT_THROW (controller.takeSnapshot ("None yet", juce::Colours::red), std::out_of_range);
    EXPECT_THROW (controller.applyHistoryIndex(), std::out_of_range);
    EXPECT_TRUE (controller.getSnapshots().empty());

    record ({ 1, 2 });
    controller.takeSnapshot ("Take", juce::Colours::red);
    controller.setPackageId (42);
    // Id 42 is set but not recorded, so a refused call that put any recorded document back would
    // replace it and change this text.
    const auto before = state();

    // Neither object lies in the controller's lists. copyOfEntry has the contents of the first
    // entry at another address, so applyAction has to recognise entries by address and not by
    // equality.
    const HistoryAction foreign (ProjectData(), HistoryActionType::AddSection);
    const auto copyOfEntry = controller.getHistory()[0];

    // One snapshot and five sections exist, so 1 and 5 are the first positions past the end.
    EXPECT_THROW (controller.loadSnapshot (1), std::out_of_range);
    EXPECT_THROW (controller.loadSnapshot (-1), std::out_of_range);
    EXPECT_THROW (controller.getSection (5), std::out_of_range);
    EXPECT_THROW (controller.getSection (-1), std::out_of_range);
    EXPECT_FALSE (controller.applyAction (nullptr));
    EXPECT_FALSE (controller.applyAction (&foreign));
    EXPECT_FALSE (controller.applyAction (&copyOfEntry));
    EXPECT_EQ (state(), before);
}

TEST_F (ControllerTest, NoSnapshotIsTakenPastTheMostAFileHolds)
{
    record ({ 1 });

    // One history entry is enough: each snapshot is a copy of the entry at the index, and
    // duplicates are accepted.
    for (size_t i = 0; i < maximumSnapshots; ++i)
        ASSERT_TRUE (controller.takeSnapshot ("Take", juce::Colours::red));

    controller.setPackageId (42);
    const auto before = state();

    // A full list is reported by the return value, unlike the missing entry, which throws.
    EXPECT_FALSE (controller.takeSnapshot ("One more", juce::Colours::red));
    EXPECT_EQ (controller.getSnapshots().size(), maximumSnapshots);
    EXPECT_EQ (state(), before);

    // What the editor wrote opens again.
    ProjectDataController reader (&catalogue.assets);
    EXPECT_NO_THROW (reader.fromJson (controller.toJson()));
    EXPECT_EQ (reader.getSnapshots().size(), maximumSnapshots);
}

TEST_F (ControllerTest, RemovingSections)
{
    // The start at position i is given types[i], so a row can have at most three. An empty start
    // is the beginning of the score.
    struct Case
    {
        std::vector<const char*> starts;   // Start, Climax, Silence, ...
        int index;
        bool result;
        std::vector<std::string> left;     // remaining types and starts
    };

    // The last section cannot be removed. When the first one goes, its successor moves to the
    // beginning: Climax at 1.0 becomes "Climax@". An index outside the list removes nothing yet
    // gives true, and the first section is still moved to the beginning, as the row with -1 shows.
    const Case cases[] = {
        { { "" }, 0, false, { "Start@" } },
        { { "", "1.0", "2.0" }, 0, true, { "Climax@", "Silence@2.0" } },
        { { "", "1.0", "2.0" }, 1, true, { "Start@", "Silence@2.0" } },
        { { "", "1.0", "2.0" }, 2, true, { "Start@", "Climax@1.0" } },
        { { "", "1.0", "2.0" }, 7, true, { "Start@", "Climax@1.0", "Silence@2.0" } },
        { { "1.0", "2.0" }, -1, true, { "Start@", "Climax@2.0" } },
    };

    const ScorePartType types[] = { Start, Climax, Silence };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.starts.size()) + " sections, index " + std::to_string (c.index));
        // A reference, so the rows below fill the controller's own document and not a copy.
        auto& sections = controller.getProject().sections;
        sections.clear();

        for (size_t i = 0; i < c.starts.size(); ++i)
        {
            auto section = std::make_unique<Section> (types[i]);
            section->scoreTime = parseScoreTime (c.starts[i]);
            sections.add (std::move (section));
        }

        EXPECT_EQ (controller.removeSection (c.index), c.result);

        std::vector<std::string> left;

        for (const auto& s : controller.getSections())
            left.push_back (scorePartTypeName (s.type) + "@" + formatScoreTime (s.scoreTime));

        EXPECT_EQ (left, c.left);
        // Removing changes the document alone; no history entry is recorded by it.
        EXPECT_FALSE (controller.isDirty());
    }

    // The last row left two sections, so position 1 is valid here.
    EXPECT_EQ (controller.indexOfSection (controller.getSection (1)), 1);
    // Has the type of the first section but does not belong to the project, so an equal type is
    // not enough to be found.
    Section elsewhere (Start);
    EXPECT_EQ (controller.indexOfSection (&elsewhere), -1);
}

TEST_F (ControllerTest, ProjectFileDocument)
{
    const auto text = controller.toJson().dump();
    EXPECT_EQ (text, newProjectText);

    controller.fromJson (json::parse (goldenProjectText()));
    EXPECT_EQ (controller.toJson().dump(), goldenProjectText());
    ASSERT_EQ (controller.getSnapshots().size(), 2u);
    // The name holds UTF-8 bytes outside ASCII, which a juce::String can take from a plain char
    // pointer just through CharPointer_UTF8.
    EXPECT_EQ (controller.getSnapshots()[0].getSnapshotName(), juce::String (juce::CharPointer_UTF8 ("Premi\xc3\xa8re prise \xe2\x9c\x93")));

    // Each snapshot resolves its samples in its own package...
    const auto snapshot = controller.getSnapshots()[0].getProjectData();
    // Samples are compared as pointers, so the same id found in package 7 would fail here.
    EXPECT_EQ (snapshot.score.parts[0].loopList, (std::vector<Sample*> { catalogue.sample (9, 40), catalogue.sample (9, 1) }));
    EXPECT_EQ (snapshot.score.parts[0].eventList, (std::vector<Sample*> { catalogue.sonicLogo (9) }));

    // ...and the project's own package is the one selected afterwards.
    EXPECT_EQ (catalogue.assets.selectedPackage, &catalogue.package (7));
    EXPECT_EQ (controller.getProject().score.events[1].sample, catalogue.sonicLogo (7));

    // Reading leaves history and dirty flag alone.
    EXPECT_TRUE (controller.getHistory().empty());
    EXPECT_FALSE (controller.isDirty());
    EXPECT_TRUE (delegate.calls.empty());

    // A file without the key is accepted. It replaces the two snapshots read before with none, and
    // the empty list is written as null.
    auto withoutSnapshots = json::parse (goldenProjectText());
    withoutSnapshots.erase ("snapshots");
    controller.fromJson (withoutSnapshots);
    EXPECT_TRUE (controller.getSnapshots().empty());
    EXPECT_EQ (controller.toJson()["snapshots"], json());
}

TEST_F (ControllerTest, ReadingASnapshotOfAnotherPackageKeepsTheProjectsPackage)
{
    // Both the selection before the read and the last snapshot read name package 9, so 7 can come
    // just from the project's own id.
    catalogue.assets.selectedPackage = &catalogue.package (9);
    auto document = json::parse (goldenProjectText());
    document["snapshots"].erase (1); // the last snapshot is now of package 9

    controller.fromJson (document);
    EXPECT_EQ (catalogue.assets.selectedPackage, &catalogue.package (7));
}

TEST_F (ControllerTest, AFailedReadChangesNothing)
{
    // Every part of the state gets a value that a partial read would disturb: two history entries,
    // a snapshot as the current entry, and package 9 selected where the file names 7.
    controller.fromJson (json::parse (goldenProjectText()));
    record ({ 7, 9 });
    controller.loadSnapshot (1);
    catalogue.assets.selectedPackage = &catalogue.package (9);
    const auto before = state();

    // Each case starts from a fresh parse, so the changes do not add up.
    const auto mutated = [] (const std::function<void (json&)>& change)
    {
        auto document = json::parse (goldenProjectText());
        change (document);
        return document;
    };

    // Several rows break just a snapshot, while the project itself stays readable. They fail if
    // the project is stored or its package selected before the snapshots have been read.
    const json cases[] = {
        mutated ([] (json& d) { d.erase ("videoUrl"); }),
        mutated ([] (json& d) { d.erase ("packageId"); }),
        mutated ([] (json& d) { d["packageId"] = "7"; }),
        mutated ([] (json& d) { d["sections"][1]["timeMarker"]["scoreTime"] = ".5"; }),
        mutated ([] (json& d) { d["score"]["parts"].push_back (d["score"]["parts"][0]); d["score"]["parts"].push_back (d["score"]["parts"][0]); }),
        mutated ([] (json& d) { d["snapshots"] = 5; }),
        mutated ([] (json& d) { d["snapshots"][1].erase ("timestamp"); }),
        mutated ([] (json& d) { d["snapshots"][1]["color"] = 0xff00ff00; }),
        mutated ([] (json& d) { d["snapshots"][1]["projectData"].erase ("videoUrl"); }),
        mutated ([] (json& d) { d["snapshots"][1]["projectData"]["score"]["events"] = json::array ({ 1 }); }),
        mutated ([] (json& d) { d["snapshots"][0]["timestamp"] = 1e300; }),
        json::array(),
        json ("text"),
    };

    for (const auto& document : cases)
    {
        SCOPED_TRACE (document.dump().substr (0, 80));
        // The exception type is left open, since a missing key, a wrong type and a bad time need
        // not throw the same one.
        EXPECT_ANY_THROW (controller.fromJson (document));
        EXPECT_EQ (state(), before);
    }
}

TEST_F (ControllerTest, ReplacingTheSnapshotsForgetsACurrentSnapshot)
{
    controller.fromJson (json::parse (goldenProjectText()));
    record ({ 7 });
    // The current entry is now an element of the snapshot list. The next read replaces that list,
    // so keeping the pointer would leave it dangling.
    controller.loadSnapshot (0);
    ASSERT_TRUE (controller.isCurrentSnapshot());

    controller.fromJson (json::parse (goldenProjectText()));
    EXPECT_EQ (controller.getCurrent(), nullptr);

    // Recording makes a history entry current. Reading leaves the history alone, so this pointer
    // stays valid and is kept.
    record ({ 7 });
    controller.fromJson (json::parse (goldenProjectText()));
    EXPECT_EQ (controller.getCurrent(), &controller.getHistory().back());
}

TEST_F (ControllerTest, ActionsByTimeKeepTheOrderOfEqualTimes)
{
    auto document = json::parse (goldenProjectText());
    const auto snapshot = document["snapshots"][1];
    document["snapshots"] = json::array();

    // Snapshots 0 to 19 get time 1000 and 20 to 39 get 500, so the later half has to come first.
    // Within each half the times are equal, which std::sort would be free to reorder.
    for (int i = 0; i < 40; ++i)
    {
        auto copy = snapshot;
        copy["snapshotName"] = std::to_string (i);
        copy["timestamp"] = i < 20 ? 1000 : 500;
        document["snapshots"].push_back (copy);
    }

    controller.fromJson (document);
    // This entry gets its time when it is recorded, far later than 1000, so it comes last of the
    // 41.
    record ({ 7 });

    const auto actions = controller.getActionsByTime();
    ASSERT_EQ (actions.size(), 41u);

    // Position 0 expects name 20, position 19 name 39, and position 20 wraps round to name 0.
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ (actions[static_cast<size_t> (i)]->getSnapshotName(), juce::String ((i + 20) % 40)) << i;

    EXPECT_EQ (actions.back(), &controller.getHistory()[0]);
}

TEST_F (ControllerTest, ResetAndTheDocumentAccessors)
{
    record ({ 1, 2 });
    controller.setVideoUrl (juce::URL ("file:///tmp/a.mp4"));
    *controller.getTrackGainPointer (true) = -20.0f;
    *controller.getTrackGainPointer (false) = -1.5f;
    EXPECT_EQ (controller.getTrackGain (true), -20.0f);
    EXPECT_EQ (controller.getTrackGain (false), -1.5f);
    EXPECT_EQ (controller.getVideoUrl().toString (false), "file:///tmp/a.mp4");
    // The pointer leads to the project's own score, so changes through it reach the document.
    EXPECT_EQ (controller.getScore(), &controller.getProject().score);
    EXPECT_EQ (controller.getNumSections(), 5);

    controller.setBpm (120.0);
    controller.setVideoDuration (20.0);
    // 20 seconds at 120 beats a minute are 40 beats. Half of that is beat 20, which is bar 5 with
    // four beats to a bar, written "5.0". Tempo and duration therefore have to be set before the
    // split.
    controller.splitSectionAt (1.0); // the last section (all start at 0) is split halfway to 40 beats
    EXPECT_EQ (controller.getNumSections(), 6);
    EXPECT_EQ (formatScoreTime (controller.getSection (5)->scoreTime), "5.0");

    // Goes further than clear, which keeps the document: the video, the gains and the added
    // section are gone as well.
    controller.reset();
    EXPECT_TRUE (controller.getHistory().empty());
    EXPECT_EQ (controller.getHistoryIndex(), 0);
    EXPECT_FALSE (controller.isDirty());
    EXPECT_EQ (controller.toJson().dump(), newProjectText);
    // The true comes from the second recorded entry and the false from reset; the edits in between
    // add no call.
    EXPECT_EQ (delegate.calls, (std::vector<bool> { true, false }));
}
