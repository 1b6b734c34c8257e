/*
 * Checks saving, opening and repairing project files in a real folder, with a fake catalogue and a
 * delegate that records its calls. The tests build a known current project, run an operation and
 * compare: a failure must leave a text summary of the state as it was, and a success must give
 * back the golden text byte for byte. One test damages the golden document in many ways from a
 * fixed seed. The controller, catalogue, delegate and settings are shared within a test, so loops
 * whose rounds can succeed rebuild the current project.
 */
#include "services/files/ProjectFile.h"

#include "services/files/AppSettings.h"
#include "support/FakeCatalogue.h"
#include "support/FileSizeLimit.h"
#include "support/ProjectFixtures.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <random>

namespace
{
using nlohmann::json;

struct ProjectFileTest : public ::testing::Test
{
    // The video has to exist on disk, because opening a project without it ends in videoMissing
    // instead of opened. EXPECT is used since a fatal assertion cannot return from a constructor.
    ProjectFileTest()
    {
        folder.createDirectory();
        EXPECT_TRUE (video.replaceWithText ("a video"));
        controller.setDelegate (&delegate);
    }

    juce::URL urlOf (const char* name) const   { return juce::URL (folder.getChildFile (juce::CharPointer_UTF8 (name))); }

    // The golden document with this fixture's own video address filled in, so it can be opened
    // here and compared byte for byte.
    std::string golden() const   { return goldenProjectText (juce::URL (video).toString (false).toStdString()); }

    /** A project that is not the one in any file: history of two entries,
        dirty, package 9 selected. */
    void makeCurrentProject()
    {
        controller.clear();
        controller.fromJson (json::parse (golden()));
        // Makes the current document differ from the golden one; otherwise an open that did
        // nothing would look like a success.
        controller.getProject().sections.at (1)->usesTheme = false;

        // Ends on package 9, while the golden document selects package 7, so a test can tell which
        // project is in place.
        for (auto id : { 7, 9 })
        {
            controller.setPackageId (id);
            controller.addAction (HistoryActionType::SelectAudioTrack);
        }

        catalogue.assets.selectedPackage = &catalogue.package (9);
        // Cleared last, so that the calls counted later come from the operation under test and not
        // from this setup.
        delegate.calls.clear();
    }

    /** Everything an open or save that fails must leave as it was. */
    std::string state() const
    {
        // Gathered into one string so that a single comparison covers document, history, flag,
        // notifications, selection and recent list. Counting the calls exposes a needless
        // notification even when the dirty flag ends up the same; -1 stands for no selected
        // package.
        return controller.toJson().dump() + "\nhistory " + std::to_string (controller.getHistory().size())
             + " index " + std::to_string (controller.getHistoryIndex()) + " dirty " + std::to_string (controller.isDirty())
             + " calls " + std::to_string (delegate.calls.size())
             + " selected " + std::to_string (catalogue.assets.selectedPackage != nullptr ? catalogue.assets.selectedPackage->id : -1)
             + "\nrecent " + settings.getRecentProjects().joinIntoString (" ").toStdString();
    }

    // Writes straight into the file in binary, so broken UTF-8, byte-order marks and cut-off text
    // reach the disk unchanged.
    static void writeBytes (const juce::File& file, const std::string& bytes)
    {
        std::ofstream out (file.getFullPathName().toStdString(), std::ios::binary | std::ios::trunc);
        out << bytes;
    }

    static std::string readBytes (const juce::File& file)
    {
        juce::MemoryBlock data;
        file.loadFileAsData (data);
        // A missing or empty file leaves the block without data, and the check keeps a null
        // pointer away from std::string.
        return data.toString().isEmpty() ? std::string() : std::string (static_cast<const char*> (data.getData()), data.getSize());
    }

    juce::StringArray filesInFolder() const
    {
        juce::StringArray names;

        // Walks subfolders and does not skip hidden files, so a temporary left behind by a save
        // shows up in the comparison.
        for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories))
            names.add (entry.getFile().getRelativePathFrom (folder));

