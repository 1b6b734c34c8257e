/*
 * Checks a drop-down list of tickable options on three levels: the panel, the model behind it and
 * a single row. The model holds the options and ticks; rows read from it and write clicks back,
 * and its onChange callback reports changes of the ticks. Replacing the options clears the ticks
 * silently, so options have to be set before a selection is pushed. The last test reads painted
 * pixels.
 */
#include "ui/selector/AudioTrackTagList.h"
#include "ui/selector/AudioTrackTagListItem.h"

#include "support/Gallery.h"
#include "support/SelectorFixtures.h"

#include <gtest/gtest.h>

namespace
{
// Takes the model as const, so reading the ticks this way can't change them.
juce::StringArray ticks (const AudioTrackTagListBoxModel& model)
{
    return model.getSelection();
}
} // namespace

TEST (AudioTrackTagList, IdealHeightGrowsWithTheOptionsUpTo350)
{
    // The height is 12 plus 44 for each option, capped at 350. Seven options give 12 + 308 = 320;
    // eight would give 364 and are the first to hit the cap.
    const struct
    {
        int options;
        float height;
    } cases[] = { { 0, 12.0f }, { 1, 56.0f }, { 3, 144.0f }, { 7, 320.0f }, { 8, 350.0f }, { 10, 350.0f }, { 12, 350.0f } };

    AudioTrackTagList list;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.options);
        juce::StringArray options;

        for (int i = 0; i < c.options; ++i)
            options.add ("Tag " + juce::String (i));

        list.setOptions (options);
        EXPECT_EQ (list.getIdealHeight(), c.height);
    }
}

// A pushed selection replaces the earlier one and is filtered against the options, yet it notifies
// even when nothing in it matches.
TEST (AudioTrackTagList, PushedSelectionsTickOnlyOptionsAndAlwaysNotify)
{
    AudioTrackTagList list;
    int changes = 0;
    list.setOnChange ([&changes]
                      { ++changes; });
    list.setOptions ({ "Calm", "Dark", "Upbeat" });
    EXPECT_EQ (changes, 0) << "new options notify nobody";

    // Neither name is an option, as "calm" differs in case from "Calm". The callback still runs
    // once.
    list.setSelected ({ "Rock", "calm" });
    EXPECT_TRUE (list.getSelected().isEmpty());
    EXPECT_EQ (changes, 1);

    list.setSelected ({ "Upbeat", "Calm" });
    EXPECT_EQ (list.getSelected(), (juce::StringArray{ "Calm", "Upbeat" })) << "in option order";
    EXPECT_EQ (changes, 2);

    list.setOptions ({ "Calm", "Dark" });
    EXPECT_TRUE (list.getSelected().isEmpty()) << "new options clear the ticks";

    // Indices outside the options are harmless.
    auto& model = list.getModel();
    // With two options left, index 2 is the first one past the end. Reads there give an empty text
    // or false.
    EXPECT_EQ (model.getOption (-1), "");
    EXPECT_EQ (model.getOption (2), "");
    EXPECT_FALSE (model.isSelected (5));
    model.setSelected (5, true);
    model.setSelected (-1, true);
    // The count has stood at 2 since the last setSelected on the list, so neither the new options
    // nor the two writes outside the range notified.
    EXPECT_EQ (changes, 2);

    // The callback is optional: a tick must be stored without one.
    model.onChange = nullptr;
    model.setSelected (1, true);
    EXPECT_EQ (ticks (model), juce::StringArray{ "Dark" });
}

