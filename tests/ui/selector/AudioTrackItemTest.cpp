/*
 * Exercises one AudioTrackItem row, from layout and painting to clicks and the preview timer, with
 * a recording delegate in the owner's place. Setting a package fills the texts, artwork and chips;
 * the hovered, chosen, highlighted and playing flags then decide what is painted and which buttons
 * show. Clicks travel from the row to the delegate, whose playing and progress values the row's
 * timer reads back. The tests call rowClickedAt and timerCallback themselves, so click spacing and
 * timer ticks do not depend on the real clock.
 */
#include "ui/selector/AudioTrackItem.h"

#include "support/Gallery.h"
#include "support/SelectorFixtures.h"
#include "ui/look/CustomLookAndFeel.h"
#include "ui/look/Icons.h"
#include "ui/look/Palette.h"

#include <BinaryData.h>

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr int rowWidth = 960;
constexpr int rowHeight = 88;

using Calls = std::vector<std::string>;

/** A row of the selector's width, on the application's look. */
struct RowFixture : ::testing::Test
{
    // The look is installed as the default, so rows built inside a test use it as well as the
    // fixture's own.
    RowFixture()
    {
        juce::LookAndFeel::setDefaultLookAndFeel (&look);
        row.setSize (rowWidth, rowHeight);
    }

    // Runs before the members are destroyed, so the default no longer points at look when look
    // goes.
    ~RowFixture() override
    {
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    }

    // Renders the row without a window. The scale of 1 makes image pixels equal row coordinates,
    // which lets the tests sample points worked out from the layout.
    juce::Image paint()
    {
        return row.createComponentSnapshot (row.getLocalBounds(), true, 1.0f);
    }

    // Members are destroyed in reverse order: row goes first, while the delegate it was given, the
    // catalogue's packages and the look still exist.
    CustomLookAndFeel look;
    SelectorCatalogue catalogue;
    RecordingItemDelegate delegate;
    AudioTrackItem row{ &delegate };
};

// Compares red, green and blue separately and ignores alpha. The 8-bit channels are promoted to
// int before the subtraction, so a darker actual colour gives a negative difference and not a
// wrapped one.
bool isNear (juce::Colour actual, juce::Colour expected, int tolerance = 2)
{
    return std::abs (actual.getRed() - expected.getRed()) <= tolerance && std::abs (actual.getGreen() - expected.getGreen()) <= tolerance && std::abs (actual.getBlue() - expected.getBlue()) <= tolerance;
}
} // namespace

TEST_F (RowFixture, LaysOutItsPartsAtTheRowSize)
{
    row.setPackage (&catalogue.package ("Nightfall"));

    // The preview button is centred on the artwork: 16 + (72 - 28) / 2 = 38 and 8 + (72 - 28) / 2
    // = 30. At the right, Select spans 809 to 908 and the credits button 924 to 944, which leaves
    // 16 px at the edge.
    EXPECT_EQ (row.getArtwork().getBounds(), juce::Rectangle<int> (16, 8, 72, 72));
    EXPECT_EQ (row.getPreviewButton().getBounds(), juce::Rectangle<int> (38, 30, 28, 28));
    EXPECT_EQ (row.getOverlay().getBounds(), row.getArtwork().getBounds());
    EXPECT_EQ (row.getNameLabel().getBounds(), juce::Rectangle<int> (104, 5, rowWidth / 2, 35));
    EXPECT_EQ (row.getBpmChip().getBounds(), juce::Rectangle<int> (104, 50, 70, 26));
    EXPECT_EQ (row.getCreditsButton().getBounds(), juce::Rectangle<int> (rowWidth - 36, 34, 20, 20));
    EXPECT_EQ (row.getSelectButton().getBounds(), juce::Rectangle<int> (rowWidth - 151, 24, 99, 40));
    EXPECT_EQ (row.getBpmChip().getText(), "90 BPM");

    // Chips follow the collections' order, the unlisted tag last, each as wide
    // as its text in the chip font plus 20 and 8 apart.
    const auto& chips = row.getTagChips();
    ASSERT_EQ (chips.size(), 4u);
    const char* texts[] = { "DARK", "AMBIENT", "PIANO", "NIGHT" };
    // The tempo chip ends at 104 + 70 = 174, and the 8 px gap puts the first tag at 182.
    auto x = 182;

    for (size_t i = 0; i < chips.size(); ++i)
    {
        SCOPED_TRACE (texts[i]);
        EXPECT_EQ (chips[i]->getText(), texts[i]);
        // Rounded up, so a fractional text width does not eat into the 20 px of padding.
        const auto width = static_cast<int> (std::ceil (tagLabelFont().getStringWidthFloat (texts[i]))) + 20;
        EXPECT_EQ (chips[i]->getBounds(), juce::Rectangle<int> (x, 50, width, 26));
        EXPECT_TRUE (chips[i]->isVisible());
        x += width + 8;
    }

    EXPECT_EQ (chips[0]->getTagColour(), juce::Colour (0xff4e2bde));
    // The unlisted tag has no collection to take a colour from and carries a fully transparent
    // one.
    EXPECT_EQ (chips[3]->getTagColour(), juce::Colour (0x00ffffff));
}