        // The order in which a directory is listed is not defined, so the names are sorted before
        // they are compared.
        names.sort (false);
        return names;
    }

    juce::File folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("Projects");
    // Derived from folder, so it must stay declared after it: members are initialised in the order
    // of their declaration.
    juce::File video = folder.getChildFile (juce::CharPointer_UTF8 ("Vid\xc3\xa9o \xc3\xa9t\xc3\xa9.mp4"));
    FakeCatalogue catalogue;
    RecordingProjectDelegate delegate;
    // Points into the catalogue, so it is declared after it and is destroyed before it.
    ProjectDataController controller { &catalogue.assets };
    AppSettings settings { "Velmora" };
};
} // namespace

TEST_F (ProjectFileTest, SavingWritesOneLineOfJsonAndMarksTheProjectClean)
{
    makeCurrentProject();
    // Puts the golden content back while the project stays dirty, so the saved bytes can be
    // compared with golden() and the save has a flag to clear.
    controller.fromJson (json::parse (golden()));
    ASSERT_TRUE (controller.isDirty());

    const auto target = urlOf ("Mon projet \xc3\xa9t\xc3\xa9.zelq");
    writeBytes (juce::File (folder.getChildFile (juce::CharPointer_UTF8 ("Mon projet \xc3\xa9t\xc3\xa9.zelq"))),
                std::string (100000, 'x')); // a longer file is replaced, not written over

    ASSERT_TRUE (saveProject (target, controller, settings));

    const auto file = target.getLocalFile();
    EXPECT_EQ (readBytes (file), golden());
    EXPECT_FALSE (controller.isDirty());
    // A single call means that loading the document above notified nobody and that the save did so
    // once.
    EXPECT_EQ (delegate.calls, std::vector<bool> { false });
    EXPECT_EQ (settings.getRecentProjects()[0], target.toString (false));
    EXPECT_EQ (settings.getRecentProjects().size(), 1);

    // No temporary file is left beside it.
    EXPECT_EQ (filesInFolder(), (juce::StringArray { file.getFileName(), video.getFileName() }));

    // Missing folders are made.
    const auto nested = juce::URL (folder.getChildFile ("new/deeper/p.zelq"));
    // The project is already clean here, and saving it still writes the file and moves it to the
    // front of the recent list.
    ASSERT_TRUE (saveProject (nested, controller, settings));
    EXPECT_EQ (readBytes (nested.getLocalFile()), golden());
    EXPECT_EQ (settings.getRecentProjects()[0], nested.toString (false));
}

TEST_F (ProjectFileTest, AFailedSaveKeepsTheProjectDirtyAndTheFilesAsTheyWere)
{
    makeCurrentProject();
    const auto plain = folder.getChildFile ("plain.txt");
    ASSERT_TRUE (plain.replaceWithText ("keep me"));
    folder.getChildFile ("a folder.zelq").createDirectory();

    const juce::URL targets[] = {
        juce::URL (plain.getChildFile ("child.zelq")),          // a file's child: no folder can be made
        juce::URL (plain.getChildFile ("deeper/child.zelq")),
        juce::URL (folder.getChildFile ("a folder.zelq")),      // a folder stands there
        juce::URL(),
        juce::URL ("https://example.org/p.zelq"),
    };

    // One summary serves every target, since a failed save may not change anything the next round
    // relies on. It includes the recent list, so a failed target must not be listed either.
    const auto before = state();
    const auto files = filesInFolder();

    for (const auto& target : targets)
    {
        SCOPED_TRACE (target.toString (false));
        EXPECT_FALSE (saveProject (target, controller, settings));
        EXPECT_TRUE (controller.isDirty());
        EXPECT_EQ (state(), before);
        EXPECT_EQ (filesInFolder(), files);
        EXPECT_EQ (plain.loadFileAsString(), "keep me");
    }
}

TEST_F (ProjectFileTest, AFileSizeLimitFailsTheSaveAndKeepsThePreviousFile)
{
    makeCurrentProject();
    const auto target = folder.getChildFile ("limited.zelq");
    ASSERT_TRUE (target.replaceWithText ("the previous project"));
    const auto before = state();
    const auto files = filesInFolder();

    {
        // Far too small for the project's text, so the write fails part way. The limit ends with
        // the block, before the checks.
        const ScopedFileSizeLimit limit (64);
        EXPECT_FALSE (saveProject (juce::URL (target), controller, settings));
    }

    EXPECT_EQ (target.loadFileAsString(), "the previous project");
    EXPECT_EQ (filesInFolder(), files);
    EXPECT_EQ (state(), before);
}

