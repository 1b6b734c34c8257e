/*
 * Supplies the list with row components, reusing those it hands back, and restores on each the
 * chosen, previewing and highlighted states remembered by package, since a component may serve
 * another package after scrolling or filtering. Selecting a row in the list highlights its
 * component, which reports to the delegate in turn.
 */
#include "AudioTrackListModel.h"

namespace
{
const juce::Colour rowBackground{ 0xff161827 };
} // namespace

AudioTrackListModel::AudioTrackListModel (AudioTrackItemDelegate* delegateToUse, Package* chosenPackage, juce::ListBox* listToServe)
    : delegate (delegateToUse)
    , chosen (chosenPackage)
    , list (listToServe)
{
}

Package* AudioTrackListModel::getPackage (int row) const noexcept
{
    if (packages == nullptr || ! juce::isPositiveAndBelow (row, static_cast<int> (packages->size())))
        return nullptr;

    return (*packages)[static_cast<size_t> (row)];
}

int AudioTrackListModel::getNumRows()
{
    return packages != nullptr ? static_cast<int> (packages->size()) : 0;
}

void AudioTrackListModel::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool)
{
    g.fillAll (rowBackground);

    if (getPackage (row) != nullptr)
    {
        g.setColour (rowBackground);
        g.fillRect (2, 2, width - 4, height - 4);
    }
}

juce::Component* AudioTrackListModel::refreshComponentForRow (int row, bool, juce::Component* existing)
{
    auto* item = dynamic_cast<AudioTrackItem*> (existing);

    if (item == nullptr)
    {
        // The list gives up ownership of the component it passes in, so one of another type is
        // deleted here; null is harmless.
        delete existing;
        item = new AudioTrackItem (delegate);
    }

    auto* package = getPackage (row);

    if (package == nullptr)
        return item;

    // setPlaying and setHighlighted can call the delegate from here, so the flag must be up before
    // them; it is restored on return.
    const juce::ScopedValueSetter<bool> duringRefresh (refreshing, true);
    item->setPackage (package);
    item->setChosen (package == chosen);
    item->setPlaying (package == previewing);
    item->setHighlighted (package == current);
    item->repaint();
    return item;
}

void AudioTrackListModel::selectedRowsChanged (int lastRowSelected)
{
    // Row components past the last package are leftovers: never touch them.
    if (list == nullptr || getPackage (lastRowSelected) == nullptr)
        return;

    if (auto* item = dynamic_cast<AudioTrackItem*> (list->getComponentForRowNumber (lastRowSelected)))
        item->setHighlighted (true);
}
