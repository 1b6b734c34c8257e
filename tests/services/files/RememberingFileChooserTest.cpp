/*
 * Checks where a file dialog starts, which answers it accepts and what it then remembers. Most
 * tests launch a ScriptedFileChooser, read the proposed start from its starts list, and pass in
 * the user's choice with answer, which runs the callback that a Choice recorded. The remembered
 * folder lives in two places, the chooser itself and an AppSettings entry under the kind's key, so
 * the tests compare both. Settings written by one AppSettings instance must be readable by the
 * next one, which is how a later run is played out.
 */
#include "services/files/RememberingFileChooser.h"

#include "platform/files/UserFolders.h"
#include "services/files/AppSettings.h"
#include "support/ScriptedFileChooser.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
/** What the user's callback received. The URL is kept as text: assigning
    an empty juce::URL copies an empty memory block through a null pointer,
    which the sanitizer build stops on. */
struct Choice
{
    juce::File file;
    juce::String url;
    int calls = 0;

    // The callback holds a pointer to this Choice, so the Choice must stay alive and in place
    // until the chooser has been answered. Reusing one Choice for several launches overwrites file
    // and url, while calls keeps adding up.
    RememberingFileChooser::Callback recorder()
    {
        return [this] (const juce::File& f, const juce::URL& u)
        {
            file = f;
            url = u.toString (true);
            ++calls;
        };
    }
};

juce::File makeFolder (const juce::String& name)
{
    auto folder = platform::homeFolder().getChildFile (name);
    folder.createDirectory();
    return folder;
}
} // namespace