TEST_F (ProjectFileTest, SavingThroughALinkWritesTheLinkedProjectAndKeepsItsPermissions)
{
    makeCurrentProject();
    const auto real = folder.getChildFile ("real/private.zelq");
    ASSERT_TRUE (real.getParentDirectory().createDirectory());
    ASSERT_TRUE (real.replaceWithText ("old text"));
    ASSERT_EQ (::chmod (real.getFullPathName().toRawUTF8(), 0600), 0);

    const auto link = folder.getChildFile ("shortcut.zelq");
    // The link's target is relative to the folder holding the link, so the save has to resolve it
    // from there and not from the working directory.
    ASSERT_EQ (::symlink ("real/private.zelq", link.getFullPathName().toRawUTF8()), 0);

    ASSERT_TRUE (saveProject (juce::URL (link), controller, settings));

    struct stat info {};
    // lstat looks at the link itself; the stat further down follows it to the real file.
    ASSERT_EQ (::lstat (link.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_TRUE (S_ISLNK (info.st_mode)) << "the link was replaced by a file";
    ASSERT_EQ (::stat (real.getFullPathName().toRawUTF8(), &info), 0);
    // A newly created file would take its mode from the umask, so the save has to carry the old
    // mode over to keep a private project private.
    EXPECT_EQ (info.st_mode & 0777, 0600u);
    EXPECT_EQ (readBytes (real), controller.toJson().dump());
    // The recent list keeps the path that was chosen, the link, not the file it leads to.
    EXPECT_EQ (settings.getRecentProjects()[0], juce::URL (link).toString (false));
    juce::StringArray expectedFiles { "real", "real/private.zelq", "shortcut.zelq", video.getFileName() };
    expectedFiles.sort (false);
    EXPECT_EQ (filesInFolder().joinIntoString ("|"), expectedFiles.joinIntoString ("|"));
}

TEST_F (ProjectFileTest, TheNextSaveRemovesTemporariesOfASaveThatWasKilled)
{
    makeCurrentProject();
    const auto target = folder.getChildFile ("song.zelq");
    ASSERT_TRUE (saveProject (juce::URL (target), controller, settings));

    // What a save killed mid-write leaves: a hidden, full-size temporary
    // named as every save of this program names it, from before this run.
    juce::File killed, other;
    {
        // Used only for the name it picks. The block ends both objects before the files are
        // written, because a TemporaryFile deletes its file when destroyed.
        const juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);
        killed = temporary.getFile();
        const juce::TemporaryFile ofAnother (folder.getChildFile ("other.zelq"), juce::TemporaryFile::useHiddenFile);
        other = ofAnother.getFile();
    }

    for (const auto& file : { killed, other })
    {
        ASSERT_TRUE (file.replaceWithText (juce::String (controller.toJson().dump())));
        // Written just now, the files would look like this run's own; the older time marks them as
        // left by an earlier one.
        ASSERT_TRUE (file.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::hours (1)));
    }

    // Changes the document from package 9 to 7, so the final comparison shows that the second save
    // was written and not that the first one remained.
    controller.setPackageId (7);
    ASSERT_TRUE (saveProject (juce::URL (target), controller, settings));

    EXPECT_FALSE (killed.exists());
    EXPECT_TRUE (other.existsAsFile()) << "only temporaries of the project saved go";
    EXPECT_EQ (readBytes (target), controller.toJson().dump());
}

