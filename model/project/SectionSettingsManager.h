#pragma once

#include "model/project/Section.h"

#include <memory>
#include <vector>

/**
    The sections of a project, owned and always sorted by start time.

    Sections that start at the same time keep the order in which they were
    added (a new project holds five sections at 0 in a fixed order), so every
    sort is stable. Copies are deep and keep each section's id.

    Message thread only.
*/
class SectionSettingsManager
{
public:
    using Container = std::vector<std::unique_ptr<Section>>;
    using iterator = Container::iterator;
    using const_iterator = Container::const_iterator;

    SectionSettingsManager() = default;
    SectionSettingsManager (const SectionSettingsManager& other);
    SectionSettingsManager& operator= (const SectionSettingsManager& other);
    SectionSettingsManager (SectionSettingsManager&&) noexcept = default;
    SectionSettingsManager& operator= (SectionSettingsManager&&) noexcept = default;

    /** Takes the section and re-sorts. */
    void add (std::unique_ptr<Section> section);

    /** Stable sort by start time. */
    void sort();

    size_t size() const noexcept   { return sections.size(); }

    /** @throws std::out_of_range "Index out of bounds in SectionSettingsManager" */
    Section* at (size_t index) const;

    /** Removes the section the iterator points at, if it points into the
        list, then re-sorts. */
    void erase (const_iterator position);

    void clear() noexcept   { sections.clear(); }

    /** Copies of all sections in order, ids and part names kept. */
    std::vector<Section> getSections() const;

    /** Inserts a "Build Up" halfway through section index (rounded to whole
        beats), unless fewer than 2 beats would remain after it or the list
        holds maximumSections already. The last section ends at the video's
        end, rounded to whole beats.
        @throws std::out_of_range for an index outside the list */
    void split (int index, double bpm, double videoDuration);

    /** Splits the last section that starts at or before the given time. */
    void splitAt (double seconds, double bpm, double videoDuration);

    iterator begin() noexcept               { return sections.begin(); }
    iterator end() noexcept                 { return sections.end(); }
    const_iterator begin() const noexcept   { return sections.begin(); }
    const_iterator end() const noexcept     { return sections.end(); }

private:
    Container sections;
};
