// Pictures of the small widgets for the test run's gallery
// (build/gallery/widgets-*.png), in the states a user meets them.

#include "support/LookTestSupport.h"
#include "ui/look/AppFonts.h"
#include "ui/look/CustomLookAndFeel.h"
#include "ui/look/Palette.h"
#include "ui/widgets/AnimatedProgressBar.h"
#include "ui/widgets/LoadingLabel.h"
#include "ui/widgets/PopUpBase.h"
#include "ui/widgets/TagLabel.h"

#include <gtest/gtest.h>

using looktest::GallerySheet;

namespace
{
juce::Image snapshot (juce::Component& component)
{
    return component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
}

/** A pop-up as the editor page's pop-ups paint themselves: grouped rows on
    the call-out box's lighter shape. */
class SamplePopUp final : public PopUpBase
{
public:
    SamplePopUp()
        : PopUpBase ("Remove section")
    {
        addAndMakeVisible (std::vector<juce::Component*> { &cancel, &confirm });
        // Comes last because it calls resized(), which places the title and the buttons.
        setSize (300, 157);
    }

    void paint (juce::Graphics& g) override
    {
        // The two panels are 51 and 105 high and start at 0 and 52, so row 51 stays uncovered and
        // this lighter fill shows there as a dividing line. Together they make up the pop-up's
        // height: 51 + 1 + 105 = 157.
        g.fillAll (Palette::outline.brighter (0.2f));
        // An alpha of 0xe6 is about 90 %, so a little of the fill beneath comes through the
        // panels.
        g.setColour (Palette::panel.withAlpha ((juce::uint8) 0xe6));
        g.fillRoundedRectangle (0.0f, 0.0f, 300.0f, 51.0f, 8.0f);
        g.fillRoundedRectangle (0.0f, 52.0f, 300.0f, 105.0f, 8.0f);
    }

    void resized() override
    {
        // The base class lays out its title here, so an override that leaves this call out loses
        // the title's bounds.
        PopUpBase::resized();
        cancel.setBounds (16, 64, 268, 40);
        confirm.setBounds (16, 108, 268, 40);
    }

    juce::TextButton cancel { "Cancel" };
    juce::TextButton confirm { "Yes, remove" };
};
} // namespace

TEST (WidgetGallery, PopUpLoadingIndicatorsAndTagChips)
{
    CustomLookAndFeel look;
    GallerySheet sheet (3, 320, 160);

    SamplePopUp popUp;
    // The component does not own the look, which is declared first so that it outlives the pop-up.
    // It is detached again as soon as the picture is taken.
    popUp.setLookAndFeel (&look);
    sheet.add ("pop-up base: title across the top", snapshot (popUp));
    popUp.setLookAndFeel (nullptr);

    LoadingLabel label;
    label.setFont (getAppFont (5));
    label.setColour (juce::Label::textColourId, Palette::secondaryText);
    label.setText ("Downloading new assets", juce::dontSendNotification);
    label.setSize (320, 30);
    std::vector<juce::Image> phases;
    // Nothing but painting happens between these pictures, so the dots have to advance with the
    // paints. The sheet below shows pictures 0, 2, 4 and 6, one for every two paints.
    for (int paint = 0; paint < 8; ++paint)
        phases.push_back (snapshot (label));
    sheet.add ("loading label, the four dot phases", 320, 130, [&] (juce::Graphics& g)
    {
        for (int i = 0; i < 4; ++i)
            g.drawImageAt (phases[(size_t) (2 * i)], 0, i * 32);
    });

    const double values[] = { 0.0, 0.37, 1.0 };
    std::vector<juce::Image> bars;
    for (auto value : values)
    {
        // The values are const, so the bar gets a variable of its own, declared before it and
        // therefore destroyed after it.
        auto progress = value;
        AnimatedProgressBar bar (progress);
        bar.setSize (320, 24);
        bars.push_back (snapshot (bar));
    }
    sheet.add ("progress bar at 0, 37 and 100 %", 320, 100, [&] (juce::Graphics& g)
    {
        // A step of 36 leaves 12 pixels between bars 24 high. The third ends at 72 + 24 = 96,
        // within the 100 given.
        for (size_t i = 0; i < bars.size(); ++i)
            g.drawImageAt (bars[i], 0, (int) i * 36);
    });

    // The chips hold pointers to these collections, so they are declared outside the loop that
    // builds the chips.
    TagCollection genre { 1, "Genre", { "hip hop" }, juce::Colour (0xff4e2bde) };
    TagCollection mood { 2, "Mood", { "dark" }, juce::Colour (0xff1d9965) };
    TagCollection use { 3, "Use", { "travel" }, juce::Colour (0xffd66f24) };

    for (const bool chosen : { true, false })
    {
        std::vector<std::unique_ptr<TagLabel>> chips;
        const auto add = [&] (const TagCollection* collection, const char* tag, int width)
        {
            auto chip = std::make_unique<TagLabel>();
            // A tempo is plain text and goes through setText(). "night" has no collection either
            // but is still a tag, so it takes the other branch and shows how such a tag looks.
            if (collection == nullptr && juce::String (tag).endsWith ("BPM"))
                chip->setText (tag);
            else
                chip->setTag ({ collection, tag });
            chip->setSelected (chosen);
            chip->setSize (width, 30);
            chips.push_back (std::move (chip));
        };

        add (nullptr, "120 BPM", 84);
        add (&genre, "hip hop", 84);
        add (&mood, "dark", 62);
        add (&use, "travel", 72);
        add (nullptr, "night", 66);

        std::vector<juce::Image> pictures;
        for (auto& chip : chips)
            pictures.push_back (snapshot (*chip));

        sheet.add (chosen ? "tag chips of the chosen row" : "tag chips of another row", 320, 70, [&] (juce::Graphics& g)
        {
            g.fillAll (chosen ? Palette::panel : Palette::background);
            int x = 4, y = 4;
            for (auto& picture : pictures)
            {
                // Wraps to a new row when a chip would pass x = 316, which leaves 4 pixels at the
                // right as at the left. The first four chips start at 4, 90, 176 and 240; "night"
                // would run from 314 to 380, so it moves to x = 4, y = 38 and ends at 68 of 70.
                if (x + picture.getWidth() > 316)
                {
                    x = 4;
                    y += 34;
                }
                g.drawImageAt (picture, x, y);
                x += picture.getWidth() + 2;
            }
        });
    }

    const auto image = sheet.save ("widgets");
    EXPECT_TRUE (image.isValid());
}
