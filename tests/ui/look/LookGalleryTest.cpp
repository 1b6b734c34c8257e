// Pictures of every look for the test run's gallery (build/gallery/look-*.png):
// each state side by side on the page background, for a reviewer to open.

#include "BinaryData.h"
#include "support/LookTestSupport.h"
#include "ui/look/AppFonts.h"
#include "ui/look/CheckBoxLookAndFeel.h"
#include "ui/look/CustomLookAndFeel.h"
#include "ui/look/IconButtonLookAndFeel.h"
#include "ui/look/Icons.h"
#include "ui/look/LoginTextEditorLookAndFeel.h"
#include "ui/look/MediaButtonLookAndFeel.h"
#include "ui/look/MenuBarLookAndFeel.h"
#include "ui/look/Palette.h"
#include "ui/look/PlayButtonLookAndFeel.h"
#include "ui/look/PresetComboBoxLookAndFeel.h"
#include "ui/look/SearchBarLookAndFeel.h"
#include "ui/look/SpeakerButtonLookAndFeel.h"
#include "ui/look/StopButtonLookAndFeel.h"
#include "ui/look/TabbedComponentLookAndFeel.h"
#include "ui/look/TimelineSliderLookAndFeel.h"
#include "ui/look/TransparentButtonLookAndFeel.h"
#include "ui/look/VolumeSliderLookAndFeel.h"

#include <gtest/gtest.h>

using looktest::GallerySheet;

namespace
{
// One way to draw a button. The mouse flags are handed to the look as arguments, while enabled is
// set on the button itself.
struct ButtonState
{
    const char* name;
    bool highlighted, down, enabled;
};

// The tests pick entries by position (0 at rest, 1 under the mouse, 2 pressed), so a new state
// belongs at the end.
const ButtonState buttonStates[] = {
    { "at rest", false, false, true },
    { "under the mouse", true, false, true },
    { "pressed", true, true, true },
    { "disabled", false, false, false },
};

/** A text button drawn whole by look in one state. */
juce::Image textButton (juce::LookAndFeel& look, const juce::String& text, int w, int h, const ButtonState& state)
{
    juce::TextButton button (text);
    button.setSize (w, h);
    button.setEnabled (state.enabled);
    return looktest::paint (w, h, [&] (juce::Graphics& g)
    {
        // Background before text, or the fill would cover the caption. Palette::outline is the
        // base colour handed to the look; the button's own colours are not consulted here.
        look.drawButtonBackground (g, button, Palette::outline, state.highlighted, state.down);
        look.drawButtonText (g, button, state.highlighted, state.down);
    });
}

/** A drawable button drawn whole by look, with its image child on top as the
    button paints it. */
juce::Image drawableButton (juce::LookAndFeel& look, juce::DrawableButton& button, const ButtonState& state)
{
    // Set on every call because callers reuse one button: after a "disabled" picture the next
    // state has to enable it again.
    button.setEnabled (state.enabled);
    return looktest::paint (button.getWidth(), button.getHeight(), [&] (juce::Graphics& g)
    {
        look.drawDrawableButton (g, button, state.highlighted, state.down);

        // The look's drawing call leaves the image to the button's child component, so it is
        // painted here by hand. A button without images has no current image, and one that is
        // hidden or has another parent is left out.
        if (auto* image = button.getCurrentImage())
            if (image->getParentComponent() == &button && image->isVisible())
            {
                // Restores the context afterwards, so the image's transform doesn't reach anything
                // drawn later.
                const juce::Graphics::ScopedSaveState saved (g);
                // The child is painted in its own coordinates; its transform is what scales and
                // places it inside the button.
                g.addTransform (image->getTransform());
                image->paintEntireComponent (g, false);
            }
    });
}
} // namespace

