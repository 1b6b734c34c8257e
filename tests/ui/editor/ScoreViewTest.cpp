/*
 * Drives a ScoreView of five sections and checks where its boxes lie, what drags do to the project
 * and which reports reach the delegate. Most tests follow one path: change the project, rebuild
 * the boxes, set tempo and length to lay them out, then call the drag methods that a box would
 * call. The 64 seconds at 120 bpm hold 128 beats, so a lane proportion times 128 gives beats and
 * each beat is 9.375 px wide. Reports are logged as short strings and compared in order, while
 * section starts are read back from the controller in beats.
 */
#include "ui/editor/ScoreView.h"

#include "support/AppLook.h"
#include "support/EditorFixtures.h"
#include "support/Gallery.h"
#include "support/MouseEvents.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace editortest;

namespace
{
using Bounds = juce::Rectangle<int>;

/** A delegate that records, and may run something of its own on a report. */
struct HookedScoreViewDelegate final : public ScoreViewDelegate
    , public CallLog
{
    void sectionTimeChanging (ScoreTime position, bool dragging) override { add ("time " + text (position) + " " + text (dragging)); }

    void sectionsChanged (bool moved) override
    {
        // The entry is logged before the hook runs, so the order in the log holds even if the hook
        // rebuilds every box.
        add ("changed " + text (moved));

        if (onReport)
            onReport();
    }

    void removeSectionRequested (SectionView* v, bool askFirst) override { add ("remove " + text (v) + " " + text (askFirst)); }

    void sectionClicked (SectionView* v) override
    {
        // The name has to be read from v before the hook runs, because a hook that rebuilds the
        // lane deletes the box v points to.
        add ("clicked " + text (v));

        if (onReport)
            onReport();
    }

    void sectionDoubleClicked (SectionView* v) override { add ("doubleClicked " + text (v)); }

    // Empty unless a test sets it, hence the check before each call: calling an empty
    // std::function throws.
    std::function<void()> onReport;
};

/** The five-section project (starts at 0, 1/8, 3/8, 5/8 and 7/8 of a
    64-second video at 120 bpm) in a 1200 x 84 lane. */
struct ScoreViewFixture : public ::testing::Test
{
    ScoreViewFixture()
    {
        // The project is filled before the rebuild, which makes one box per section. The tempo and
        // length come last because they turn section starts into positions for boxes that must
        // already exist.
        fiveSectionProject (controller);
        view.setSize (1200, 84);
        view.rebuildSectionViews();
        view.setTempoAndLength (120.0, 64.0);
    }

    // The view owns the box, so the pointer is good only until the next rebuildSectionViews. An
    // index out of range throws through at() instead of reading past the vector.
    SectionView* box (int i) const { return view.getSectionViews().at ((size_t) i).get(); }

    std::vector<Bounds> boxBounds() const
    {
        std::vector<Bounds> result;

        for (const auto& v : view.getSectionViews())
            result.push_back (v->getBounds());

        return result;
    }

    std::vector<std::string> boxNames() const
    {
        std::vector<std::string> result;

        for (const auto& v : view.getSectionViews())
            result.push_back (text (v.get()));

        return result;
    }

    // Members are destroyed in reverse order, so the view goes first, while the delegate and
    // controller it points to still exist. Keep it declared last.
    ScopedAppLook appLook;
    ProjectDataController controller{ nullptr };
    HookedScoreViewDelegate delegate;
    ScoreView view{ &delegate, &controller };
};
} // namespace

