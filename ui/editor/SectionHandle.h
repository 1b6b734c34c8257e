#pragma once

#include "ui/widgets/ComponentBase.h"

struct Section;

/**
    One of the two grips of a section box: a strip at the box's left or right
    edge, filled with the section's outline colour so that only the box's
    rounded outer corners show, with a short white grip line in the middle.
    It takes no mouse clicks: the box under it handles every event.

    Message thread only.
*/
class SectionHandle : public ComponentBase
{
public:
    /** The side values. */
    enum Side
    {
        right = 0,
        left = 1
    };

    /** side: 0 for the right grip, 1 for the left one. The section (not
        owned) gives the colour; it must outlive the handle or be null. */
    SectionHandle (int side, Section* section);
    ~SectionHandle() override = default;

    void paint (juce::Graphics&) override;
    void resized() override;

    int getSide() const noexcept { return side; }

private:
    int side;
    Section* section;
    juce::Path gripPath;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SectionHandle)
};
