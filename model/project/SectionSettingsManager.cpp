/*
 * Keeps a project's sections in start order by sorting again after each add, erase or split, so
 * that a section's end can be read from the start of its successor. splitAt turns a time into an
 * index and hands it to split, which does the beat arithmetic. The pointers at() gives out allow a
 * start to be changed in place; such a change needs a sort() before split compares neighbours.
 */
#include "SectionSettingsManager.h"

#include "model/project/ProjectLimits.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

SectionSettingsManager::SectionSettingsManager (const SectionSettingsManager& other)
{
    *this = other;
}

SectionSettingsManager& SectionSettingsManager::operator= (const SectionSettingsManager& other)
{
    // Without this check, assigning a list to itself would clear the sections it is about to copy.
    if (this != &other)
    {
        clear();

        for (const auto& section : other.sections)
            add (std::make_unique<Section> (*section));
    }

    return *this;
}

void SectionSettingsManager::add (std::unique_ptr<Section> section)
{
    sections.push_back (std::move (section));
    sort();
}

void SectionSettingsManager::sort()
{
    std::stable_sort (sections.begin(), sections.end(),
                      [] (const auto& a, const auto& b) { return compareSectionsByTime (*a, *b); });
}

Section* SectionSettingsManager::at (size_t index) const
{
    if (index >= sections.size())
        throw std::out_of_range ("Index out of bounds in SectionSettingsManager");

    return sections[index].get();
}

void SectionSettingsManager::erase (const_iterator position)
{
    if (position >= sections.cbegin() && position < sections.cend())
        sections.erase (position);

    sort();
}

std::vector<Section> SectionSettingsManager::getSections() const
{
    std::vector<Section> copies;
    copies.reserve (sections.size());

    for (const auto& section : sections)
        copies.push_back (*section);

    return copies;
}

void SectionSettingsManager::split (int index, double bpm, double videoDuration)
{
    if (index < 0)
        throw std::out_of_range ("Index out of bounds in SectionSettingsManager");

    const auto i = static_cast<size_t> (index);
    const auto& section = *at (i);

    const auto start = section.scoreTime.toBeats();
    const auto end = i + 1 < sections.size() ? sections[i + 1]->scoreTime.toBeats()
                                             : scoreTimeFromSeconds (bpm, videoDuration).toBeats();

    const auto length = static_cast<int> (end - start);
    const auto half = std::round (length * 0.5);
    // The cast drops the fraction that start took from the offset, and position gets it back
    // below: a section from beat 4.5 to 12 has length 7, half 4, newStart 8 and position 8.5,
    // which leaves 3 beats.
    const auto newStart = static_cast<int> (start + half);

    auto position = scoreTimeFromBeats (newStart);
    position.offset = section.scoreTime.offset;

    const auto remaining = static_cast<int> (end - position.toBeats());

    // A project with more sections would not open again.
    if (remaining < 2 || sections.size() >= maximumSections)
        return;

    auto added = std::make_unique<Section> (BuildUp);
    added->scoreTime = position;
    sections.insert (sections.begin() + index + 1, std::move (added));
    sort();
}

void SectionSettingsManager::splitAt (double seconds, double bpm, double videoDuration)
{
    sort();

    // Going backwards finds the last of several sections with the same start, the only one of them
    // that can have any length. A time before the first start splits nothing.
    for (auto i = static_cast<int> (sections.size()) - 1; i >= 0; --i)
    {
        if (seconds >= sections[static_cast<size_t> (i)]->scoreTime.toSeconds (bpm))
        {
            split (i, bpm, videoDuration);
            return;
        }
    }
}
