// The message boxes of the project-file commands and the quit check, over
// the editor as a user sees them: a 1280 x 800 window with a video loaded.

#include "app/shell/MainComponent.h"

#include "support/BareXServer.h"
#include "support/Gallery.h"
#include "support/MessageBoxes.h"
#include "support/ShellEditor.h"
#include "support/ShellTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

// Each row starts one command that ends in a message box, then the box is measured against the
// window and a picture of both is saved. The boxes are closed without choosing an answer, so one
// project serves all the rows.
TEST (CommandBoxesDisplay, EachBoxStandsOverTheMiddleOfTheEditor)
{
    if (! prepareBareXServer())
        GTEST_SKIP() << "needs an X display";

    ShellEditor editor;
    auto& main = *editor.main;
    main.setBounds (0, 0, 1280, 800);
    main.addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
    main.setVisible (true);
    ASSERT_TRUE (shelltest::pumpUntil ([&]
                                       { return main.isShowing(); }));

    const auto video = editor.makeVideo ("beach.day.mp4", 12.0);
    editor.importVideo (video);
    ASSERT_TRUE (shelltest::pumpUntil ([&]
                                       { return editor.historyTypes().size() == 2 && main.isVideoLoaded(); }));
    // The pictures show the whole window, so the menu bar must have its six children before the
    // first one is taken.
    ASSERT_TRUE (shelltest::pumpUntil ([&]
                                       { return main.getMenuBarComponent()->getNumChildComponents() == 6; }));
    // Saving gives the project a file and the edit after it makes it dirty again. Without that
    // edit the New Project row would have no changes to ask about.
    const auto saved = editor.folder.getChildFile ("beach.zelq");
    editor.invoke (MenuCommandId::saveProjectAs);
    editor.answer (fileChooserKinds::saveFile, saved);
    editor.edit();

    // A folder stands where the project file should go, so writing fails whatever the user's file
    // permissions are.
    const auto blocked = editor.folder.getChildFile ("blocked.zelq");
    ASSERT_TRUE (blocked.createDirectory());
    // A copy of the saved project that names gone.mp4, which is never made, so the file itself
    // reads well and only its video is missing.
    const auto missingVideo = editor.folder.getChildFile ("no video.zelq");
    ASSERT_TRUE (missingVideo.replaceWithText (saved.loadFileAsString().replace ("beach.day.mp4", "gone.mp4")));

    struct Row
    {
        const char* picture;
        const char* title;
        std::function<void()> show;
    };

    // The save-changes box has no title, so its row waits for an empty one.
    const Row rows[] = {
        { "editor-box-save-changes", "", [&]
          { editor.invoke (MenuCommandId::newProject); } },
        { "editor-box-couldnt-load-the-file", "Couldn't load the file!",
          [&]
          { main.openProject (juce::URL (editor.folder.getChildFile ("missing.zelq"))); } },
        { "editor-box-missing-video", "Missing video URL.", [&]
          { main.openProject (juce::URL (missingVideo)); } },
        { "editor-box-couldnt-save-the-file", "Couldn't save the file!",
          [&]
          { main.saveProject (juce::URL (blocked)); } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.picture);
        row.show();
        auto* box = messageboxes::waitFor (row.title, 60000);
        ASSERT_NE (nullptr, box);
        ASSERT_TRUE (shelltest::pumpUntil ([&]
                                           { return box->isShowing(); }));

        // Associated with the main component: in the middle of its window,
        // wholly inside it.
        const auto window = main.getScreenBounds();
        const auto bounds = box->getScreenBounds();
        // Halving an odd width or height rounds, so the centres may differ by up to 2 pixels.
        EXPECT_NEAR (window.getCentreX(), bounds.getCentreX(), 2);
        EXPECT_NEAR (window.getCentreY(), bounds.getCentreY(), 2);
        EXPECT_TRUE (window.contains (bounds));

        gallery::save (row.picture, messageboxes::snapshotWithBoxes (main));
        // A box left open could be found by the next row's wait or show in its picture.
        messageboxes::closeAll();
    }

    // Showing the boxes changed nothing: the project is still dirty, with
    // its file.
    EXPECT_TRUE (main.getProjectDataController().isDirty());
    EXPECT_EQ (juce::URL (saved).toString (true), editor.currentProject());
    main.removeFromDesktop();
}
