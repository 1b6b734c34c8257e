/*
 * Keeps the options and a parallel vector of ticks, and supplies the list box with its rows. A row
 * component reads its text and tick from here by index and writes a changed tick back, which ends
 * in the change callback. The two containers must stay the same length, so the options are
 * replaced only together with the ticks.
 */
#include "AudioTrackTagListBoxModel.h"

#include "ui/look/Palette.h"
#include "ui/selector/AudioTrackTagListItem.h"

void AudioTrackTagListBoxModel::setOptions (const juce::StringArray& newOptions)
{
    options = newOptions;
    ticks.assign (static_cast<size_t> (options.size()), false);
}

juce::String AudioTrackTagListBoxModel::getOption (int index) const
{
    return options[index];
}

bool AudioTrackTagListBoxModel::isSelected (int index) const
{
    return juce::isPositiveAndBelow (index, static_cast<int> (ticks.size())) && ticks[static_cast<size_t> (index)];
}

void AudioTrackTagListBoxModel::setSelected (int index, bool shouldBeSelected)
{
    if (! juce::isPositiveAndBelow (index, static_cast<int> (ticks.size())))
        return;

    // The callback also runs when the tick already had this value.
    ticks[static_cast<size_t> (index)] = shouldBeSelected;
    changed();
}

void AudioTrackTagListBoxModel::setSelection (const juce::StringArray& values)
{
    // Values that match no option are dropped, and the callback runs once for the whole selection.
    // With options A, B, C, pushing C, X, A ticks A and C, and getSelection returns them as A, C.
    for (size_t i = 0; i < ticks.size(); ++i)
        ticks[i] = values.contains (options[static_cast<int> (i)]);

    changed();
}

juce::StringArray AudioTrackTagListBoxModel::getSelection() const
{
    juce::StringArray selection;

    for (size_t i = 0; i < ticks.size(); ++i)
        if (ticks[i])
            selection.add (options[static_cast<int> (i)]);

    return selection;
}

int AudioTrackTagListBoxModel::getNumRows()
{
    return options.size();
}

void AudioTrackTagListBoxModel::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    g.fillAll (selected ? Palette::panel : Palette::background);

    g.setColour (Palette::outline);
    const auto w = static_cast<float> (width);
    const auto h = static_cast<float> (height);

    // Neighbouring rows each paint half of the 1 px line on their shared edge, as the other half
    // falls outside the row. The outer edges of the first and last row stay free of lines.
    if (row > 0)
        g.fillRect (0.0f, -0.5f, w, 1.0f);

    if (row < getNumRows() - 1)
        g.fillRect (0.0f, h - 0.5f, w, 1.0f);
}

juce::Component* AudioTrackTagListBoxModel::refreshComponentForRow (int row, bool, juce::Component* existing)
{
    if (auto* item = dynamic_cast<AudioTrackTagListItem*> (existing))
    {
        item->setIndex (row);
        return item;
    }

    // The list box hands over ownership of the old component, so one that cannot be reused must be
    // deleted here; a null pointer passes through harmlessly.
    delete existing;
    return new AudioTrackTagListItem (this, row);
}

void AudioTrackTagListBoxModel::changed()
{
    if (onChange)
        onChange();
}
