#pragma once

#include "ui/selector/AudioTrackTagListBoxModel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/**
    The drop-down panel of the selector's filter chips: a rounded panel with
    a scrolling list of check-box rows, 44 px each. The selector fills it
    with a chip's options, pushes the chip's selection in and reads the
    ticked options back when onChange runs.

    Message thread only.
*/
class AudioTrackTagList final : public juce::Component
{
public:
    static constexpr int rowHeight = 44;

    AudioTrackTagList();
    ~AudioTrackTagList() override;

    /** New options, nothing ticked, the list refreshed and deselected. */
    void setOptions (const juce::StringArray& options);

    /** Ticks exactly the options that values holds, runs onChange, then
        refreshes the list. */
    void setSelected (const juce::StringArray& values);

    /** The ticked options, in option order. */
    juce::StringArray getSelected() const;

    /** Installs the callback run after every tick change. */
    void setOnChange (std::function<void()> callback);

    /** min (options x 44 + 12, 350): up to seven rows without scrolling. */
    float getIdealHeight() const;

    juce::ListBox& getListBox() noexcept { return listBox; }
    AudioTrackTagListBoxModel& getModel() noexcept { return model; }

    //==============================================================================
    void paint (juce::Graphics&) override;
    void resized() override;

private:
    AudioTrackTagListBoxModel model;
    juce::ListBox listBox;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioTrackTagList)
};