TEST_F (ProjectFileTest, OpeningReplacesDocumentSnapshotsAndHistory)
{
    const auto url = urlOf ("golden.zelq");
    writeBytes (url.getLocalFile(), golden());
    makeCurrentProject();
    // Gives the list an earlier entry, so the check below can tell that the opened project is put
    // in front and the rest is kept.
    settings.addRecentProject (juce::URL ("file:///elsewhere.zelq"));

    const auto result = openProject (url, controller, settings);
    ASSERT_EQ (result.status, ProjectOpenStatus::opened) << result.error;

    EXPECT_EQ (controller.toJson().dump(), golden());
    EXPECT_TRUE (controller.getHistory().empty());
    EXPECT_EQ (controller.getHistoryIndex(), 0);
    EXPECT_FALSE (controller.isDirty());
    EXPECT_EQ (delegate.calls, std::vector<bool> { false });
    // Package 9 was selected before, so the open must have moved the selection to the package
    // named in the file.
    EXPECT_EQ (catalogue.assets.selectedPackage, &catalogue.package (7));
    EXPECT_EQ (settings.getRecentProjects(), (juce::StringArray { url.toString (false), "file:///elsewhere.zelq" }));

    // The shell then loads the video, which records the first entry.
    controller.addAction (HistoryActionType::LoadProject);
    // The first entry recorded after an open leaves the project clean, so merely opening a project
    // does not count as an edit.
    EXPECT_FALSE (controller.isDirty());
}

TEST_F (ProjectFileTest, OpeningAcceptsOtherSpellingsOfTheSameDocument)
{
    const auto document = json::parse (golden());
    const auto pretty = [&document]
    {
        // JSON escapes line feeds inside strings, so the replacement below touches only the line
        // ends between tokens.
        auto text = document.dump (4);
        juce::String crlf (juce::CharPointer_UTF8 (text.c_str()));
        return crlf.replace ("\n", "\r\n").toStdString();
    }();

    const auto utf16 = [] (const std::string& utf8)
    {
        const auto text = juce::String (juce::CharPointer_UTF8 (utf8.c_str()));
        // The pointer refers to memory held by text, which has to stay alive until the loop is
        // done.
        const auto* units = text.toUTF16().getAddress();
        // The little-endian byte-order mark, which is why the loop puts the low byte first: "{"
        // becomes 7b 00.
        std::string bytes ("\xff\xfe", 2);

        for (size_t i = 0; units[i] != 0; ++i)
        {
            bytes.push_back (static_cast<char> (units[i] & 0xff));
            bytes.push_back (static_cast<char> (units[i] >> 8));
        }

        return bytes;
    };

    const auto reordered = [&document]
    {
        // The json type keeps its object keys sorted, so a document in another order can only be
        // put together as text.
        std::string text = "{";
        const auto keys = std::vector<std::string> { "videoUrl", "sourceTrackSettings", "snapshots", "sections", "scoreTrackSettings", "score", "packageId" };

        for (const auto& key : keys)
            text += (text.size() > 1 ? "," : "") + json (key).dump() + ":" + document.at (key).dump();

        return text + "}";
    }();

    // Adds unknown keys at the top, inside a section and inside a snapshot. The reader has to pass
    // over them and not carry them along, since the project must come out equal to the golden
    // text.
    auto withExtras = document;
    withExtras["comment"] = { { "made by", "hand" } };
    withExtras["sections"][0]["timeMarker"]["colour"] = "red";
    withExtras["snapshots"][0]["note"] = json::array ({ 1, 2 });

    struct Case
    {
        const char* name;
        std::string bytes;
        bool snapshots;
    };

    auto withNullSnapshots = document;
    withNullSnapshots["snapshots"] = nullptr;
    auto withoutSnapshots = document;
    withoutSnapshots.erase ("snapshots");

    const Case cases[] = {
        { "byte-order mark", "\xef\xbb\xbf" + golden(), true },
        { "indented, CR LF", pretty, true },
        { "UTF-16", utf16 (golden()), true },
        { "keys in another order", reordered, true },
        { "extra keys", withExtras.dump(), true },
        { "null snapshots", withNullSnapshots.dump(), false },
        { "no snapshots", withoutSnapshots.dump(), false },
    };

    const auto url = urlOf ("variant.zelq");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case ends in a successful open, so the differing project has to be rebuilt or the
        // next case would start from the expected result.
        makeCurrentProject();
        writeBytes (url.getLocalFile(), c.bytes);

        const auto result = openProject (url, controller, settings);
        ASSERT_EQ (result.status, ProjectOpenStatus::opened) << result.error;

        if (c.snapshots)
        {
            EXPECT_EQ (controller.toJson().dump(), golden());
        }
        else
        {
            // A missing "snapshots" key and a null one give the same project, which is written
            // back with null.
            EXPECT_EQ (controller.toJson().dump(), withNullSnapshots.dump());
        }
    }
}

