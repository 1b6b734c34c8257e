/*
 * Couples a list box with a tick model inside a rounded panel. New data goes into the model first
 * and the list box is refreshed second, because the rows take their text and ticks from the model.
 * Replacing the options clears the ticks without running the change callback, whereas pushing a
 * selection in does run it.
 */
#include "AudioTrackTagList.h"

#include "ui/look/Palette.h"

AudioTrackTagList::AudioTrackTagList()
{
    listBox.setModel (&model);
    listBox.setRowHeight (rowHeight);
    listBox.getViewport()->setSingleStepSizes (20, rowHeight);
    listBox.getViewport()->setScrollBarsShown (true, false);
    listBox.setColour (juce::ListBox::backgroundColourId, Palette::background);

    // The selector's own keys (Up, Down, Return, Space) must not be taken by
    // the drop-down after a click on it.
    listBox.setWantsKeyboardFocus (false);
    addAndMakeVisible (listBox);
}

AudioTrackTagList::~AudioTrackTagList()
{
    listBox.setModel (nullptr);
}

void AudioTrackTagList::setOptions (const juce::StringArray& options)
{
    model.setOptions (options);
    listBox.updateContent();
    listBox.deselectAllRows();
    repaint();
}

void AudioTrackTagList::setSelected (const juce::StringArray& values)
{
    // The callback runs inside this call, when getSelected already returns the new ticks but the
    // rows have not been refreshed yet.
    model.setSelection (values);
    listBox.updateContent();
    repaint();
}

juce::StringArray AudioTrackTagList::getSelected() const
{
    return model.getSelection();
}

void AudioTrackTagList::setOnChange (std::function<void()> callback)
{
    model.onChange = std::move (callback);
}

float AudioTrackTagList::getIdealHeight() const
{
    // The 12 px match the 6 px that resized leaves above and below the list. Three options give 3
    // x 44 + 12 = 144; eight would need 364 and are held at 350.
    return juce::jmin (static_cast<float> (model.getOptions().size() * rowHeight + 12), 350.0f);
}

void AudioTrackTagList::paint (juce::Graphics& g)
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());

    g.setColour (Palette::background);
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 10.0f);

    if (w - 1.0f > 0.0f && h - 1.0f > 0.0f)
    {
        g.setColour (Palette::outline);
        g.drawRoundedRectangle (0.5f, 0.5f, w - 1.0f, h - 1.0f, 10.0f, 1.0f);
    }
}

void AudioTrackTagList::resized()
{
    listBox.setBounds (1, 6, juce::jmax (getWidth() - 2, 0), juce::jmax (getHeight() - 12, 0));
}
