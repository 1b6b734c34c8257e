/*
 * Drives a filter chip through its public calls and hand-made mouse events, then reads back its
 * text, icons, colours and painted pixels. A selection makes the chip active, but the text changes
 * only when updateText is called with that selection. Clearing, by button or by call, takes the
 * chip back to rest. The remaining tests cover the colour rules, the narrowing of the options and
 * the layout.
 */
#include "ui/selector/AudioTrackTagButton.h"

#include "support/Gallery.h"
#include "support/SelectorFixtures.h"

#include <gtest/gtest.h>

namespace
{
// Renders the chip at scale 1 and samples column 4 at half height, so a test sees the fill that is
// really drawn and not just what getFillColour reports. The spot has to stay free of text and
// icons for the comparison to hold.
juce::Colour paintedFill (AudioTrackTagButton& chip)
{
    const auto image = chip.createComponentSnapshot (chip.getLocalBounds(), true, 1.0f);
    return image.getPixelAt (4, chip.getHeight() / 2);
}
} // namespace

// One chip runs through the whole cycle, so each block starts from the state the previous one left
// behind.
TEST (AudioTrackTagButton, TextFollowsTheSelectionAndClearEndsIt)
{
    AudioTrackTagButton chip ("Mood", { "Calm", "Dark", "Upbeat" }, juce::Colour (0xff1d9965));
    chip.setSize (120, 33);
    int cleared = 0;
    chip.onClear = [&cleared]
    { ++cleared; };

    EXPECT_EQ (chip.getText(), "Mood");
    EXPECT_TRUE (chip.getChevron().isVisible());
    EXPECT_FALSE (chip.getClearButton().isVisible());

    chip.setSelection ({ "Calm", "Dark" });
    EXPECT_TRUE (chip.isActive());
    EXPECT_EQ (chip.getText(), "Mood") << "setSelection leaves the text";
    // The bracketed number is the count of selected options, here 2. With nothing selected the
    // bare name is shown again.
    chip.updateText (chip.getSelection());
    EXPECT_EQ (chip.getText(), "Mood (2)");
    EXPECT_FALSE (chip.getChevron().isVisible());
    EXPECT_TRUE (chip.getClearButton().isVisible());
    EXPECT_EQ (chip.getFillColour(), juce::Colour (0xffffffff));
    EXPECT_EQ (chip.getTextColour(), juce::Colour (0xff1d9965));
    gallery::saveComponent ("selector-chip-active", chip);

    chip.getClearButton().triggerClick();
    // triggerClick only posts a message, so the click arrives once the message loop runs. Without
    // this wait the checks below would still see the active chip.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (cleared, 1);
    EXPECT_TRUE (chip.getSelection().isEmpty());
    EXPECT_FALSE (chip.isActive());
    EXPECT_EQ (chip.getText(), "Mood");
    EXPECT_TRUE (chip.getChevron().isVisible());
    EXPECT_FALSE (chip.getClearButton().isVisible());
    EXPECT_EQ (chip.getFillColour(), juce::Colour (0xff146d48));
    EXPECT_EQ (chip.getTextColour(), juce::Colour (0xffffffff));

    // Without an owner's hook the clear button still empties the chip.
    chip.onClear = nullptr;
    chip.setSelection ({ "Upbeat" });
    chip.clearSelection();
    EXPECT_FALSE (chip.isActive());
}

