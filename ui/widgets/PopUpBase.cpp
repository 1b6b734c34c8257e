/*
 * Builds and places a pop-up's title and runs the close hook on destruction. close() only ends the
 * box's modal state; the hook waits until the pop-up is deleted.
 */
#include "PopUpBase.h"

#include "ui/look/AppFonts.h"

#include <utility>

PopUpBase::PopUpBase (const juce::String& title)
    : titleLabel (std::make_unique<juce::Label> (juce::String(), title))
{
    // The explicit vector selects the list overload in ComponentBase.
    addAndMakeVisible (std::vector<juce::Component*> { titleLabel.get() });
    titleLabel->setFont (getAppFont (3));
    titleLabel->setJustificationType (juce::Justification::centred);
}

PopUpBase::~PopUpBase()
{
    // Taken out first, so a hook that ends up here again cannot run twice.
    if (auto hook = std::exchange (onClose, nullptr))
        hook();

    titleLabel.reset();
}

void PopUpBase::close()
{
    if (auto* box = findParentComponentOfClass<juce::CallOutBox>())
        box->exitModalState (0);
}

void PopUpBase::resized()
{
    titleLabel->setBounds (0, 6, getWidth(), 40);
}
