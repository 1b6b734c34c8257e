/*
 * Checks how a program start turns its command line into a project path and which instance opens
 * that project. normaliseProjectArgument gives an absolute path or an empty string, and
 * handOverToRunningInstance sends that result to an instance that is already running. It returns
 * true when the start should end and false when it should go on. Instances meet through a name and
 * a folder, so the tests share one private folder. Handed-over projects arrive while messages are
 * pumped, which is why the tests wait for them.
 */
#include "app/shell/CommandLine.h"
#include "platform/instance/SingleInstance.h"

#include "support/AssetTestSupport.h"
#include "support/MessageBoxes.h"
#include "support/ShellEditor.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
// Relative paths are resolved against this folder by their text, so it need not exist:
// ../beach.zelq gives /work/beach.zelq.
const juce::File workingDirectory ("/work/place");

// One command line and the path it must give. Quotes, outer white space and trailing slashes or
// backslashes go, while the case of the name stays, although .ZELQ and .XzQ count as project
// endings. A line that is empty after that trimming, or has another ending, names no project.
struct Case
{
    const char* commandLine;
    const char* expected; // empty: no project
};

// The framework joins the program's arguments with spaces and puts quotes
// around each one that holds a space, so a path with spaces arrives quoted.
const Case cases[] = {
    { "/songs/beach.zelq", "/songs/beach.zelq" },
    { "\"/my songs/beach day.zelq\"", "/my songs/beach day.zelq" },
    { "  \t/songs/beach.zelq \n", "/songs/beach.zelq" },
    { "/songs/BEACH.ZELQ\\\\", "/songs/BEACH.ZELQ" },
    { "\"/songs/beach.zelq\\\"", "/songs/beach.zelq" },
    { "/songs/old.xzq", "/songs/old.xzq" },
    { "/songs/old.XzQ//", "/songs/old.XzQ" },
    { "beach.zelq", "/work/place/beach.zelq" },
    { "./sub/beach.zelq", "/work/place/sub/beach.zelq" },
    { "../beach.zelq", "/work/beach.zelq" },
    { "\"my songs/beach.zelq\"", "/work/place/my songs/beach.zelq" },
    { "/videos/holiday.mp4", "" },
    { "/songs/beach.zelq.mp4", "" },
    { "/songs/beachzelq", "" },
    { "////", "" },
    { "\\/\\", "" },
    { "\"\"", "" },
    { "\"", "" },
    { "   ", "" },
    { "", "" },
};
} // namespace

TEST (CommandLine, NamesTheProjectAsAnAbsolutePathOrNothing)
{
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.commandLine);
        // In the case with a backslash before the closing quote, the quotes must go first, as the
        // backslash is at the end only after that.
        EXPECT_EQ (normaliseProjectArgument (c.commandLine, workingDirectory), juce::String (c.expected));
    }
}

TEST (CommandLine, HomeShorthandAndAnAlreadyAbsolutePathIgnoreTheWorkingFolder)
{
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);

    // The expected path is built from the home folder JUCE reports, so the test holds for
    // whichever user runs it.
    EXPECT_EQ (normaliseProjectArgument ("~/beach.zelq", workingDirectory), home.getChildFile ("beach.zelq").getFullPathName());

    // A second start sends the path it resolved; the running instance reads
    // it again against its own, different working folder.
    const auto sent = normaliseProjectArgument ("sub/beach.zelq", juce::File ("/elsewhere"));
    EXPECT_EQ (normaliseProjectArgument (sent, workingDirectory), "/elsewhere/sub/beach.zelq");
}

//==============================================================================
namespace
{
// Gives the same folder on each call, so instances made in different places find each other. The
// mode is set explicitly because the umask decides it at creation and an existing folder keeps its
// old one. With access for others the folder would not be used for single-instance handling.
juce::File privateFolder()
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("instances");
    folder.createDirectory();
    ::chmod (folder.getFullPathName().toRawUTF8(), 0700);
    return folder;
}
} // namespace

