/*
 * Sets each child visible before attaching it, as JUCE's own single-child addAndMakeVisible does.
 */
#include "ComponentBase.h"

void ComponentBase::addAndMakeVisible (std::vector<juce::Component*> children)
{
    for (auto* child : children)
    {
        if (child == nullptr)
            continue;

        child->setVisible (true);
        addChildComponent (child, -1);
    }
}
