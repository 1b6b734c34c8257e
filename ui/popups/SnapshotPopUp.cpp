/*
 * Collects a snapshot's name and status colour and passes changes on through callbacks, while a
 * timer keeps the clock label current. Return in the name field and the OK button both run
 * confirm(), which reports the name once more before closing; Escape closes without that last
 * report. The constructor runs the timer callback once by hand, so the clock isn't blank until the
 * first tick.
 */
#include "SnapshotPopUp.h"

#include "ui/look/AppFonts.h"
#include "ui/look/Palette.h"

namespace
{
/** The clock shows seconds; four ticks a second keep it within a quarter
    of a second of the real time. */
constexpr int clockTickMilliseconds = 250;

void styleLabel (juce::Label& label, const juce::String& text, int fontIndex, juce::Justification justification)
{
    label.setText (text, juce::dontSendNotification);
    label.setFont (getAppFont (fontIndex));
    label.setJustificationType (justification);
    label.setColour (juce::Label::textColourId, Palette::text);
}
} // namespace

SnapshotPopUp::SnapshotPopUp()
    : PopUpBase ("Snapshot")
{
    addAndMakeVisible ({ &headerLabel, &statusCaption, &statusButtons, &nameCaption, &clockLabel, &nameEditor, &okButton });

    styleLabel (headerLabel, "Snapshot", 3, juce::Justification::centred);
    styleLabel (clockLabel, {}, 6, juce::Justification::centredLeft);
    styleLabel (statusCaption, "Choose a Status :", 6, juce::Justification::centredLeft);
    styleLabel (nameCaption, "Name :", 6, juce::Justification::centredLeft);

    editorLookAndFeel.showIcon = false;
    editorLookAndFeel.cornerSize = 8.0f;
    nameEditor.setLookAndFeel (&editorLookAndFeel);
    nameEditor.setExplicitFocusOrder (1);

    nameEditor.onTextChange = [this]
    {
        if (onNameChanged)
            onNameChanged (nameEditor.getText());
    };

    nameEditor.onReturnKey = [this] { confirm(); };
    nameEditor.onEscapeKey = [this] { close(); };
    okButton.onClick = [this] { confirm(); };

    statusButtons.onChange = [this] (int, juce::Colour colour)
    {
        if (onColourChanged)
            onColourChanged (colour);
    };

    timerCallback();
    startTimer (clockTickMilliseconds);
}

SnapshotPopUp::~SnapshotPopUp()
{
    stopTimer();
    nameEditor.setLookAndFeel (nullptr);
}

juce::String SnapshotPopUp::clockText (const juce::Time& time)
{
    const auto hours = time.getHours();
    const auto twoDigits = [] (int value) { return juce::String (value).paddedLeft ('0', 2); };

    // Hours 0 and 12 both leave a remainder of 0 and read 12, while 23 reads 11. The suffix comes
    // from the 24-hour value, so 12:30:00 becomes 12:30:00pm.
    return juce::String (hours % 12 == 0 ? 12 : hours % 12) + ":" + twoDigits (time.getMinutes()) + ":"
           + twoDigits (time.getSeconds()) + (hours < 12 ? "am" : "pm");
}

void SnapshotPopUp::paint (juce::Graphics& g)
{
    g.fillAll (Palette::panel);
    g.setColour (Palette::outline);
    // Only the bottom edge of this frame falls inside the component: it runs from y = -6 to 50,
    // which leaves a 2 px line at 48 to 50 under the header. The other three edges are clipped
    // away.
    g.drawRect (juce::Rectangle<int> (-6, -6, getWidth() + 12, rowHeight + 6), 2);
}

void SnapshotPopUp::resized()
{
    const auto w = getWidth();

    headerLabel.setBounds (0, 0, w, rowHeight);
    clockLabel.setBounds (2 * w / 3, 0, w, rowHeight);

    statusCaption.setBounds (0, rowHeight + margin, w / 3, rowHeight / 2);
    const auto caption = statusCaption.getBounds();
    // For a width of 300 the caption ends at 100, and the circles start at 116 and are 168 wide,
    // ending at 284, one margin short of the edge.
    statusButtons.setBounds (caption.getRight() + margin, caption.getY(), w - 2 * margin - caption.getRight(), rowHeight / 2);

    nameCaption.setBounds (0, caption.getBottom() + margin, w / 6, rowHeight / 2);
    const auto name = nameCaption.getBounds();
    // For a width of 300 the caption takes 50, the field 234 * 5 / 6 = 195 and ends at 245, and OK
    // runs from 253 to 287. Each item is placed from the one before, so the order matters.
    nameEditor.setBounds (name.getRight(), name.getY(), (w - name.getWidth() - name.getX() - margin) * 5 / 6, rowHeight / 2);
    okButton.setBounds (margin / 2 + nameEditor.getRight(), name.getY(), w / 6 - margin, rowHeight / 2);
}

void SnapshotPopUp::confirm()
{
    // Must precede close(), because the opener takes the snapshot when the pop-up closes. An
    // untouched field is reported too, as an empty name.
    if (onNameChanged)
        onNameChanged (nameEditor.getText());

    close();
}

void SnapshotPopUp::timerCallback()
{
    clockLabel.setText (clockText (juce::Time::getCurrentTime()), juce::dontSendNotification);
}
