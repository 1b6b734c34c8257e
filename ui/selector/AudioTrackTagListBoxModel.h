#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

/**
    The options of a filter drop-down with one tick per option. Every change
    of the options clears the ticks. onChange runs after a tick changed (the
    tick is already stored), also when a whole selection is pushed in.
    Indices outside the options are harmless: no text, no tick, no change.

    Message thread only.
*/
class AudioTrackTagListBoxModel final : public juce::ListBoxModel
{
public:
    AudioTrackTagListBoxModel() = default;

    /** Run after a tick changed; may be empty. */
    std::function<void()> onChange;

    /** New options, every tick cleared. */
    void setOptions (const juce::StringArray& newOptions);
    const juce::StringArray& getOptions() const noexcept { return options; }

    /** Option i's text; empty outside the options. */
    juce::String getOption (int index) const;

    /** Option i's tick; false outside the options. */
    bool isSelected (int index) const;

    /** Sets option i's tick, then runs onChange; ignored outside the options. */
    void setSelected (int index, bool shouldBeSelected);

    /** Ticks exactly the options that values holds (exact comparison), then
        runs onChange. */
    void setSelection (const juce::StringArray& values);

    /** The ticked options, in option order. */
    juce::StringArray getSelection() const;

    //==============================================================================
    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    juce::Component* refreshComponentForRow (int row, bool selected, juce::Component* existing) override;

private:
    void changed();

    juce::StringArray options;
    std::vector<bool> ticks;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioTrackTagListBoxModel)
};