TEST_F (RowFixture, AChipThatDoesNotFitIsHiddenAndALaterNarrowerOneStillShows)
{
    const std::string longTag = "A very long tag that will never fit in the row";
    // Listing the tag under mood gives it a place in the sorted order between Calm and Dark. An
    // unlisted tag would come last and leave no later chip to test.
    catalogue.collections["mood"].tags.push_back (longTag);
    auto& package = catalogue.package ("Paper Boats");
    package.tags = { "Calm", longTag, "Dark" };
    package.updateSortedTags (&catalogue.collections);

    // Wide enough for CALM and DARK after the tempo chip, never for the long one.
    const auto calm = static_cast<int> (std::ceil (tagLabelFont().getStringWidthFloat ("CALM"))) + 20;
    const auto dark = static_cast<int> (std::ceil (tagLabelFont().getStringWidthFloat ("DARK"))) + 20;
    // Select starts 151 px from the right edge and a chip has to end before it. With the extra
    // pixel DARK ends at width - 152, one short of Select; without it the two would touch and DARK
    // would be hidden.
    const auto width = 182 + calm + 8 + dark + 151 + 1;
    row.setSize (width, rowHeight);
    row.setPackage (&package);

    const auto& chips = row.getTagChips();
    ASSERT_EQ (chips.size(), 3u);
    EXPECT_EQ (chips[0]->getText(), "CALM");
    EXPECT_TRUE (chips[0]->isVisible());
    EXPECT_FALSE (chips[1]->isVisible()) << "the long tag";
    EXPECT_EQ (chips[2]->getText(), "DARK");
    EXPECT_TRUE (chips[2]->isVisible());
    EXPECT_EQ (chips[2]->getBounds(), juce::Rectangle<int> (182 + calm + 8, 50, dark, 26)) << "a hidden chip takes no room";

    // One pixel narrower and DARK no longer fits either.
    row.setSize (width - 1, rowHeight);
    EXPECT_FALSE (chips[2]->isVisible());
}