TEST (LookGallery, BaseLook)
{
    CustomLookAndFeel look;
    // The widest picture added below is 268 pixels and the tallest 64, the same as the two sizes
    // given here.
    GallerySheet sheet (4, 268, 64);

    for (const auto& state : buttonStates)
        sheet.add (juce::String ("text button, ") + state.name, textButton (look, "Save", 120, 40, state));

    juce::ToggleButton toggle ("Show waveform");
    toggle.setSize (200, 40);
    for (const auto& [caption, on, enabled] : { std::tuple ("switch off", false, true), std::tuple ("switch on", true, true),
                                                std::tuple ("switch on, disabled", true, false) })
    {
        // One toggle serves all three pictures, so both its properties are set before each
        // drawing. The callback holds it by reference and must have run before the next round
        // changes it.
        toggle.setToggleState (on, juce::dontSendNotification);
        toggle.setEnabled (enabled);
        sheet.add (caption, 200, 40, [&] (juce::Graphics& g) { look.drawToggleButton (g, toggle, false, false); });
    }

    // No image is set, so these pictures show the look's own drawing without an icon on top.
    juce::DrawableButton login ("Login", juce::DrawableButton::ImageFitted);
    login.setSize (268, 40);
    for (const auto& state : buttonStates)
        sheet.add (juce::String ("drawable button, ") + state.name, drawableButton (look, login, state));

    juce::DrawableButton remove ("Yes, remove", juce::DrawableButton::ImageFitted);
    // A PNG goes through the same call as the SVGs, since the button needs a drawable and not an
    // image.
    const auto cross = icons::createDrawable (BinaryData::closeIcon_png, BinaryData::closeIcon_pngSize);
    // The button makes its own copy of the drawable, so cross keeps ownership of the original.
    remove.setImages (cross.get());
    remove.setColour (juce::DrawableButton::backgroundColourId, juce::Colour (0xffba2e0b));
    remove.setSize (268, 40);
    sheet.add ("drawable button with icon and colour", drawableButton (look, remove, buttonStates[0]));
    sheet.add ("... under the mouse", drawableButton (look, remove, buttonStates[1]));

    juce::ComboBox combo;
    combo.addItem ("Build Up", 1);
    combo.setSelectedId (1, juce::dontSendNotification);
    combo.setSize (268, 40);
    // The four numbers after the pressed flag are the arrow button's area; here it spans the whole
    // box. The next picture differs in that flag alone.
    sheet.add ("combo box", 268, 40, [&] (juce::Graphics& g) { look.drawComboBox (g, 268, 40, false, 0, 0, 268, 40, combo); });
    sheet.add ("combo box, pressed", 268, 40, [&] (juce::Graphics& g) { look.drawComboBox (g, 268, 40, true, 0, 0, 268, 40, combo); });

    juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    slider.setRange (0.0, 94.5);
    slider.setValue (32.4, juce::dontSendNotification);
    slider.setSize (268, 64);
    // The look is given the thumb position in pixels and does not get it from a layout: 32.4 of
    // 94.5 across 268 pixels is 91.9, passed as 92. The 0 and 268 after it are the ends of the
    // track.
    sheet.add ("linear slider", 268, 64, [&] (juce::Graphics& g)
               { look.drawLinearSlider (g, 0, 0, 268, 64, 92.0f, 0.0f, 268.0f, juce::Slider::LinearHorizontal, slider); });

    juce::MenuBarComponent bar;
    sheet.add ("menu bar, Edit under the mouse", 268, 32, [&] (juce::Graphics& g)
    {
        look.drawMenuBarBackground (g, 268, 32, true, bar);
        const char* titles[] = { "File", "Edit", "Help" };
        for (int i = 0; i < 3; ++i)
        {
            // Each title is drawn from x = 0 in a cell of its own. Without restoring the origin
            // the offsets would add up, and the third title would start at 180 instead of 120.
            const juce::Graphics::ScopedSaveState saved (g);
            g.setOrigin (i * 60, 0);
            // The flags in order are mouse over this item, its menu open, mouse over the bar; only
            // item 1, Edit, gets the first.
            look.drawMenuBarItem (g, 60, 32, i, titles[i], i == 1, false, true, bar);
        }
    });

    const auto sheetImage = sheet.save ("look-base");
    // The sheet must be wider than a single picture, which shows that several were laid side by
    // side.
    EXPECT_GT (sheetImage.getWidth(), 268);
}