TEST (RememberingFileChooser, AcceptsAnExistingChoiceOrAnyInSaveMode)
{
    const auto folder = makeFolder ("choices");
    const auto existing = folder.getChildFile ("project.zelq");
    ASSERT_TRUE (existing.replaceWithText ("{}"));
    const auto missing = folder.getChildFile ("missing.mp4");

    struct Case
    {
        const char* name;
        juce::File result;
        // The missing file separates the modes: it is accepted with 6 (4 + 2) and 130 (128 + 2),
        // which share the bit 2, and refused with 5 (4 + 1), which lacks it. An empty File, the
        // result of cancelling, is refused even with 130.
        int flags;
        bool accepted;
    };

    const Case cases[] = {
        { "cancelled open", juce::File(), 5, false },
        { "cancelled save", juce::File(), 130, false },
        { "existing file, open", existing, 5, true },
        { "existing folder, open", folder, 5, true },
        { "missing file, open", missing, 5, false },
        { "missing file, save", missing, 6, true },
        { "missing file, export", missing, 130, true },
        { "existing file, export", existing, 130, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (RememberingFileChooser::isAcceptedChoice (c.result, c.flags), c.accepted);
    }
}

TEST (RememberingFileChooser, OpensWhereTheLastChoiceWasEvenInALaterRun)
{
    const auto desktop = platform::desktopFolder();
    const auto exports = makeFolder ("exports");
    const auto elsewhere = makeFolder ("elsewhere");

    {
        // Declared before the chooser that points to it, so it is destroyed after it. The block
        // ends both before the settings are loaded again below.
        AppSettings settings ("Velmora");
        ScriptedFileChooser chooser (fileChooserKinds::exportVideo, &settings);

        // Nothing stored: the desktop, with the proposed name.
        Choice choice;
        chooser.launch (choice.recorder(), "clip - Pack.mp4");
        // Stops the test here if launch recorded no start, since back() on an empty vector is
        // undefined.
        ASSERT_EQ (chooser.starts.size(), 1u);
        EXPECT_EQ (chooser.starts.back(), desktop.getChildFile ("clip - Pack.mp4"));

        // A save dialog accepts a file that does not exist yet.
        const auto target = exports.getChildFile ("final.mp4");
        chooser.answer (target);
        EXPECT_EQ (choice.calls, 1);
        EXPECT_EQ (choice.file, target);
        EXPECT_EQ (choice.url, juce::URL (target).toString (true));
        EXPECT_EQ (chooser.getLastFile(), target);
        EXPECT_EQ (settings.getLastFolder ("exportVideo", {}), exports.getFullPathName());

        // Later launches use the instance's own folder, not the settings.
        settings.setLastFolder ("exportVideo", elsewhere.getFullPathName());
        chooser.launch (choice.recorder(), {});
        EXPECT_EQ (chooser.starts.back(), exports);
        // This answer puts exports back over the elsewhere stored above. The new instance below
        // reads the settings, so its expected start depends on it.
        chooser.answer (exports.getChildFile ("again.mp4"));
    }

    // A new instance, in a later run, starts where the last choice was.
    AppSettings reloaded ("Velmora");
    ScriptedFileChooser chooser (fileChooserKinds::exportVideo, &reloaded);
    Choice choice;
    chooser.launch (choice.recorder(), "next.mp4");
    EXPECT_EQ (chooser.starts.back(), exports.getChildFile ("next.mp4"));

    // Keys are kept apart.
    ScriptedFileChooser audio (fileChooserKinds::exportAudio, &reloaded);
    audio.launch (choice.recorder(), {});
    // Only the exportVideo key has been written, so this kind still starts at the desktop, and
    // without a proposed name the start is the folder itself.
    EXPECT_EQ (audio.starts.back(), desktop);
}

TEST (RememberingFileChooser, ARefusedChoiceChangesNothing)
{
    const auto folder = makeFolder ("videos");
    const auto stored = makeFolder ("stored");

    struct Case
    {
        const char* name;
        FileChooserKind kind;
        juce::File answer;
    };

    const Case cases[] = {
        { "cancelled save", fileChooserKinds::saveFile, juce::File() },
        { "cancelled open", fileChooserKinds::videoFile, juce::File() },
        { "missing file in an open dialog", fileChooserKinds::missingVideo, folder.getChildFile ("gone.avi") },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        AppSettings settings ("Velmora");
        settings.setLastFolder (c.kind.key, stored.getFullPathName());

        ScriptedFileChooser chooser (c.kind, &settings);
        Choice choice;
        // Filled in beforehand so that the empty values expected below can only come from the
        // callback, not from a Choice that was never touched.
        choice.file = folder;
        choice.url = "file:///not/cleared";
        chooser.launch (choice.recorder(), {});
        chooser.answer (c.answer);

        // A refusal still calls back once, with an empty file and URL, so the caller learns that
        // the dialog has closed.
        EXPECT_EQ (choice.calls, 1);
        EXPECT_EQ (choice.file, juce::File());
        EXPECT_EQ (choice.url, "");
        EXPECT_EQ (chooser.getLastFile(), juce::File());
        EXPECT_EQ (chooser.getLastFolder(), stored.getFullPathName());
        EXPECT_EQ (settings.getLastFolder (c.kind.key, {}), stored.getFullPathName());
    }
}

TEST (RememberingFileChooser, AStoredFolderDeletedSinceIsStillTheStart)
{
    const auto gone = makeFolder ("gone");
    {
        AppSettings settings ("Velmora");
        settings.setLastFolder ("openProject", gone.getFullPathName());
    }
    // The folder must really be gone before the launch, or the test would only repeat the case of
    // an existing one.
    ASSERT_TRUE (gone.deleteRecursively());

    AppSettings settings ("Velmora");
    ScriptedFileChooser chooser (fileChooserKinds::openProject, &settings);
    Choice choice;
    chooser.launch (choice.recorder(), {});
    EXPECT_EQ (chooser.starts.back(), gone);

    // An existing project elsewhere is accepted and its folder remembered.
    const auto projects = makeFolder ("projects");
    const auto project = projects.getChildFile ("song.zelq");
    ASSERT_TRUE (project.replaceWithText ("{}"));
    chooser.answer (project);
    EXPECT_EQ (choice.file, project);
    EXPECT_EQ (settings.getLastFolder ("openProject", {}), projects.getFullPathName());
}

TEST (RememberingFileChooser, EveryDialogHasItsEnglishTitleAndPattern)
{
    struct Case
    {
        FileChooserKind kind;
        const char* title;
        const char* wildcard;
    };

    const Case cases[] = {
        { fileChooserKinds::openProject, "Open Velmora file...", "*.zelq" },
        { fileChooserKinds::saveFile, "Save Velmora file...", "*.zelq" },
        { fileChooserKinds::missingVideo, "Open video file...", "*.avi, *.mp4" },
        { fileChooserKinds::exportAudio, "Export audio", "*.wav" },
        { fileChooserKinds::exportVideo, "Export video", "*.mp4" },
        { fileChooserKinds::videoFile, "Choose a video", "*.avi, *.mp4" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.kind.key);
        // Compares the characters; EXPECT_EQ on two char pointers would compare addresses.
        EXPECT_STREQ (c.kind.title, c.title);
        EXPECT_STREQ (c.kind.wildcard, c.wildcard);
    }
}
