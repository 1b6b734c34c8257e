/*
 * Tests the snapshot pop-up without a window: its clock text, the name and colour it reports, and
 * its layout. Typing goes straight to the editor's key handler and presses go straight to the
 * status circles, with the message loop pumped where JUCE delivers a change later. The name is
 * reported after each character and again on Return and on OK, and the pop-up keeps its own name
 * and colour even when nobody listens.
 */
#include "ui/popups/SnapshotPopUp.h"

#include "support/AppLook.h"
#include "support/MessageLoop.h"
#include "support/Gallery.h"
#include "support/MouseEvents.h"

#include <gtest/gtest.h>

namespace
{
// TextEditor announces a change through a posted message, so the loop is pumped after every
// character. This gives one report for each step of the typing: "ab" is reported as "a" and then
// "ab".
void typeInto (juce::TextEditor& editor, const juce::String& text)
{
    for (const auto character : text)
    {
        editor.keyPressed (juce::KeyPress ((int) character, {}, character));
        pumpMessages (30);
    }
}
} // namespace

TEST (SnapshotPopUp, ClockReadsTheTimeOfDayOnATwelveHourDial)
{
    // Hours 0 and 12 both read 12, with am and pm telling them apart, and 13 becomes 1pm. Minutes
    // and seconds are padded to two digits but hours are not, as in 9:00:01am.
    const struct
    {
        int hours, minutes, seconds;
        const char* text;
    } cases[] = {
        { 0, 5, 7, "12:05:07am" },  { 13, 0, 0, "1:00:00pm" },   { 14, 5, 9, "2:05:09pm" },
        { 0, 30, 0, "12:30:00am" }, { 12, 0, 0, "12:00:00pm" },  { 11, 59, 59, "11:59:59am" },
        { 23, 10, 10, "11:10:10pm" }, { 9, 0, 1, "9:00:01am" },
    };

    for (const auto& c : cases)
    {
        // The last argument makes this a local time, which is what the clock reads. Only the time
        // of day shows in the text.
        const juce::Time time (2026, 2, 5, c.hours, c.minutes, c.seconds, 0, true);
        EXPECT_EQ (SnapshotPopUp::clockText (time), c.text) << c.hours << ":" << c.minutes << ":" << c.seconds;
    }
}

TEST (SnapshotPopUp, TheClockShowsNowFromTheStart)
{
    // The second may change while the pop-up is being built, so the clock is read on both sides
    // and either text is accepted. If it turns from 1:00:00pm to 1:00:01pm in between, both are
    // right.
    const auto before = SnapshotPopUp::clockText (juce::Time::getCurrentTime());
    SnapshotPopUp popUp;
    const auto after = SnapshotPopUp::clockText (juce::Time::getCurrentTime());
    const auto text = popUp.clockLabel.getText();
    EXPECT_TRUE (text == before || text == after) << text;
}

TEST (SnapshotPopUp, NameIsReportedWhileTypedAndOnceMoreOnReturn)
{
    SnapshotPopUp popUp;
    std::vector<juce::String> names;
    popUp.onNameChanged = [&] (const juce::String& name) { names.push_back (name); };

    typeInto (popUp.nameEditor, "ab");
    EXPECT_EQ (names, (std::vector<juce::String> { "a", "ab" }));

    // Return reports the name although the text has not changed since the last letter, and OK does
    // so once more, which makes four reports for two letters.
    popUp.nameEditor.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    pumpMessages (30);
    EXPECT_EQ (names, (std::vector<juce::String> { "a", "ab", "ab" }));

    popUp.okButton.onClick();
    EXPECT_EQ (names.back(), "ab");
    EXPECT_EQ (names.size(), 4u);
    EXPECT_EQ (popUp.getName(), "ab");
}

TEST (SnapshotPopUp, StatusChangesReportTheirColour)
{
    SnapshotPopUp popUp;
    popUp.setSize (300, 150);
    std::vector<juce::uint32> colours;
    popUp.onColourChanged = [&] (const juce::Colour& colour) { colours.push_back (colour.getARGB()); };

    EXPECT_EQ (popUp.getColour(), juce::Colour (0xffba2e0b));
    auto& buttons = popUp.statusButtons;
    // The same circle is pressed twice and must be reported once, so three presses give two
    // reports. The pop-up was given a size first, because the circles take their places from it.
    buttons.mouseDown (mouseEventAt (buttons, buttons.getCircleBounds (2).getCentre()));
    buttons.mouseDown (mouseEventAt (buttons, buttons.getCircleBounds (2).getCentre()));
    buttons.mouseDown (mouseEventAt (buttons, buttons.getCircleBounds (0).getCentre()));

    EXPECT_EQ (colours, (std::vector<juce::uint32> { 0xffd6bb24, 0xffba2e0b }));
}

TEST (SnapshotPopUp, WithoutCallbacksOnlyItsOwnStateChanges)
{
    SnapshotPopUp popUp;
    popUp.setSize (300, 150);

    EXPECT_NO_THROW (typeInto (popUp.nameEditor, "x"));
    EXPECT_NO_THROW (popUp.nameEditor.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_NO_THROW (pumpMessages (30));
    EXPECT_NO_THROW (popUp.okButton.onClick());
    // Selecting from code also moves the pop-up's colour, here to that of the last circle, with no
    // callback set.
    EXPECT_NO_THROW (popUp.statusButtons.setSelected (3));
    EXPECT_EQ (popUp.getName(), "x");
    EXPECT_EQ (popUp.getColour(), juce::Colour (0xffff0055));
}

TEST (SnapshotPopUp, LayoutAtTheEditorSize)
{
    const ScopedAppLook appLook;
    SnapshotPopUp popUp;
    popUp.setSize (300, 150);

    // The components are held by reference, since a juce::Component cannot be copied. In the last
    // row the name field ends at 50 + 195 = 245, and 8 px further on, at 253, the OK button
    // begins.
    const struct
    {
        const char* what;
        juce::Component& component;
        juce::Rectangle<int> bounds;
    } cases[] = {
        { "header", popUp.headerLabel, { 0, 0, 300, 50 } },
        { "clock", popUp.clockLabel, { 200, 0, 300, 50 } },
        { "status caption", popUp.statusCaption, { 0, 66, 100, 25 } },
        { "status buttons", popUp.statusButtons, { 116, 66, 168, 25 } },
        { "name caption", popUp.nameCaption, { 0, 107, 50, 25 } },
        { "name", popUp.nameEditor, { 50, 107, 195, 25 } },
        { "OK", popUp.okButton, { 253, 107, 34, 25 } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.component.getBounds(), c.bounds) << c.what;

    EXPECT_EQ (popUp.headerLabel.getText(), "Snapshot");
    EXPECT_EQ (popUp.statusCaption.getText(), "Choose a Status :");
    EXPECT_EQ (popUp.nameCaption.getText(), "Name :");
    EXPECT_EQ (popUp.okButton.getButtonText(), "OK");

    // A 2-px separator in the outline colour just above the second row.
    const auto image = gallery::saveComponent ("SnapshotPopUp", popUp);
    // The header is 50 px high and the line takes its last two rows, 48 and 49. Row 50 already
    // shows the plain background, so a thicker or lower line would fail.
    EXPECT_EQ (image.getPixelAt (10, 48), juce::Colour (0xff262945));
    EXPECT_EQ (image.getPixelAt (10, 49), juce::Colour (0xff262945));
    EXPECT_EQ (image.getPixelAt (10, 50), juce::Colour (0xff161827));
}
