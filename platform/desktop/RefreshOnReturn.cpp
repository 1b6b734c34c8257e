#include "RefreshOnReturn.h"

namespace platform
{
RefreshOnReturn::RefreshOnReturn (juce::Component& contentToFollow)
    : content (contentToFollow)
{
    content.addComponentListener (this);
    followWindow();
}

RefreshOnReturn::~RefreshOnReturn()
{
    content.removeComponentListener (this);

    if (window != nullptr && window != &content)
        window->removeComponentListener (this);
}

void RefreshOnReturn::componentParentHierarchyChanged (juce::Component&)
{
    followWindow();
}

void RefreshOnReturn::followWindow()
{
    auto* top = content.getTopLevelComponent();

    if (top == window.getComponent())
        return;

    if (window != nullptr && window != &content)
        window->removeComponentListener (this);

    window = top;

    if (window != nullptr && window != &content)
        window->addComponentListener (this);
}

void RefreshOnReturn::componentBroughtToFront (juce::Component& component)
{
    // Only the window's own return counts, not a child's reordering; and a
    // press in the window, which brings it to the front first, tells the
    // framework where the pointer is by itself.
    if (&component != window.getComponent() || juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown())
        return;

    // After the framework has dealt with the event that brought the window
    // back (it may come with the pointer's own crossing into the window).
    juce::MessageManager::callAsync ([self = juce::WeakReference<RefreshOnReturn> (this)]
                                     {
                                         if (self != nullptr)
                                             self->refresh(); });
}

void RefreshOnReturn::refresh()
{
    auto* peer = window != nullptr ? window->getPeer() : nullptr;

    if (peer == nullptr || ! window->isShowing())
        return;

    auto& desktop = juce::Desktop::getInstance();
    auto source = desktop.getMainMouseSource();

    if (! source.isDragging() && ! juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown())
    {
        const auto pointer = source.getScreenPosition();

        if (source.getComponentUnderMouse() != desktop.findComponentAt (pointer.roundToInt()))
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, peer->globalToLocal (pointer),
                                    juce::ModifierKeys::currentModifiers, juce::MouseInputSource::defaultPressure,
                                    juce::MouseInputSource::defaultOrientation, juce::Time::currentTimeMillis());
    }

    if (window != nullptr)
        window->repaint();
}
} // namespace platform