TEST (AudioTrackTagList, ClicksOnTheRowOrItsCheckBoxFlipTheTick)
{
    AudioTrackTagListBoxModel model;
    model.setOptions ({ "Calm", "Dark", "Upbeat" });
    // Each notification records the selection as the callback sees it, which shows both how often
    // it runs and whether the tick was already stored by then.
    std::vector<juce::StringArray> seen;
    model.onChange = [&]
    { seen.push_back (model.getSelection()); };

    AudioTrackTagListItem item (&model, 1);
    item.setSize (250, 44);
    EXPECT_EQ (item.getLabel().getText(), "Dark");
    // The 24 pixel box is centred in the 44 pixel row, (44 - 24) / 2 = 10. The label follows after
    // a gap of 12: 12 + 24 + 12 = 48.
    EXPECT_EQ (item.getCheckBox().getBounds(), juce::Rectangle<int> (12, 10, 24, 24));
    EXPECT_EQ (item.getLabel().getX(), 48);
    EXPECT_FALSE (interceptsClicks (item.getLabel()));

    // Two clicks on the label (which lets them through to the row).
    item.mouseUp (mouseEventOn (item));
    EXPECT_TRUE (item.getCheckBox().getToggleState());
    item.mouseUp (mouseEventOn (item));
    EXPECT_FALSE (item.getCheckBox().getToggleState());
    ASSERT_EQ (seen.size(), 2u);
    EXPECT_EQ (seen[0], juce::StringArray{ "Dark" }) << "the tick is stored before onChange runs";
    EXPECT_TRUE (seen[1].isEmpty());

    // The check box's own click.
    item.getCheckBox().setToggleState (true, juce::sendNotificationSync);
    ASSERT_EQ (seen.size(), 3u);
    EXPECT_EQ (seen[2], juce::StringArray{ "Dark" });

    // A reused row shows another option and its tick.
    item.setIndex (0);
    EXPECT_EQ (item.getLabel().getText(), "Calm");
    EXPECT_FALSE (item.getCheckBox().getToggleState());
    item.setIndex (1);
    EXPECT_TRUE (item.getCheckBox().getToggleState());
    EXPECT_EQ (seen.size(), 3u) << "showing a row notifies nobody";
}

TEST (AudioTrackTagList, PaintsThePanelAndTheRows)
{
    AudioTrackTagList list;
    list.setOptions ({ "Calm", "Dark", "Upbeat" });
    list.setSelected ({ "Dark" });
    // Three options make the panel 144 high. Without the 6 pixels above and below, the list box
    // gets 132, exactly three rows of 44, so no row is cut off.
    list.setSize (250, static_cast<int> (list.getIdealHeight()));
    list.setVisible (true);
    EXPECT_EQ (list.getListBox().getBounds(), juce::Rectangle<int> (1, 6, 248, 132));
    EXPECT_FALSE (list.getListBox().getWantsKeyboardFocus());

    const auto image = gallery::saveComponent ("selector-drop-down", list);
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0) << "rounded corner";
    EXPECT_EQ (image.getPixelAt (125, 0), juce::Colour (0xff262945)) << "outline";
    EXPECT_EQ (image.getPixelAt (125, 3), juce::Colour (0xff0c0d16)) << "panel";
    // The rows share a hair line, half a pixel on each side of their border.
    EXPECT_GT (image.getPixelAt (200, 6 + 43).getRed(), 0x0c);
    EXPECT_GT (image.getPixelAt (200, 6 + 44).getRed(), 0x0c);
    EXPECT_EQ (image.getPixelAt (200, 6 + 22), juce::Colour (0xff0c0d16)) << "a row";

    // Selected rows of the list box draw in the panel colour.
    juce::Image row (juce::Image::ARGB, 100, 44, true);
    {
        juce::Graphics g (row);
        // Painting row 0 straight from the model, as selected, shows the row's own drawing without
        // the list box around it.
        list.getModel().paintListBoxItem (0, g, 100, 44, true);
    }
    EXPECT_EQ (row.getPixelAt (50, 22), juce::Colour (0xff161827));
    EXPECT_GT (row.getPixelAt (50, 43).getRed(), 0x16) << "line under the first row";
    EXPECT_EQ (row.getPixelAt (50, 0), juce::Colour (0xff161827)) << "no line above it";
}