TEST (LookGallery, Menus)
{
    GallerySheet sheet (2, 268, 230);
    juce::PopupMenu::Options options;

    // Draws an open menu without opening a window: it adds up the row heights, paints the
    // background, then stacks the items. Items are taken by const reference, so the caller's list
    // stays intact.
    const auto menu = [&] (juce::LookAndFeel& look, const std::vector<juce::PopupMenu::Item>& items, int highlighted,
                           int rowHeight, int separatorHeight)
    {
        // The height has to be known before painting, as it sizes the image. The File menu has
        // five rows of 30 and a separator of 6, so 156, plus 4 for the margins: 160.
        int height = 0;
        for (const auto& item : items)
            height += item.isSeparator ? separatorHeight : rowHeight;

        return looktest::paint (230, height + 4, [&] (juce::Graphics& g)
        {
            look.drawPopupMenuBackground (g, 230, height + 4);
            // Two pixels stay free above the first row and two below the last; each row is also
            // inset by one pixel on either side (1 + 228 + 1 = 230).
            int y = 2;
            for (size_t i = 0; i < items.size(); ++i)
            {
                const auto h = items[i].isSeparator ? separatorHeight : rowHeight;
                // The highlighted index counts separators too, so an item after one lies a place
                // further down than its row number suggests.
                look.drawPopupMenuItemWithOptions (g, { 1, y, 228, h }, (int) i == highlighted, items[i], options);
                y += h;
            }
        });
    };

    // Items are enabled unless told otherwise; Export Video... is the one that passes false, to
    // show the disabled row.
    const auto item = [] (int id, const char* text, bool enabled = true)
    {
        juce::PopupMenu::Item i (text);
        i.itemID = id;
        i.isEnabled = enabled;
        return i;
    };

    juce::PopupMenu::Item separator;
    separator.isSeparator = true;
    auto recent = item (5, "Open Recent");
    recent.subMenu = std::make_unique<juce::PopupMenu>();

    MenuBarLookAndFeel barLook;
    std::vector<juce::PopupMenu::Item> fileMenu;
    fileMenu.push_back (item (1, "New Project"));
    fileMenu.push_back (item (2, "Open..."));
    // Moved, because the item owns its submenu; recent must not be used after this.
    fileMenu.push_back (std::move (recent));
    fileMenu.push_back (separator);
    fileMenu.push_back (item (3, "Save"));
    fileMenu.push_back (item (4, "Export Video...", false));
    sheet.add ("menu bar menu, Open... highlighted", menu (barLook, fileMenu, 1, 30, 6));

    CustomLookAndFeel look;
    std::vector<juce::PopupMenu::Item> types;
    const char* names[] = { "Start", "Build Up", "Climax", "Build Down", "Sonic Logo" };
    for (int i = 0; i < 5; ++i)
    {
        auto entry = item (i + 1, names[i]);
        // Icons are looked up by the position in names, from 0, while the item IDs start at 1
        // because JUCE reserves 0 for "nothing chosen". Reordering names would pair them with the
        // wrong icons.
        const auto [data, size] = PresetComboBoxLookAndFeel::iconFor (i);
        entry.image = icons::createDrawable (data, size);
        entry.shouldBreakAfter = i == 4;
        types.push_back (std::move (entry));
    }
    // There are no separators in this list, so the last argument has no effect; the picture is 5 x
    // 40 + 4 = 204 pixels high.
    sheet.add ("combo box menu, Climax highlighted", menu (look, types, 2, 40, 40));

    sheet.save ("look-menus");
}