TEST_F (ScoreViewFixture, BoxesRunFromTheirStartToTheNextOne)
{
    // Starts of 0, 16, 48, 80 and 112 beats at 9.375 px each give x 0, 150, 450, 750 and 1050. The
    // last box has no next start and runs to the lane's right edge at 1200.
    EXPECT_EQ (boxBounds(), (std::vector<Bounds>{ { 0, 0, 150, 84 }, { 150, 0, 300, 84 }, { 450, 0, 300, 84 }, { 750, 0, 300, 84 }, { 1050, 0, 150, 84 } }));
    EXPECT_TRUE (box (0)->isFirst);
    EXPECT_FALSE (box (0)->isLast);
    EXPECT_TRUE (box (4)->isLast);
    // The waveform leaves the top 24 px free and fills the remaining 60 of the 84 px.
    EXPECT_EQ (view.musicWaveform.getBounds(), Bounds (0, 24, 1200, 60));

    for (const auto& v : view.getSectionViews())
        EXPECT_EQ (v->getParentComponent(), &view);

    // Two sections at the same start: the first of them has no width.
    setSectionStarts (controller, { 0, 16, 48, 48, 112 });
    view.rebuildSectionViews();
    view.setTempoAndLength (120.0, 64.0);
    // Boxes 2 and 3 both start at beat 48, x 450. Box 2 ends where it starts, and box 3 runs 64
    // beats to 112, which is 600 px.
    EXPECT_EQ (box (2)->getBounds(), Bounds (450, 0, 0, 84));
    EXPECT_EQ (box (3)->getBounds(), Bounds (450, 0, 600, 84));
}

TEST_F (ScoreViewFixture, WithoutLengthOrTempoEveryBoxSitsAtZeroAndDragsChangeNothing)
{
    // Without a usable tempo and length no beat can be turned into a proportion. NaN is listed as
    // well because it fails every ordinary comparison, so a check such as bpm <= 0 alone would let
    // it through.
    const std::pair<double, double> scales[] = { { 120.0, 0.0 }, { 0.0, 64.0 }, { 0.0, 0.0 }, { std::nan (""), 64.0 } };

    for (const auto& [bpm, length] : scales)
    {
        SCOPED_TRACE (juce::String (bpm) + " bpm, " + juce::String (length) + " s");
        view.setTempoAndLength (bpm, length);

        for (const auto& v : view.getSectionViews())
        {
            EXPECT_EQ (v->startProportion, 0.0f);
            EXPECT_EQ (v->getX(), 0);
        }

        // With every start at zero, the first four boxes have no width and the last one covers the
        // whole lane.
        EXPECT_EQ (box (4)->getWidth(), 1200);

        delegate.clear();
        // Both calls ask to finish a drag, the case that would otherwise write to the project.
        // Neither a report nor a changed start may result.
        view.sectionBoundaryDragged (box (2), false, 0.5f, true);
        view.sectionMoved (box (0), 0.5f, true);
        EXPECT_TRUE (delegate.calls.empty());
        EXPECT_EQ (sectionStarts (controller), (std::vector<double>{ 0, 16, 48, 80, 112 }));
    }
}