TEST_F (ProjectFileTest, AFileThatIsNotAProjectChangesNothing)
{
    const auto mutated = [this] (const std::function<void (json&)>& change)
    {
        auto document = json::parse (golden());
        change (document);
        return document.dump();
    };

    // Nesting this deep would exhaust the stack of a reader that calls itself once per level, so
    // it has to be refused cleanly.
    std::string deep;

    for (int i = 0; i < 100000; ++i)
        deep += "[";

    struct Case
    {
        const char* name;
        std::string bytes;
        ProjectOpenStatus status;
    };

    // Text that is not exactly one JSON object, or a field that is absent or of the wrong kind,
    // even deep inside a snapshot, is unreadable. videoMissing is kept for a well-formed document
    // whose video is not an existing local file.
    const Case cases[] = {
        { "empty file", "", ProjectOpenStatus::unreadable },
        { "not JSON", "Velmora project", ProjectOpenStatus::unreadable },
        { "cut short", golden().substr (0, golden().size() / 2), ProjectOpenStatus::unreadable },
        { "two documents", golden() + golden(), ProjectOpenStatus::unreadable },
        { "bad UTF-8", "{\"videoUrl\":\"\xc3\x28\",\"packageId\":7}", ProjectOpenStatus::unreadable },
        { "nested deeply", deep, ProjectOpenStatus::unreadable },
        { "an array", "[" + golden() + "]", ProjectOpenStatus::unreadable },
        { "no videoUrl", mutated ([] (json& d) { d.erase ("videoUrl"); }), ProjectOpenStatus::unreadable },
        { "videoUrl a number", mutated ([] (json& d) { d["videoUrl"] = 1; }), ProjectOpenStatus::unreadable },
        { "no packageId", mutated ([] (json& d) { d.erase ("packageId"); }), ProjectOpenStatus::unreadable },
        { "packageId huge", mutated ([] (json& d) { d["packageId"] = 1e300; }), ProjectOpenStatus::unreadable },
        { "usesTheme 1", mutated ([] (json& d) { d["sections"][0]["timeMarker"]["usesTheme"] = 1; }), ProjectOpenStatus::unreadable },
        { "scoreTime .5", mutated ([] (json& d) { d["sections"][0]["timeMarker"]["scoreTime"] = ".5"; }), ProjectOpenStatus::unreadable },
        { "scoreTime huge", mutated ([] (json& d) { d["sections"][0]["timeMarker"]["scoreTime"] = "3.99999999999"; }), ProjectOpenStatus::unreadable },
        { "more parts than sections", mutated ([] (json& d) { for (int i = 0; i < 2; ++i) d["score"]["parts"].push_back (d["score"]["parts"][0]); }), ProjectOpenStatus::unreadable },
        { "bad snapshot", mutated ([] (json& d) { d["snapshots"][1].erase ("event"); }), ProjectOpenStatus::unreadable },
        { "bad snapshot document", mutated ([] (json& d) { d["snapshots"][1]["projectData"]["packageId"] = "7"; }), ProjectOpenStatus::unreadable },
        { "video gone", mutated ([] (json& d) { d["videoUrl"] = "file:///nowhere/gone.mp4"; }), ProjectOpenStatus::videoMissing },
        { "no video", mutated ([] (json& d) { d["videoUrl"] = ""; }), ProjectOpenStatus::videoMissing },
        { "video a web page", mutated ([] (json& d) { d["videoUrl"] = "https://example.org/v.mp4"; }), ProjectOpenStatus::videoMissing },
    };

    const auto url = urlOf ("bad.zelq");
    makeCurrentProject();
    // Taken once for all cases: if one of them changed something, it and the cases after it would
    // fail the comparison.
    const auto before = state();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        writeBytes (url.getLocalFile(), c.bytes);
        const auto result = openProject (url, controller, settings);
        EXPECT_EQ (result.status, c.status);
        EXPECT_FALSE (result.error.isEmpty());
        EXPECT_EQ (state(), before);
    }

    // An absent file, a folder, an empty URL and a web address are treated alike, as there is no
    // local file to read.
    for (const auto& missing : { urlOf ("nothing here.zelq"), juce::URL (folder), juce::URL(), juce::URL ("https://example.org/p.zelq") })
    {
        SCOPED_TRACE (missing.toString (false));
        EXPECT_EQ (openProject (missing, controller, settings).status, ProjectOpenStatus::fileMissing);
        EXPECT_EQ (state(), before);
    }
}