TEST (LookGallery, WidgetLooks)
{
    GallerySheet sheet (4, 268, 48);

    MediaButtonLookAndFeel media;
    // The disabled state is left out for this look and for the speaker.
    for (const auto& state : { buttonStates[0], buttonStates[1], buttonStates[2] })
        sheet.add (juce::String ("media button, ") + state.name, textButton (media, "Choose a Vevir Azidavav", 268, 40, state));
    // A file name much longer than the other caption, to show how the look fits it into the same
    // 268 pixels.
    sheet.add ("media button, long text", textButton (media, "holiday-in-the-mountains-final-cut-4k.mp4", 268, 40, buttonStates[0]));

    SpeakerButtonLookAndFeel speaker;
    juce::DrawableButton speakerButton ("Speaker", juce::DrawableButton::ImageFitted);
    speakerButton.setSize (32, 32);
    for (const auto& state : { buttonStates[0], buttonStates[1], buttonStates[2] })
        sheet.add (juce::String ("speaker, ") + state.name, drawableButton (speaker, speakerButton, state));
    // Muted and drawBackground belong to the look, not to the button, and stay set until changed.
    // The order of these blocks therefore decides what each picture shows.
    speaker.muted = true;
    sheet.add ("speaker, muted", drawableButton (speaker, speakerButton, buttonStates[0]));
    speaker.drawBackground = false;
    // Cleared again after the muted picture above, or the three bare states would all be drawn
    // muted.
    speaker.muted = false;
    for (const auto& state : { buttonStates[0], buttonStates[1], buttonStates[2] })
        sheet.add (juce::String ("bare speaker, ") + state.name, drawableButton (speaker, speakerButton, state));
    speaker.muted = true;
    sheet.add ("bare speaker, muted", drawableButton (speaker, speakerButton, buttonStates[0]));

    PlayButtonLookAndFeel play;
    StopButtonLookAndFeel stop;
    // One button without images serves both transport looks, so the symbols in these pictures come
    // from the looks themselves.
    juce::DrawableButton transport ("Play", juce::DrawableButton::ImageFitted);
    transport.setSize (40, 40);
    sheet.add ("play", drawableButton (play, transport, buttonStates[0]));
    sheet.add ("play, under the mouse", drawableButton (play, transport, buttonStates[1]));
    // Switches the look from its play to its pause picture; the stop look below is a separate
    // object and is not affected.
    play.playing = true;
    sheet.add ("pause, pressed", drawableButton (play, transport, buttonStates[2]));
    sheet.add ("stop", drawableButton (stop, transport, buttonStates[0]));

    IconButtonLookAndFeel iconLook;
    juce::DrawableButton history ("History", juce::DrawableButton::ImageFitted);
    juce::DrawableButton snapshot ("Snapshot", juce::DrawableButton::ImageFitted);
    const auto historyIcon = icons::createDrawable (BinaryData::historyIcon_svg, BinaryData::historyIcon_svgSize);
    const auto snapshotIcon = icons::createDrawable (BinaryData::snapshotIcon_svg, BinaryData::snapshotIcon_svgSize);
    // The icon has to be set before the button is drawn, since drawableButton paints whatever
    // image the button holds at that moment.
    history.setImages (historyIcon.get());
    snapshot.setImages (snapshotIcon.get());
    for (auto* button : { &history, &snapshot })
    {
        // An indent of 5 on each side leaves the icon 30 x 30 pixels of the 40 x 40 button.
        button->setEdgeIndent (5);
        button->setSize (40, 40);
    }
    sheet.add ("history button", drawableButton (iconLook, history, buttonStates[0]));
    sheet.add ("history button, under the mouse", drawableButton (iconLook, history, buttonStates[1]));
    sheet.add ("snapshot button", drawableButton (iconLook, snapshot, buttonStates[0]));
    sheet.add ("snapshot button, pressed", drawableButton (iconLook, snapshot, buttonStates[2]));

    PresetComboBoxLookAndFeel preset;
    juce::ComboBox types;
    const char* names[] = { "Start", "Build Up", "Climax", "Build Down", "Sonic Logo", "Silence" };
    for (int i = 0; i < 6; ++i)
        types.addItem (names[i], i + 1);
    types.setSize (268, 40);
    // Starts at -1, which selects nothing, so the empty box is drawn as well: seven pictures for
    // six types. The check on i in the caption keeps names[-1] from being read.
    for (int i = -1; i < 6; ++i)
    {
        // All the pictures share one box, and the callback reads it by reference, so the selection
        // must be set before each add.
        types.setSelectedItemIndex (i, juce::dontSendNotification);
        sheet.add (juce::String ("section type ") + (i < 0 ? juce::String ("(none)") : juce::String (names[i])), 268, 40,
                   [&] (juce::Graphics& g) { preset.drawComboBox (g, 268, 40, false, 0, 0, 268, 40, types); });
    }

    sheet.save ("look-widgets");
}