TEST_F (ScoreViewFixture, BoundaryDragsSnapToWholeBeatsWithinTwoBeatsOfTheNeighbours)
{
    // The proportion becomes beats, is rounded to a whole beat and is then held two beats away
    // from both neighbours. For example 0.502 * 128 = 64.256 gives beat 64, reported as 16.0. 0.9
    // gives 115.2, which is held at 80 - 2 = 78, or 19.2. The last section uses the video's end as
    // its right neighbour, hence 126. Between 16 and 19 the limits would be 18 and 17, which
    // leaves no room, so the start stays at 18.
    const struct
    {
        const char* name;
        std::initializer_list<int> starts;
        int boxIndex;
        bool rightHandle;
        float proportion;
        const char* time;           // reported, as bar.beat
        std::vector<double> result; // the starts afterwards
    } cases[] = {
        { "to the middle", { 0, 16, 48, 80, 112 }, 2, false, 0.5f, "16.0", { 0, 16, 64, 80, 112 } },
        { "a little past a beat", { 0, 16, 48, 80, 112 }, 2, false, 0.502f, "16.0", { 0, 16, 64, 80, 112 } },
        { "onto the previous start", { 0, 16, 48, 80, 112 }, 2, false, 0.0f, "4.2", { 0, 16, 18, 80, 112 } },
        { "before the lane", { 0, 16, 48, 80, 112 }, 2, false, -0.5f, "4.2", { 0, 16, 18, 80, 112 } },
        { "past the next start", { 0, 16, 48, 80, 112 }, 2, false, 0.9f, "19.2", { 0, 16, 78, 80, 112 } },
        { "right grip moves the next start", { 0, 16, 48, 80, 112 }, 1, true, 0.3f, "9.2", { 0, 16, 38, 80, 112 } },
        { "last start past the end", { 0, 16, 48, 80, 112 }, 4, false, 1.5f, "31.2", { 0, 16, 48, 80, 126 } },
        { "neighbours 3 beats apart keep it", { 0, 16, 18, 19, 112 }, 2, false, 0.3f, "4.2", { 0, 16, 18, 19, 112 } },
        { "neighbours 4 beats apart", { 0, 16, 18, 20, 112 }, 2, false, 0.0f, "4.2", { 0, 16, 18, 20, 112 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        setSectionStarts (controller, c.starts);
        view.rebuildSectionViews();
        view.setTempoAndLength (120.0, 64.0);
        // Taken from the controller after the starts were set, so that the drag step below is
        // compared with what the project really holds.
        const auto before = sectionStarts (controller);
        delegate.clear();

        view.sectionBoundaryDragged (box (c.boxIndex), c.rightHandle, c.proportion, false);
        EXPECT_EQ (sectionStarts (controller), before) << "nothing is written while dragging";

        // The same position again, now as the end of the drag. This call writes the start and adds
        // the second time report and the change report.
        view.sectionBoundaryDragged (box (c.boxIndex), c.rightHandle, c.proportion, true);
        // The first entry comes from the unfinished drag above, the other two from the finishing
        // call. The false in the change report says that boundaries moved and the order of the
        // sections did not.
        EXPECT_EQ (delegate.calls, (std::vector<std::string>{ std::string ("time ") + c.time + " true",
                                                              std::string ("time ") + c.time + " false", "changed false" }));
        EXPECT_EQ (sectionStarts (controller), c.result);

        // A right grip moves the start of the following section, so the box to check is one
        // further on than the box that was dragged.
        const auto target = box (c.boxIndex + (c.rightHandle ? 1 : 0));
        EXPECT_EQ (target->section->scoreTime.offset, 0.0);
        EXPECT_FLOAT_EQ (target->startProportion, (float) (c.result[(size_t) (c.boxIndex + (c.rightHandle ? 1 : 0))] / 128.0));
        // Pixel positions are rounded up: a start at beat 38 lies at 1200 * 38 / 128 = 356.25 and
        // its box begins at x 357.
        EXPECT_EQ (target->getX(), (int) std::ceil (1200.0f * target->startProportion));
    }
}

TEST_F (ScoreViewFixture, TheRightGripOfTheLastBoxAndForeignBoxesDoNothing)
{
    // The last box has no following section whose start its right grip could move.
    view.sectionBoundaryDragged (box (4), true, 0.5f, true);
    view.sectionBoundaryDragged (nullptr, false, 0.5f, true);

    // This box has the view as its delegate but is not in the view's list. The view has to look a
    // box up before using it, or it would have no neighbours to measure against.
    Section stray (Climax);
    SectionView foreign (&view, 0, &stray);
    view.sectionBoundaryDragged (&foreign, false, 0.5f, true);
    view.sectionMoved (&foreign, 0.5f, true);

    EXPECT_TRUE (delegate.calls.empty());
    EXPECT_EQ (sectionStarts (controller), (std::vector<double>{ 0, 16, 48, 80, 112 }));
}

// The proportion given to sectionMoved is an offset, not a position in the lane. Two sections swap
// once the dragged start passes the neighbour's start, and each keeps its own length.
TEST_F (ScoreViewFixture, ABoxDraggedPastANeighbourTradesPlacesKeepingBothLengths)
{
    // Start (0 to 16) dragged right past Build Up's start.
    view.sectionMoved (box (0), 0.1f, false);
    // An offset of 0.1 is 12.8 beats, which is still short of Build Up's start at 16, so the order
    // stays.
    EXPECT_EQ (boxNames(), (std::vector<std::string>{ "Start", "Build Up", "Climax", "Build Down", "Sonic Logo" }));
    EXPECT_TRUE (delegate.calls.empty());

    // The pointer is kept because the swap changes the box's index. A swap reorders the boxes
    // without making new ones, so it still points to the Start box.
    auto* start = box (0);
    // An offset of 0.2 is 25.6 beats, past beat 16, so the two boxes trade places and the first
    // and last flags are set anew.
    view.sectionMoved (start, 0.2f, false);
    EXPECT_EQ (boxNames(), (std::vector<std::string>{ "Build Up", "Start", "Climax", "Build Down", "Sonic Logo" }));
    EXPECT_TRUE (box (0)->isFirst);
    EXPECT_FALSE (start->isFirst);
    EXPECT_EQ (sectionStarts (controller), (std::vector<double>{ 0, 16, 48, 80, 112 })) << "written only at the end";

    // Finishing with no offset keeps the order already reached. It is this call that writes the
    // starts and reports, with true for a changed order.
    view.sectionMoved (start, 0.0f, true);
    EXPECT_EQ (delegate.calls, (std::vector<std::string>{ "changed true" }));
    // The controller's list is sorted by the page after the report.
    controller.getProject().sections.sort();
    EXPECT_EQ (sectionNames (controller), (std::vector<std::string>{ "Build Up", "Start", "Climax", "Build Down", "Sonic Logo" }));
    // Build Up takes its 32 beats from 0, Start follows at 32 with its 16 beats, and Climax stays
    // at 48.
    EXPECT_EQ (sectionStarts (controller), (std::vector<double>{ 0, 32, 48, 80, 112 }));

    // Sonic Logo (112 to the end) dragged left past Build Down's start.
    delegate.clear();
    auto* logo = box (4);
    // An offset of -0.3 is 38.4 beats, which takes the logo from 112 to 73.6, before Build Down's
    // start at 80. The logo then starts at 80 and, being 16 beats long, puts Build Down at 96.
    view.sectionMoved (logo, -0.3f, true);
    controller.getProject().sections.sort();
    EXPECT_EQ (sectionNames (controller), (std::vector<std::string>{ "Build Up", "Start", "Climax", "Sonic Logo", "Build Down" }));
    EXPECT_EQ (sectionStarts (controller), (std::vector<double>{ 0, 32, 48, 80, 96 }));
    EXPECT_TRUE (box (4)->isLast);
    EXPECT_FALSE (logo->isLast);
}

TEST_F (ScoreViewFixture, AFinishedBodyDragRewritesEveryStartInWholeBeats)
{
    // Gives the second section a start that is not on a whole beat. The drag below moves a
    // different box by nothing, yet finishing it writes every start, so this fraction disappears
    // as well.
    controller.getSection (1)->scoreTime.offset = 0.3;
    view.setTempoAndLength (120.0, 64.0);

    view.sectionMoved (box (2), 0.0f, true);
    EXPECT_EQ (delegate.calls, (std::vector<std::string>{ "changed true" }));
    EXPECT_EQ (sectionStarts (controller), (std::vector<double>{ 0, 16, 48, 80, 112 }));
}

TEST_F (ScoreViewFixture, ReportsThatRebuildTheLanesLeaveNoStaleBox)
{
    // The page may rebuild the boxes while a box is still in its mouse
    // handler; the box must not be touched afterwards (the sanitizer build
    // sees any such use).
    delegate.onReport = [this]
    {
        view.rebuildSectionViews();
        view.setTempoAndLength (120.0, 64.0);
    };

    auto* climax = box (2);
    // A fixed clock keeps the click independent of real time. It belongs to this one box, and the
    // boxes made by the next rebuild do not have it.
    climax->clock = []
    { return (juce::int64) 1000; };
    climax->mouseDown (mouseEventAt (*climax, { 100.0f, 40.0f }));
    climax->mouseUp (mouseEventAt (*climax, { 100.0f, 40.0f }));

    // The click's report has rebuilt the lane, so climax is dangling from here on and the next box
    // is fetched afresh. During the drags only time reports arrive, which do not run the hook, so
    // a box lives until its mouseUp.
    auto* buildUp = box (1);
    buildUp->mouseDown (mouseEventAt (*buildUp, { 100.0f, 40.0f }));
    buildUp->mouseDrag (mouseEventAt (*buildUp, { 105.0f, 40.0f }));
    buildUp->mouseUp (mouseEventAt (*buildUp, { 105.0f, 40.0f }));

    auto* buildDown = box (3);
    buildDown->mouseDown (mouseEventAt (*buildDown, { 5.0f, 40.0f }));
    buildDown->mouseDrag (mouseEventAt (*buildDown, { 5.0f, 40.0f }));
    buildDown->mouseUp (mouseEventAt (*buildDown, { 5.0f, 40.0f }));

    // The drag at x 5 of the box at 750 is lane x 755, or 80.5 beats, rounded to 81 (20.1). That
    // moves the box to x 760, so the release at the same local x 5 is lane x 765, or 81.6 beats,
    // rounded to 82 (20.2).
    EXPECT_EQ (delegate.calls, (std::vector<std::string>{ "clicked Climax", "changed true", "time 20.1 true", "time 20.2 false",
                                                          "changed false" }));
}

TEST_F (ScoreViewFixture, ANewProjectNeedsOnlyARebuild)
{
    // The boxes point into the project: after it is replaced, a rebuild
    // (before any paint) shows the new sections.
    controller.getProject() = ProjectData();
    view.rebuildSectionViews();
    EXPECT_EQ (boxNames(), (std::vector<std::string>{ "Start", "Build Up", "Climax", "Build Down", "Sonic Logo" }));
    // A length of zero is the state of a project without a video. Painting must cope with boxes
    // that have no width.
    view.setTempoAndLength (120.0, 0.0);
    EXPECT_NO_THROW (view.createComponentSnapshot (view.getLocalBounds()));

    // A changed type does not reach the label by itself. refreshSectionViews updates all boxes,
    // while refreshSectionView further down takes the section whose box is to be updated.
    controller.getSection (2)->type = Silence;
    view.refreshSectionViews();
    EXPECT_EQ (box (2)->nameLabel.getText(), "Silence");
    controller.getSection (3)->type = Climax;
    view.refreshSectionView (controller.getSection (3));
    EXPECT_EQ (box (3)->nameLabel.getText(), "Climax");
}

TEST_F (ScoreViewFixture, TheMusicWaveformLiesOverTheBoxesOnceItHasSound)
{
    std::vector<float> music (64 * 44100);

    for (size_t i = 0; i < music.size(); ++i)
        music[i] = (float) std::sin ((double) i * 0.01) * (float) (0.3 + 0.6 * std::abs (std::sin ((double) i / 90000.0)));

    // The samples are set before the rebuild on purpose: the rebuild adds new child boxes, and the
    // waveform must still end up in front of them.
    view.setSamples (music.data(), music.size());
    view.rebuildSectionViews();
    view.setTempoAndLength (120.0, 64.0);
    // JUCE paints children in index order, so the last child lies on top.
    EXPECT_EQ (view.getIndexOfChildComponent (&view.musicWaveform), view.getNumChildComponents() - 1);

    bool self = true, children = false;
    view.musicWaveform.getInterceptsMouseClicks (self, children);
    // Since the waveform covers the boxes, it has to let clicks through, or the lower part of a
    // box could not be dragged.
    EXPECT_FALSE (self);

    view.setSize (1222, 84);
    box (2)->section->usesTheme = true;
    view.refreshSectionViews();
    gallery::saveComponent ("ScoreView", view);

    // Under the mouse a box shows its two handles and its erase button.
    auto& hovered = *box (2);
    // Box 2 is neither first nor last, so both of its boundaries can move and both handles appear.
    hovered.mouseEnter (mouseEventAt (hovered, { 60.0f, 40.0f }));
    EXPECT_TRUE (hovered.eraseButton.isVisible());
    EXPECT_TRUE (hovered.leftHandle.isVisible() && hovered.rightHandle.isVisible());
    gallery::saveComponent ("ScoreView-hovered", view);
}