TEST_F (ProjectFileTest, RetrievingAMissingVideo)
{
    auto stored = json::parse (golden());
    stored["videoUrl"] = "file:///nowhere/gone.mp4";
    const auto url = urlOf ("moved.zelq");
    writeBytes (url.getLocalFile(), stored.dump());
    makeCurrentProject();
    const auto before = state();

    const auto missing = openProject (url, controller, settings);
    ASSERT_EQ (missing.status, ProjectOpenStatus::videoMissing);
    // The whole parsed document is handed back, so retrieveVideo can go on from it without reading
    // the file again.
    EXPECT_EQ (missing.document, stored);

    // No video chosen: nothing happens.
    EXPECT_EQ (retrieveVideo (missing.document, url, juce::URL(), controller, settings).status, ProjectOpenStatus::nothingDone);
    EXPECT_EQ (readBytes (url.getLocalFile()), stored.dump());
    EXPECT_EQ (state(), before);

    // A video that is not there either: the file is rewritten, the question
    // comes again.
    const auto stillMissing = retrieveVideo (missing.document, url, juce::URL ("file:///nowhere/other.mp4"), controller, settings);
    // The new address is written to the project file before the video is looked for, so the file
    // changes here while the open project does not.
    EXPECT_EQ (stillMissing.status, ProjectOpenStatus::videoMissing);
    EXPECT_EQ (stillMissing.document["videoUrl"], "file:///nowhere/other.mp4");
    EXPECT_EQ (state(), before);

    // The project file cannot be written: nothing changes.
    const auto plain = folder.getChildFile ("plain.txt");
    ASSERT_TRUE (plain.replaceWithText ("x"));
    // The chosen video exists, yet the project is not opened: a rewrite that fails stops the
    // retrieval first, so the open project cannot differ from its file.
    EXPECT_EQ (retrieveVideo (missing.document, juce::URL (plain.getChildFile ("p.zelq")), juce::URL (video), controller, settings).status,
               ProjectOpenStatus::notRewritten);
    EXPECT_EQ (state(), before);

    // The video is found: only "videoUrl" changed in the file, and the project opens.
    const auto found = retrieveVideo (missing.document, url, juce::URL (video), controller, settings);
    ASSERT_EQ (found.status, ProjectOpenStatus::opened) << found.error;
    EXPECT_EQ (readBytes (url.getLocalFile()), golden());
    EXPECT_EQ (controller.toJson().dump(), golden());
    EXPECT_EQ (settings.getRecentProjects()[0], url.toString (false));
    EXPECT_FALSE (controller.isDirty());
}