TEST (LookGallery, FieldsSlidersTabsAndBoxes)
{
    GallerySheet sheet (3, 300, 64);

    SearchBarLookAndFeel search;
    // The same empty editor is used for all three fields; what differs between the pictures comes
    // from the looks.
    juce::TextEditor editor;
    editor.setSize (300, 40);
    sheet.add ("search field", 300, 40, [&] (juce::Graphics& g)
    {
        search.fillTextEditorBackground (g, 300, 40, editor);
        search.drawTextEditorOutline (g, 300, 40, editor);
    });
    // A second look object, so that turning off the icon and changing the corners leaves the
    // search field's look as it was.
    SearchBarLookAndFeel name;
    name.showIcon = false;
    name.cornerSize = 8.0f;
    sheet.add ("snapshot name field", 300, 40, [&] (juce::Graphics& g)
    {
        name.fillTextEditorBackground (g, 300, 40, editor);
        name.drawTextEditorOutline (g, 300, 40, editor);
    });

    LoginTextEditorLookAndFeel login;
    sheet.add ("sign-in field", 300, 40, [&] (juce::Graphics& g)
    {
        login.fillTextEditorBackground (g, 300, 40, editor);
        login.drawTextEditorOutline (g, 300, 40, editor);
    });

    TimelineSliderLookAndFeel timeline;
    juce::Slider timelineSlider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    timelineSlider.setRange (0.0, 154.82);
    timelineSlider.setValue (61.25, juce::dontSendNotification);
    timelineSlider.setSize (300, 64);
    // The thumb position, 100 of 300, is passed by hand and is not worked out from the slider's
    // value.
    sheet.add ("timeline slider times", 300, 64, [&] (juce::Graphics& g)
               { timeline.drawLinearSlider (g, 0, 0, 300, 64, 100.0f, 0.0f, 300.0f, juce::Slider::LinearHorizontal, timelineSlider); });

    VolumeSliderLookAndFeel volume;
    juce::Slider volumeSlider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    volumeSlider.setSize (268, 40);
    // The track is inset by 10 pixels on both sides: it starts at 10, is 248 wide and ends at 258.
    // The thumb at 170 is thus (170 - 10) / 248, about 65% of the way.
    sheet.add ("volume slider", 268, 40, [&] (juce::Graphics& g)
               { volume.drawLinearSlider (g, 10, 0, 248, 40, 170.0f, 10.0f, 258.0f, juce::Slider::LinearHorizontal, volumeSlider); });

    TabbedComponentLookAndFeel tabs;
    juce::TabbedButtonBar bar (juce::TabbedButtonBar::TabsAtTop);
    bar.addTab ("History", juce::Colours::transparentBlack, -1);
    bar.addTab ("Snapshots", juce::Colours::transparentBlack, -1);
    // Marks the first tab as the one in front; false keeps the change from being announced.
    bar.setCurrentTabIndex (0, false);
    sheet.add ("tabs, History in front", 268, 40, [&] (juce::Graphics& g)
    {
        for (int i = 0; i < 2; ++i)
        {
            // The bar owns its tab buttons, so they are only borrowed here. They are sized by hand
            // because the bar itself is never laid out: two tabs of 134 fill the 268 pixels.
            auto& tab = *bar.getTabButton (i);
            tab.setSize (134, 40);
            const juce::Graphics::ScopedSaveState saved (g);
            g.setOrigin (i * 134, 0);
            tabs.drawTabButton (tab, g, false, false);
        }
    });

    TransparentButtonLookAndFeel transparent;
    juce::TextButton rowButton;
    rowButton.setSize (268, 40);
    // Red and the mouse-over flag are passed on purpose: anything the look did draw would stand
    // out in the picture.
    sheet.add ("transparent button (draws nothing)", 268, 40, [&] (juce::Graphics& g)
               { transparent.drawButtonBackground (g, rowButton, juce::Colours::red, true, false); });

    CheckBoxLookAndFeel check;
    juce::ToggleButton box;
    box.setSize (24, 24);
    // Both states go into one picture, so the box is switched inside the callback. The second
    // starts at 36, a gap of 12 after the first, and ends at 60, the picture's width. Nothing
    // follows it, so the moved origin needs no restoring.
    sheet.add ("check boxes, off and on", 60, 24, [&] (juce::Graphics& g)
    {
        box.setToggleState (false, juce::dontSendNotification);
        check.drawToggleButton (g, box, false, false);
        box.setToggleState (true, juce::dontSendNotification);
        g.setOrigin (36, 0);
        check.drawToggleButton (g, box, false, false);
    });

    sheet.save ("look-fields");
}