TEST (StartHandOver, ALaterStartSendsItsResolvedProjectAndQuits)
{
    const auto folder = privateFolder();
    juce::StringArray received;
    // The list and this callback are declared before the first instance, so they outlive it and a
    // late delivery cannot reach a destroyed list.
    const auto record = [&received] (const juce::String& project)
    { received.add (project); };

    platform::SingleInstance first ("Velmora", folder);
    // With no instance running, the result is false and this start becomes the primary one. Its
    // callback is then the one that receives what later starts send.
    EXPECT_FALSE (handOverToRunningInstance (first, "", juce::File ("/first/place"), record));
    EXPECT_TRUE (first.isPrimary());

    // A start that names no project still hands over, with an empty string, and ends like the
    // others.
    const struct
    {
        const char* commandLine;
        const char* delivered;
    } starts[] = {
        { "\"my songs/beach.zelq\"", "/second/place/my songs/beach.zelq" },
        { "/songs/OLD.XZQ\\\\", "/songs/OLD.XZQ" },
        { "/videos/holiday.mp4", "" },
        { "", "" },
    };

    for (const auto& start : starts)
    {
        SCOPED_TRACE (start.commandLine);
        platform::SingleInstance later ("Velmora", folder);
        EXPECT_TRUE (handOverToRunningInstance (later, start.commandLine, juce::File ("/second/place"), record));
        EXPECT_FALSE (later.isPrimary());
    }

    // The projects arrive only while messages are handled, so the test pumps until all four are
    // there. The comparison after it also checks that they keep the order of the starts.
    ASSERT_TRUE (pumpUntil ([&received]
                            { return received.size() == 4; },
                            60000));
    EXPECT_EQ (received, juce::StringArray ("/second/place/my songs/beach.zelq", "/songs/OLD.XZQ", "", ""));
}

TEST (StartHandOver, WithoutAUsableRunningInstanceTheStartGoesOn)
{
    const auto folder = privateFolder();
    int received = 0;

    {
        // The inner block ends this instance before the next one starts, as if the program had
        // been closed.
        platform::SingleInstance ended ("Velmora", folder);
        ASSERT_TRUE (ended.tryBecomePrimary());
    }

    platform::SingleInstance next ("Velmora", folder);
    // A start that goes on opens its own project, so nothing may reach the callback; the count at
    // the end must still be 0.
    EXPECT_FALSE (handOverToRunningInstance (next, "/songs/a.zelq", folder, [&received] (const juce::String&)
                                             { ++received; }));
    EXPECT_TRUE (next.isPrimary()) << "the files the ended instance left are taken over";

    // A folder others could reach is not used at all: the start goes on
    // without single-instance handling.
    const auto shared = folder.getSiblingFile ("shared");
    shared.createDirectory();
    ::chmod (shared.getFullPathName().toRawUTF8(), 0777);
    platform::SingleInstance unsafe ("Velmora", shared);
    // The result is false although this instance did not become primary. False therefore means
    // only that the start goes on, not that it will receive projects from later starts.
    EXPECT_FALSE (handOverToRunningInstance (unsafe, "/songs/a.zelq", folder, nullptr));
    EXPECT_FALSE (unsafe.isPrimary());
    EXPECT_EQ (received, 0);
}

//==============================================================================
namespace
{
/** The editor of the running program, with a project of its own saved in
    "current.zelq" and a second one in "other.zelq", and a later start of the
    program that hands a project over to it through the real per-user
    hand-over. */
struct LaterStartDisplay : public ShellEditorTest
{
    void SetUp() override
    {
        ShellEditorTest::SetUp();

        // The base set-up can return without an editor, and that return does not end this
        // function, so the rest must be skipped here.
        if (editor == nullptr)
            return;

        current = editor->folder.getChildFile ("current.zelq");
        other = editor->folder.getChildFile ("other.zelq");
        editor->importVideo (editor->makeVideo ("trip.mp4"));
        editor->main->saveProjectAs (nullptr, true);
        editor->answer (fileChooserKinds::saveFile, current);
        // Both files hold the same project and name the same video, so either can be opened while
        // the other is handed over.
        ASSERT_TRUE (current.copyFileTo (other));

        running = std::make_unique<platform::SingleInstance> ("Velmora", privateFolder());
        // False is the wanted result: this instance becomes the primary one and opens in the
        // editor whatever later starts send.
        ASSERT_FALSE (handOverToRunningInstance (*running, "", juce::File ("/first/place"), [this] (const juce::String& project)
                                                 { openHandedOverProject (*editor->main, project); }));
    }