TEST_F (ProjectFileTest, MutatedFilesNeverCrashAndNeverHalfOpen)
{
    const auto url = urlOf ("mutated.zelq");
    // Listed before the state is taken. A successful open puts this entry in front again, which
    // leaves the list unchanged, so the same summary holds for rounds that open and rounds that
    // fail.
    settings.addRecentProject (url);

    const auto original = json::parse (golden());
    std::vector<json::json_pointer> pointers;

    // Collects the path of every value, the root first. It is a std::function because the lambda
    // calls itself by name.
    const std::function<void (const json&, const json::json_pointer&)> collect = [&] (const json& value, const json::json_pointer& at)
    {
        pointers.push_back (at);

        if (value.is_object())
            for (const auto& [key, member] : value.items())
                collect (member, at / key);
        else if (value.is_array())
            for (size_t i = 0; i < value.size(); ++i)
                collect (value[i], at / i);
    };

    collect (original, json::json_pointer());

    // Values at the edges of number types, such as 2 to the 32nd and the largest unsigned 64-bit
    // number, next to wrong kinds and malformed texts. The smallest signed 64-bit number is
    // written as a subtraction because its digits alone do not fit a signed literal.
    const json replacements[] = {
        nullptr, true, false, 0, -1, 2.5, -2.5, 1e308, -1e308, 4294967296, -9223372036854775807 - 1,
        18446744073709551615ull, "", "x", ".5", "1.x", "99999999999.1", json::array(), json::object(),
        json::array ({ 1, "a", nullptr }), json ({ { "a", 1 } }),
    };

    // A fixed seed repeats the same rounds on every run with the same standard library, so the
    // round number in a failure message is enough to find it again.
    std::mt19937 random (20240501);
    // Gives an index from 0 to count - 1, so count must be at least 1.
    const auto pick = [&random] (size_t count) { return std::uniform_int_distribution<size_t> (0, count - 1) (random); };

    makeCurrentProject();
    const auto before = state();
    int opened = 0;

    for (int round = 0; round < 400; ++round)
    {
        auto document = original;
        std::string bytes;

        // Five kinds of damage take turns, 80 rounds each: replace a value, remove one, add one,
        // and for 3 and 4 leave the document alone and spoil its text further down.
        switch (round % 5)
        {
            case 0:
                document[pointers[pick (pointers.size())]] = replacements[pick (std::size (replacements))];
                break;
            case 1:
            {
                // Skips index 0, the root, which has no parent to be removed from.
                const auto at = pointers[1 + pick (pointers.size() - 1)];
                auto& parent = document[at.parent_pointer()];

                if (parent.is_object())
                    parent.erase (at.back());
                else
                    parent.erase (static_cast<size_t> (std::stoul (at.back())));
                break;
            }
            case 2:
            {
                // When the pick is neither an object nor an array, the round leaves the document
                // unchanged.
                auto& target = document[pointers[pick (pointers.size())]];

                if (target.is_object())
                    target["extra" + std::to_string (round)] = replacements[pick (std::size (replacements))];
                else if (target.is_array())
                    target.push_back (target.empty() ? json (1) : target[0]);
                break;
            }
            default:
                break;
        }

        bytes = document.dump();

        if (round % 5 == 3)
            bytes.resize (pick (bytes.size()));

        if (round % 5 == 4)
            bytes[pick (bytes.size())] = static_cast<char> (pick (256));

        writeBytes (url.getLocalFile(), bytes);
        const auto result = openProject (url, controller, settings);

        if (result.status == ProjectOpenStatus::opened)
        {
            ++opened;
            // dump throws on invalid UTF-8, so a project that was accepted must also be one that
            // can be saved again.
            ASSERT_NO_THROW (controller.toJson().dump());
            // Restores the starting project after a success, so the comparison below applies to
            // every round.
            makeCurrentProject();
        }

        ASSERT_EQ (state(), before) << "round " << round << ": " << bytes.substr (0, 300);
    }

    // Both outcomes have to occur, otherwise the rounds would have tried only the accepting or
    // only the refusing path.
    EXPECT_GT (opened, 0);
    EXPECT_LT (opened, 400);
}

TEST_F (ProjectFileTest, TheSaveQuestionIsAskedOnlyWithEditsAndUnsavedChanges)
{
    struct Case
    {
        int entries;
        bool dirty;
        bool ask;
    };

    // Asking takes both at least two history entries and the dirty flag. The first entry does not
    // count as an edit, so one entry with the flag set asks nothing, while two do.
    const Case cases[] = {
        { 0, false, false }, { 0, true, false },
        { 1, false, false }, { 1, true, false }, // a snapshot of the first entry alone
        { 2, false, false }, { 2, true, true },
        { 3, false, false }, { 3, true, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.entries) + (c.dirty ? " dirty" : " clean"));
        controller.clear();

        for (int i = 0; i < c.entries; ++i)
            controller.addAction (HistoryActionType::MoveSection);

        // Set after the actions, so the case's value holds whatever recording them did to the
        // flag.
        controller.setDirty (c.dirty);
        EXPECT_EQ (shouldAskToSaveChanges (controller), c.ask);
    }
}