TEST_F (RowFixture, PaintsEachStateAsTheUserSeesIt)
{
    row.setPackage (&catalogue.package ("Nightfall"));
    // Left edge of the Select button, 960 - 151 = 809, which is also where the tick's frame is
    // sampled later.
    const auto s = rowWidth - 151;
    // Bare row background: right of the name label, which ends at 584, below the chips, which end
    // at 76, and left of Select.
    const juce::Point<int> background (600, 80);
    // Near the artwork's corner, clear of the preview button and the progress ring around its
    // centre.
    const juce::Point<int> artwork (20, 12);

    const auto plain = paint();
    EXPECT_EQ (plain.getPixelAt (background.x, background.y), juce::Colour (0xff161827));
    EXPECT_EQ (plain.getPixelAt (600, 0), juce::Colour (0xff262945)) << "separator";
    EXPECT_FALSE (row.getSelectButton().isVisible());
    EXPECT_FALSE (row.getPreviewButton().isVisible());
    gallery::save ("selector-row-plain", plain);

    row.setHovered (true);
    const auto hovered = paint();
    EXPECT_EQ (hovered.getPixelAt (background.x, background.y), juce::Colour (0xff0c0d16));
    EXPECT_TRUE (row.getSelectButton().isVisible());
    EXPECT_TRUE (row.getPreviewButton().isVisible());
    EXPECT_TRUE (row.getOverlay().isVisible());
    EXPECT_LT (hovered.getPixelAt (artwork.x, artwork.y).getBrightness(), plain.getPixelAt (artwork.x, artwork.y).getBrightness())
        << "the artwork is dimmed";
    // Sampled 8 px inside the button at mid-height, 24 + 20 = 44, with a wide tolerance of 40 per
    // channel.
    EXPECT_TRUE (isNear (hovered.getPixelAt (s + 8, 44), FixedColours::accent, 40)) << "the Select button";
    gallery::save ("selector-row-hovered", hovered);

    // Hover is still on here, so the missing Select button shows that chosen outranks hovered.
    row.setChosen (true);
    const auto chosen = paint();
    EXPECT_EQ (chosen.getPixelAt (background.x, background.y), FixedColours::accent);
    EXPECT_FALSE (row.getSelectButton().isVisible()) << "a chosen row never offers Select";
    EXPECT_GT (chosen.getPixelAt (s, 44).getRed(), 0xc0) << "the white frame around the tick";
    EXPECT_TRUE (row.getBpmChip().isSelected());
    EXPECT_EQ (row.getTagChips()[0]->getOutlineColour(), juce::Colour (0xffffffff));
    gallery::save ("selector-row-chosen", chosen);

    // Both flags are cleared first so that the highlight is seen by itself: a white left edge on
    // an unchanged background, with chip outlines that differ from the chosen row's white.
    row.setChosen (false);
    row.setHovered (false);
    row.setHighlighted (true);
    const auto highlighted = paint();
    EXPECT_EQ (highlighted.getPixelAt (1, 44), juce::Colour (0xffffffff));
    EXPECT_EQ (highlighted.getPixelAt (background.x, background.y), juce::Colour (0xff161827));
    EXPECT_EQ (row.getTagChips()[0]->getOutlineColour(), juce::Colour (0xff959abd));
    gallery::save ("selector-row-highlighted", highlighted);

    // Playing a quarter of the way: the arc covers twelve to three o'clock.
    row.setHighlighted (false);
    // The delegate must report a running preview before the timer callback runs, because the
    // callback reads its state and would turn the row back to not playing.
    delegate.playing = true;
    delegate.progress = 0.25f;
    row.setPlaying (true);
    row.timerCallback();
    const auto playing = paint();
    const auto cx = 16.0f + 36.0f;
    const auto cy = 8.0f + 36.0f;
    // The sample radius is 72 * 0.35 - 2 = 23.2 around the artwork's centre (52, 44). 0.7854 is 45
    // degrees in radians, so the first point lands at about (68, 28), half-way between twelve and
    // three o'clock, and the second at about (36, 60), directly opposite, where a quarter arc does
    // not reach.
    const auto r = 72.0f * 0.35f - 2.0f;
    const auto onArc = playing.getPixelAt (juce::roundToInt (cx + r * std::sin (0.7854f)), juce::roundToInt (cy - r * std::cos (0.7854f)));
    const auto offArc = playing.getPixelAt (juce::roundToInt (cx - r * std::sin (0.7854f)), juce::roundToInt (cy + r * std::cos (0.7854f)));
    EXPECT_GT (onArc.getBrightness(), 0.95f);
    EXPECT_LT (offArc.getBrightness(), 0.9f);
    EXPECT_TRUE (row.getPreviewButton().isVisible());
    gallery::save ("selector-row-playing", playing);
}

TEST_F (RowFixture, APackageWithoutACoverShowsTheDefaultArtwork)
{
    auto& withCover = catalogue.package ("Nightfall");
    withCover.image = juce::Image (juce::Image::RGB, 32, 32, true);
    withCover.image.clear (withCover.image.getBounds(), juce::Colours::red);

    const auto artworkImage = [this]
    {
        return static_cast<const juce::ImageComponent&> (row.getArtwork()).getImage();
    };

    row.setPackage (&withCover);
    // Equality of juce::Image means sharing the same pixel data, not having equal pixels, so this
    // shows that the row uses the cover itself. The default artwork below is compared in the same
    // way, which needs icons::getImage to hand out one shared image for the same data.
    EXPECT_EQ (artworkImage(), withCover.image);
    // The centre of the artwork, which can be seen because the preview button stays hidden while
    // the row is neither hovered nor playing.
    EXPECT_EQ (paint().getPixelAt (52, 44), juce::Colours::red);

    row.setPackage (&catalogue.package ("Morning Calm"));
    EXPECT_EQ (artworkImage(), icons::getImage (BinaryData::defaultArtwork_png, BinaryData::defaultArtwork_pngSize));
    EXPECT_NE (paint().getPixelAt (52, 44), juce::Colour (0xff161827)) << "the artwork square is filled";
}