    void TearDown() override
    {
        // The callback uses the editor, so the instance must be gone before the base class takes
        // the editor down.
        running.reset();
        ShellEditorTest::TearDown();
    }

    /** A later start of the program with that project, from the projects'
        folder; it ends at once, its project taken. */
    void startAgainWith (const juce::File& project)
    {
        platform::SingleInstance later ("Velmora", privateFolder());
        // Only the file name is passed, with its folder as the working directory, so the path must
        // be resolved before it is sent. No callback is needed, since this start never becomes
        // primary.
        EXPECT_TRUE (handOverToRunningInstance (later, project.getFileName(), project.getParentDirectory(), nullptr));
    }

    juce::String currentProject() const { return editor->currentProject(); }

    juce::File current, other;
    std::unique_ptr<platform::SingleInstance> running;
};
} // namespace

TEST_F (LaterStartDisplay, UnsavedChangesAreAskedAboutBeforeTheHandedOverProjectOpens)
{
    using T = HistoryActionType;
    // Written in the same form as the editor's current project, so the two strings can be
    // compared.
    const auto urlOf = [] (const juce::File& file) { return juce::URL (file).toString (true); };

    // What each answer must do: whether the handed-over project opens, and whether the file of the
    // open one is written.
    const struct
    {
        const char* answer;
        bool opens;
        bool currentWritten;
    } answers[] = {
        { "Cancel", false, false },
        { "Save", true, true },
        { "Don't Save", true, false },
    };

    for (const auto& a : answers)
    {
        SCOPED_TRACE (a.answer);
        // Each round needs unsaved changes, and a project that has just been opened has none.
        editor->edit();
        const auto open = editor->main->getCurrentProjectUrl();
        const auto openFile = open.getLocalFile();
        // The file that is not open is handed over. Cancel keeps current.zelq open, Save then
        // moves on to other.zelq, and Don't Save comes back to current.zelq.
        const auto handed = openFile == current ? other : current;
        const auto stored = openFile.loadFileAsString();
        const auto history = editor->historyTypes();

        startAgainWith (handed);
        auto* box = messageboxes::waitFor ({}, 60000);
        ASSERT_NE (box, nullptr) << "the open project's changes were dropped without a question";
        EXPECT_EQ (messageboxes::message (*box), "Save changes before closing?");
        EXPECT_EQ (messageboxes::buttonTexts (*box), juce::StringArray ("Save", "Don't Save", "Cancel"));
        messageboxes::press (*box, a.answer);

        // The file is compared with its text from before the question, so only Save may make a
        // difference.
        EXPECT_EQ (openFile.loadFileAsString() != stored, a.currentWritten);

        if (a.opens)
        {
            EXPECT_EQ (currentProject(), urlOf (handed));
            // Opening a project starts a new history with one entry, so none of the old project's
            // edits can be undone in it.
            EXPECT_EQ (editor->historyTypes(), std::vector<T> { T::LoadProject });
            EXPECT_FALSE (project().isDirty());
        }
        else
        {
            EXPECT_EQ (currentProject(), open.toString (true));
            // After Cancel the address, the history and the unsaved changes must all be as they
            // were.
            EXPECT_EQ (editor->historyTypes(), history);
            EXPECT_TRUE (project().isDirty());
        }
    }

    // Without unsaved changes the handed-over project opens at once.
    const auto handed = editor->main->getCurrentProjectUrl().getLocalFile() == current ? other : current;
    startAgainWith (handed);
    // No box appears that could be waited for, so the test waits until the project itself has
    // changed.
    ASSERT_TRUE (pumpUntil ([&] { return currentProject() == urlOf (handed); }));
    EXPECT_TRUE (messageboxes::openBoxes().empty());
}