TEST (AudioTrackTagButton, ColoursAtRestUnderThePointerAndWhenActive)
{
    // The rest colour is the chip's own colour with each channel divided by 1.4 and cut to a whole
    // number: 0x1d is 29, 29 / 1.4 is 20.7, which gives 0x14. Hovering shows the colour undimmed.
    // A colour of alpha 0 brings in a fixed dark pair instead, whatever its other channels hold.
    const struct
    {
        const char* what;
        juce::uint32 colour;
        juce::uint32 rest, hover;
    } cases[] = {
        { "a collection's colour", 0xff1d9965, 0xff146d48, 0xff1d9965 },
        { "a transparent collection", 0x001d9965, 0xff0c0d16, 0xff161827 },
        { "the plain chips", 0xff161827, 0xff0f111b, 0xff161827 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        AudioTrackTagButton chip ("Genre", { "Rock" }, juce::Colour (c.colour));
        chip.setSize (120, 33);

        EXPECT_EQ (chip.getFillColour(), juce::Colour (c.rest));
        EXPECT_EQ (chip.getOutlineColour(), juce::Colour (0xff262945));
        EXPECT_EQ (paintedFill (chip), juce::Colour (c.rest));

        chip.mouseEnter (mouseEventOn (chip));
        EXPECT_EQ (chip.getFillColour(), juce::Colour (c.hover));
        EXPECT_EQ (chip.getOutlineColour(), juce::Colour (0xffffffff));
        EXPECT_EQ (paintedFill (chip), juce::Colour (c.hover));

        chip.mouseExit (mouseEventOn (chip));
        EXPECT_EQ (chip.getFillColour(), juce::Colour (c.rest));

        // An active chip ignores the pointer.
        chip.setActive (true);
        chip.mouseEnter (mouseEventOn (chip));
        EXPECT_EQ (chip.getFillColour(), juce::Colour (0xffffffff));
        // The active chip has no visible outline, even with the pointer over it.
        EXPECT_EQ (chip.getOutlineColour(), juce::Colour (0x00000000));
        chip.mouseExit (mouseEventOn (chip));
        EXPECT_EQ (chip.getFillColour(), juce::Colour (0xffffffff));
        EXPECT_EQ (paintedFill (chip), juce::Colour (0xffffffff));
    }

    // A later colour of alpha 0 is ignored; another one takes over.
    AudioTrackTagButton chip ("Use", {}, juce::Colour (0xff4e2bde));
    chip.setChipColour (juce::Colour (0x00ffffff));
    // Still derived from the first colour: 0x4e, 0x2b and 0xde divided by 1.4 give 0x37, 0x1e and
    // 0x9e.
    EXPECT_EQ (chip.getFillColour(), juce::Colour (0xff371e9e));
    chip.setChipColour (juce::Colour (0xffd66f24));
    EXPECT_EQ (chip.getFillColour(), juce::Colour (0xffd66f24).darker (0.4f));
}

TEST (AudioTrackTagButton, OffersTheAvailableOptionsInItsOwnOrder)
{
    AudioTrackTagButton chip ("Genre", { "Ambient", "Hip Hop", "Pop Rock", "Rock" }, {});

    // An empty list means no restriction, while a list without a match offers nothing. Names must
    // match in case, so "rock" does not find "Rock", and names the chip doesn't have, such as
    // "Jazz", are dropped.
    const struct
    {
        juce::StringArray available, offered;
    } cases[] = {
        { {}, { "Ambient", "Hip Hop", "Pop Rock", "Rock" } },
        { { "Rock", "Ambient", "Jazz" }, { "Ambient", "Rock" } },
        { { "Jazz" }, {} },
        { { "rock" }, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.available.joinIntoString (","));
        chip.setAvailableOptions (c.available);
        EXPECT_EQ (chip.getAvailableOptions(), c.offered);
    }

    // Narrowing affects only what is offered; the full set of options survives every call above.
    EXPECT_EQ (chip.getOptions().size(), 4);
}

TEST (AudioTrackTagButton, LaysOutItsLabelAndIcons)
{
    AudioTrackTagButton chip ("BPM", {}, {});
    chip.setSize (120, 33);
    // The 24 pixel icon ends 8 pixels from the right edge (120 - 8 - 24 = 88) and is centred in
    // the height: (33 - 24) / 2, cut to 4.
    EXPECT_EQ (chip.getChevron().getBounds(), juce::Rectangle<int> (88, 4, 24, 24));
    EXPECT_EQ (chip.getClearButton().getBounds(), chip.getChevron().getBounds());
    // Both icons share one place, but only the clear button takes clicks. A click on the chevron
    // falls through to the chip.
    EXPECT_FALSE (interceptsClicks (chip.getChevron()));
    EXPECT_TRUE (interceptsClicks (chip.getClearButton()));
    gallery::saveComponent ("selector-chip-plain", chip);
}