TEST_F (RowFixture, SettingNoPackageKeepsTheTextsAndDropsTheChips)
{
    row.setPackage (&catalogue.package ("Nightfall"));
    delegate.playing = true;
    row.setPlaying (true);
    // Without chips to begin with, their absence after the reset would prove nothing.
    ASSERT_FALSE (row.getTagChips().empty());

    row.setPackage (nullptr);
    EXPECT_TRUE (row.getTagChips().empty());
    EXPECT_FALSE (row.isPlaying());
    EXPECT_EQ (static_cast<const juce::Label&> (row.getNameLabel()).getText(), "Nightfall");
    EXPECT_EQ (row.getBpmChip().getText(), "90 BPM");

    // A row without a package reports nothing, whatever is clicked.
    delegate.calls.clear();
    // Being 100 ms apart, these two clicks would toggle the preview and then choose if a package
    // were set.
    row.rowClickedAt (10000);
    row.rowClickedAt (10100);
    row.choose();
    EXPECT_TRUE (delegate.calls.empty());
}

TEST_F (RowFixture, ClicksToggleThePreviewAndAQuickSecondClickChooses)
{
    // A click less than 400 ms after the previous one chooses; otherwise it toggles the preview
    // and selects the row. At 399 ms the choice leaves the preview playing, while at 400 ms the
    // second toggle stops it. The gap has to be an unsigned 32-bit difference to survive the
    // counter wrapping: 0x00000010 - 0xffffff00 = 0x110, or 272 ms.
    const struct
    {
        const char* what;
        std::vector<juce::uint32> times;
        Calls calls;
        bool playing;
    } cases[] = {
        { "one click", { 5000 }, { "toggle Nightfall", "started", "selected" }, true },
        { "two clicks 400 ms apart", { 5000, 5400 }, { "toggle Nightfall", "started", "selected", "toggle Nightfall", "selected" }, false },
        { "two clicks 399 ms apart", { 5000, 5399 }, { "toggle Nightfall", "started", "selected", "choose Nightfall" }, true },
        { "a third quick click chooses again", { 5000, 5100, 5200 }, { "toggle Nightfall", "started", "selected", "choose Nightfall", "choose Nightfall" }, true },
        { "the counter wrapping round", { 0xffffff00u, 0x00000010u }, { "toggle Nightfall", "started", "selected", "choose Nightfall" }, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A fresh delegate and row per case, so neither the last click time nor the recorded calls
        // carry over. The delegate comes first because the row keeps using it.
        RecordingItemDelegate calls;
        AudioTrackItem item (&calls);
        item.setSize (rowWidth, rowHeight);
        item.setPackage (&catalogue.package ("Nightfall"));

        for (auto time : c.times)
            item.rowClickedAt (time);

        EXPECT_EQ (calls.calls, c.calls);
        EXPECT_EQ (item.isPlaying(), c.playing);
        EXPECT_TRUE (item.isHighlighted());
        EXPECT_EQ (calls.selectedRows.front(), &item);
    }
}

TEST_F (RowFixture, SelectAndCreditsReportTheirPackage)
{
    row.setPackage (&catalogue.package ("City Lights"));
    row.setHovered (true);

    row.getSelectButton().triggerClick();
    row.getCreditsButton().triggerClick();
    // Both clicks are queued messages, delivered in the order they were posted once the loop runs.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

    // Choosing leaves the preview alone: the owner stops previews itself.
    EXPECT_EQ (delegate.calls, (Calls{ "choose City Lights", "credits City Lights" }));
}

TEST_F (RowFixture, TheTimerFollowsThePreviewAndTurnsBackToPlayWhenItEnds)
{
    row.setPackage (&catalogue.package ("Nightfall"));

    // Not playing: the timer asks nothing.
    delegate.progress = 0.5f;
    row.timerCallback();
    EXPECT_EQ (row.getOverlay().getProgress(), 0.0f);

    delegate.playing = true;
    row.setPlaying (true);
    // Progress above 1 is cut to 1 on its way to the overlay.
    delegate.progress = 1.7f;
    row.timerCallback();
    EXPECT_EQ (row.getOverlay().getProgress(), 1.0f);
    EXPECT_TRUE (row.isPlaying());

    delegate.playing = false;
    // The row learns that the preview has ended by asking the delegate on this tick; setPlaying
    // (false) is not called from here.
    row.timerCallback();
    EXPECT_FALSE (row.isPlaying());
    EXPECT_FALSE (row.getOverlay().isVisible()) << "not hovered";
    EXPECT_FALSE (row.getPreviewButton().isVisible());

    // Hovered, the overlay stays with the play icon.
    delegate.playing = true;
    row.setHovered (true);
    row.setPlaying (true);
    delegate.playing = false;
    row.timerCallback();
    EXPECT_TRUE (row.getOverlay().isVisible());
    EXPECT_FALSE (row.getOverlay().isPlaying());
}