TEST (LookGallery, EmbeddedPictures)
{
    GallerySheet sheet (6, 120, 120);

    // Looks the drawable up, frames a cell and fits the icon into the middle 80 x 80. A failed
    // assertion here returns from the lambda alone, so one missing icon is reported and the others
    // are still added.
    const auto addSvg = [&] (const char* caption, const char* data, int size)
    {
        const auto* drawable = icons::getDrawable (data, size);
        ASSERT_NE (drawable, nullptr);
        sheet.add (caption, 120, 120, [&] (juce::Graphics& g)
        {
            g.setColour (Palette::outline);
            g.drawRect (0, 0, 120, 120);
            icons::drawFitted (g, *drawable, { 20.0f, 20.0f, 80.0f, 80.0f });
        });
    };

    // Icons are drawn at their own size (never enlarged) unless they are bigger.
    addSvg ("speakerIcon", BinaryData::speakerIcon_svg, BinaryData::speakerIcon_svgSize);
    addSvg ("mutedSpeakerIcon", BinaryData::mutedSpeakerIcon_svg, BinaryData::mutedSpeakerIcon_svgSize);
    addSvg ("playButtonIcon", BinaryData::playButtonIcon_svg, BinaryData::playButtonIcon_svgSize);
    addSvg ("pauseButtonIcon", BinaryData::pauseButtonIcon_svg, BinaryData::pauseButtonIcon_svgSize);
    addSvg ("preset_start", BinaryData::preset_start_svg, BinaryData::preset_start_svgSize);
    addSvg ("preset_build_up", BinaryData::preset_build_up_svg, BinaryData::preset_build_up_svgSize);
    addSvg ("climaxIcon", BinaryData::climaxIcon_svg, BinaryData::climaxIcon_svgSize);
    addSvg ("preset_build_down", BinaryData::preset_build_down_svg, BinaryData::preset_build_down_svgSize);
    addSvg ("sonicLogoIcon", BinaryData::sonicLogoIcon_svg, BinaryData::sonicLogoIcon_svgSize);
    // This picture is empty, so its cell shows just the frame.
    addSvg ("silenceIcon", BinaryData::silenceIcon_svg, BinaryData::silenceIcon_svgSize);
    addSvg ("historyIcon", BinaryData::historyIcon_svg, BinaryData::historyIcon_svgSize);
    addSvg ("snapshotIcon", BinaryData::snapshotIcon_svg, BinaryData::snapshotIcon_svgSize);

    const std::tuple<const char*, const char*, int> pngs[] = {
        { "searchIcon", BinaryData::searchIcon_png, BinaryData::searchIcon_pngSize },
        { "exportIcon", BinaryData::exportIcon_png, BinaryData::exportIcon_pngSize },
        { "playIcon", BinaryData::playIcon_png, BinaryData::playIcon_pngSize },
        { "pauseIcon", BinaryData::pauseIcon_png, BinaryData::pauseIcon_pngSize },
        { "tickIcon", BinaryData::tickIcon_png, BinaryData::tickIcon_pngSize },
        { "infoIcon", BinaryData::infoIcon_png, BinaryData::infoIcon_pngSize },
        { "chevronDownIcon", BinaryData::chevronDownIcon_png, BinaryData::chevronDownIcon_pngSize },
        { "clearSelectionIcon (on white)", BinaryData::clearSelectionIcon_png, BinaryData::clearSelectionIcon_pngSize },
        { "brandMelodyIcon", BinaryData::brandMelodyIcon_png, BinaryData::brandMelodyIcon_pngSize },
        { "reshuffleIcon", BinaryData::reshuffleIcon_png, BinaryData::reshuffleIcon_pngSize },
        { "closeIcon", BinaryData::closeIcon_png, BinaryData::closeIcon_pngSize },
        { "defaultArtwork", BinaryData::defaultArtwork_png, BinaryData::defaultArtwork_pngSize },
    };

    for (const auto& [caption, data, size] : pngs)
    {
        const auto image = icons::getImage (data, size);
        // Unlike the check in addSvg, this one ends the whole test on failure, before the sheet is
        // saved; the caption in the message tells which picture it was.
        ASSERT_TRUE (image.isValid()) << caption;
        // The caption text itself chooses the backdrop, so rewording it in the table would also
        // change how the icon is drawn.
        const bool onWhite = juce::String (caption).contains ("on white");
        sheet.add (caption, 120, 120, [&] (juce::Graphics& g)
        {
            g.setColour (onWhite ? juce::Colours::white : Palette::outline);
            if (onWhite)
                g.fillRoundedRectangle (20.0f, 20.0f, 80.0f, 80.0f, 10.0f);
            g.drawRect (0, 0, 120, 120);
            // Centred and never enlarged: a 40 x 40 icon keeps its size and starts at 40, 40,
            // while the 512 x 512 export icon shrinks to 80 x 80.
            g.drawImageWithin (image, 20, 20, 80, 80, juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize);
        });
    }

    sheet.save ("look-pictures");

    // The page pictures at a quarter of their size.
    const auto background = icons::getImage (BinaryData::pageBackgroundImage_png, BinaryData::pageBackgroundImage_pngSize);
    const auto logo = icons::getImage (BinaryData::logoImage_png, BinaryData::logoImage_pngSize);
    // A sheet of its own, because these pictures need a much larger cell than the icons.
    GallerySheet page (1, 360, 225);
    page.add ("pageBackgroundImage with logoImage", 360, 225, [&] (juce::Graphics& g)
    {
        // The whole source is scaled to the target: 1440 x 900 becomes 360 x 225, so the
        // proportions hold.
        g.drawImage (background, 0, 0, 360, 225, 0, 0, background.getWidth(), background.getHeight());
        // The box has the logo's own ratio of 8 to 1 (1600 x 200 against 280 x 35), so it fills
        // the box exactly, with 40 pixels left on either side. It comes second so that it lies on
        // top of the background.
        g.drawImageWithin (logo, 40, 40, 280, 35, juce::RectanglePlacement::centred);
    });
    page.save ("look-page-pictures");
}
