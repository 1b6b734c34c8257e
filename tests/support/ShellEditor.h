#pragma once

#include "app/shell/MainComponent.h"

#include "support/BareXServer.h"
#include "support/LocalService.h"
#include "support/ScriptedFileChooser.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

/**
    A main component brought to the editor page the way the onboarding hands
    over, with two packages (ids 1 and 2) in its asset manager, file dialogs
    (the editor page's too) answered by the test and a quit that is only
    counted. No audio device.
    Display suites only (call prepareBareXServer() first); message thread.
*/
class ShellEditor
{
public:
    ShellEditor();
    ~ShellEditor();

    ProjectDataController& project() { return main->getProjectDataController(); }

    /** The project takes the video, as a chosen or dropped video does: a
        "SelectVideo" entry follows (or nothing when the file is missing). */
    void importVideo (const juce::File& video);

    /** An edit of the project (the music 1 dB softer) and its history
        entry. */
    void edit (HistoryActionType type = HistoryActionType::VolumeChange);

    /** Runs a command as its shortcut does (through the key mappings). */
    bool pressKey (const juce::KeyPress& key);

    /** Runs a command by its id, as a menu item does. */
    void invoke (MenuCommandId command);

    /** The newest dialog of that kind, or null. */
    ScriptedFileChooser* dialog (const FileChooserKind& kind) const { return choosers.latest (kind.key); }

    /** Answers the newest dialog of that kind (a failure when none is open). */
    void answer (const FileChooserKind& kind, const juce::File& file);

    /** The current project file's URL text. */
    juce::String currentProject() const { return main->getCurrentProjectUrl().toString (true); }

    /** The history's entry types, oldest first. */
    std::vector<HistoryActionType> historyTypes();

    /** A fresh video file (made with ffmpeg, with a sound track) in the
        test's folder. */
    juce::File makeVideo (const juce::String& name, double seconds = 3.0);

    juce::File folder;
    LocalService service;
    Server server;
    std::vector<Package> packages;
    ScriptedChoosers choosers;
    std::unique_ptr<MainComponent> main;
    int quits = 0;

    JUCE_DECLARE_NON_COPYABLE (ShellEditor)
};

/** A display test that starts each case on a fresh ShellEditor (skipped
    without an X display). */
struct ShellEditorTest : public ::testing::Test
{
    void SetUp() override
    {
        if (! prepareBareXServer())
            GTEST_SKIP() << "needs an X display";

        editor = std::make_unique<ShellEditor>();
    }

    void TearDown() override
    {
        editor.reset();
    }

    ProjectDataController& project() { return editor->project(); }

    std::unique_ptr<ShellEditor> editor;
};
