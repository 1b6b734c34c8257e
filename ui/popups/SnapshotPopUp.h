#pragma once

#include "ui/look/SearchBarLookAndFeel.h"
#include "ui/popups/StatusRadioButton.h"
#include "ui/widgets/PopUpBase.h"

#include <functional>

/**
    The small form in which the user names a snapshot and gives it a colour
    status: a header with a live clock, four status circles, a name field and
    "OK". The pop-up stores nothing itself: it reports the name as it is
    typed (and once more on Return or "OK", which then close it) and the
    colour when the status changes; the opener takes the snapshot when the
    pop-up closes. The initial status (the first colour) and the empty name
    are not reported.

    The name field takes the keyboard focus when the pop-up opens, so typed
    letters go into the name rather than to the application's command keys.
    Return and "OK" close the pop-up, and so does Escape, which the call-out
    box would otherwise do.

    Message thread only; the clock ticks on a message-thread timer.
*/
class SnapshotPopUp final : public PopUpBase
    , private juce::Timer
{
public:
    SnapshotPopUp();
    ~SnapshotPopUp() override;

    /** Called with the whole name after each edit and on confirmation. */
    std::function<void (const juce::String& name)> onNameChanged;

    /** Called with the new status colour when the status changes. */
    std::function<void (const juce::Colour& colour)> onColourChanged;

    /** The time of day as the clock shows it: 12-hour hours without a
        leading zero, minutes and seconds with one, then "am" or "pm"
        (00:05:07 reads 12:05:07am, 14:05:09 reads 2:05:09pm). */
    static juce::String clockText (const juce::Time& time);

    /** The name typed so far and the selected status colour, which is
        what the opener starts from. */
    juce::String getName() const                  { return nameEditor.getText(); }
    juce::Colour getColour() const noexcept       { return statusButtons.getSelectedColour(); }

    void paint (juce::Graphics& g) override;
    void resized() override;

    static constexpr int rowHeight = 50;
    static constexpr int margin = 16;

    juce::Label headerLabel;
    juce::Label clockLabel;
    juce::Label statusCaption;
    juce::Label nameCaption;
    StatusRadioButton statusButtons;
    juce::TextEditor nameEditor;
    juce::TextButton okButton { "OK" };

private:
    //==============================================================================
    void confirm();
    void timerCallback() override;

    /** The name field's look; taken off the field before either goes. */
    SearchBarLookAndFeel editorLookAndFeel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SnapshotPopUp)
};
