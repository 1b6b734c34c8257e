#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/**
    The base of most of the application's own components: a plain component
    that can add and show a whole list of children in one call. It draws
    nothing and owns none of the children it adds; the subclass keeps them
    alive while they are children. Message thread only.
*/
class ComponentBase : public juce::Component
{
public:
    ComponentBase() = default;
    ~ComponentBase() override = default;

    using juce::Component::addAndMakeVisible;

    /** Makes each child visible and adds it on top, in list order (the first
        ends lowest, the last highest); null entries are skipped. A child of
        another component is moved here. */
    void addAndMakeVisible (std::vector<juce::Component*> children);

    void paint (juce::Graphics&) override {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ComponentBase)
};
