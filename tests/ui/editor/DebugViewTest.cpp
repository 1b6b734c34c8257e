#include "ui/editor/DebugView.h"

#include "ui/look/Palette.h"

#include "support/ArrangedMusic.h"
#include "support/EditorFixtures.h"
#include "support/PixelChecks.h"

#include <gtest/gtest.h>

namespace
{
/** A project of three sections (Start at 0, Build Up at bar 2, Climax at
    bar 4) whose arrangement is written by hand, and a music song made from
    it, as the editor has them after a render. */
class DebugViewTest : public testing::Test
{
protected:
    void SetUp() override
    {
        editortest::setSectionStarts (model, { 0, 8, 16 });

        auto& parts = model.getProject().score.parts;
        parts.emplace_back (*model.getSection (0), 2, 1);
        parts[0].currentPartName = "A";
        parts[0].theme = music.sample ("theme-piano.wav");
        parts[0].loopList = { music.sample ("drums.wav"), nullptr, music.sample ("bass.wav") };
        parts[0].eventList = { music.sample ("crash.wav") };

        parts.emplace_back (*model.getSection (1), 1, 0);
        parts[1].currentPartName = "B";
        parts[1].loopList = { music.sample ("chords.wav") };

        music.makeMusic (model.getProject(), 10.0);
        ASSERT_NE (kernel.getMusicSong(), nullptr);
        ASSERT_NE (kernel.getMusicSong()->getArranger(), nullptr);
    }

    juce::String text() const { return view.getEditor().getText(); }

    ArrangedMusic music;
    AudioKernel& kernel = music.kernel;
    ProjectDataController model{ nullptr };
    DebugView view{ &kernel, &model };
};
} // namespace

TEST_F (DebugViewTest, ShowsHowTheClickedSectionWasFilled)
{
    EXPECT_EQ (text(), "Hello world");
    EXPECT_TRUE (view.getEditor().isReadOnly());
    EXPECT_TRUE (view.getEditor().isMultiLine());

    view.setSection (model.getSection (0));
    EXPECT_EQ (text(), "Start\nPart : A\nTheme : theme-piano.wav\ndrums.wav\nbass.wav\ncrash.wav\n");

    view.setSection (model.getSection (1));
    EXPECT_EQ (text(), "Build Up\nPart : B\nTheme : no theme found\nchords.wav\n");

    // No part starts where the third section does: the text stays.
    view.setSection (model.getSection (2));
    EXPECT_EQ (text(), "Build Up\nPart : B\nTheme : no theme found\nchords.wav\n");
    EXPECT_EQ (view.getSectionId(), model.getSection (2)->id);

    view.setSection (nullptr);
    view.showSection();
    EXPECT_EQ (text(), "Build Up\nPart : B\nTheme : no theme found\nchords.wav\n");
}

TEST_F (DebugViewTest, FollowsTheSectionThroughMovesAndRenders)
{
    view.setSection (model.getSection (1));

    // The section and its part move to bar 3 and are rendered again.
    model.getSection (1)->scoreTime = scoreTimeFromBeats (12);
    model.getProject().score.parts[1].section.scoreTime = scoreTimeFromBeats (12);
    model.getProject().score.parts[1].currentPartName = "C";
    view.showSection();
    EXPECT_EQ (text(), "Build Up\nPart : C\nTheme : no theme found\nchords.wav\n");
}

TEST_F (DebugViewTest, ASectionReplacedOrRemovedIsNeverReadAgain)
{
    // The section's objects are replaced by copies (as undo, redo and a
    // restored history entry do): the copy with the same identity is shown.
    view.setSection (model.getSection (0));
    model.addAction (HistoryActionType::None);
    model.getSection (0)->type = BuildUp;
    model.addAction (HistoryActionType::ChangeSectionType);
    view.showSection();
    EXPECT_TRUE (text().startsWith ("Build Up\nPart : A\n"));
    ASSERT_TRUE (model.undo());
    view.showSection();
    EXPECT_TRUE (text().startsWith ("Start\nPart : A\n"));

    // Removed: the next render leaves the text as it was. (Under the address
    // sanitizer a read of the freed section fails here.)
    view.setSection (model.getSection (1));
    const auto before = text();
    ASSERT_TRUE (model.removeSection (1));
    view.showSection();
    EXPECT_EQ (text(), before);

    // A new project: none of the old sections is found.
    view.setSection (model.getSection (0));
    model.reset();
    auto& parts = model.getProject().score.parts;
    parts.emplace_back (*model.getSection (0), 0, 0);
    parts[0].currentPartName = "Z";
    view.showSection();
    EXPECT_TRUE (text().startsWith ("Start\nPart : A\n"));
}

TEST_F (DebugViewTest, NothingChangesWithoutAMusicSong)
{
    AudioKernel silentKernel;
    DebugView bare (&silentKernel, &model);
    bare.setSection (model.getSection (0));
    EXPECT_EQ (bare.getEditor().getText(), "Hello world");

    DebugView unlinked (nullptr, nullptr);
    unlinked.setSection (model.getSection (0));
    EXPECT_EQ (unlinked.getEditor().getText(), "Hello world");
}

TEST_F (DebugViewTest, TheTextBoxFillsTheViewInsideAnOrangeOutline)
{
    view.setSize (324, 200);
    EXPECT_EQ (view.getEditor().getBounds(), view.getLocalBounds());

    const auto picture = view.createComponentSnapshot (view.getLocalBounds(), true, 1.0f);
    EXPECT_TRUE (isNearColour (picture.getPixelAt (100, 0), FixedColours::debugOutline));
    EXPECT_TRUE (isNearColour (picture.getPixelAt (0, 100), FixedColours::debugOutline));
    EXPECT_TRUE (isNearColour (picture.getPixelAt (323, 199), FixedColours::debugOutline));
    EXPECT_FALSE (isNearColour (picture.getPixelAt (100, 100), FixedColours::debugOutline));
}
