#include "PopUpLauncher.h"

#include <algorithm>

PopUpLauncher::~PopUpLauncher()
{
    for (auto& popUp : shownPopUps)
        if (popUp != nullptr)
            popUp->onClose = nullptr;

    dismiss();
}

juce::CallOutBox& PopUpLauncher::show (std::unique_ptr<PopUpBase> popUp, juce::Component& anchor, int height,
                                       juce::Component& area, std::function<void()> onClose,
                                       juce::KeyListener* commandKeys)
{
    jassert (popUp != nullptr);
    dismiss();

    shownPopUps.erase (std::remove (shownPopUps.begin(), shownPopUps.end(), nullptr), shownPopUps.end());
    shownPopUps.emplace_back (popUp.get());

    popUp->setSize (popUpWidth, height);
    popUp->onClose = std::move (onClose);

    const auto target = anchor.getScreenBounds();
    auto& box = juce::CallOutBox::launchAsynchronously (std::move (popUp), target, nullptr);
    openCallOut = &box;

    box.setLookAndFeel (&area.getLookAndFeel());

    if (commandKeys != nullptr)
        box.addKeyListener (commandKeys);

    attachedKeys = commandKeys;
    box.setArrowSize (arrowSize);
    box.updatePosition (target, area.getScreenBounds());
    return box;
}

void PopUpLauncher::dismiss()
{
    if (openCallOut == nullptr)
        return;

    // The keys may belong to an owner that goes before the box is deleted.
    if (attachedKeys != nullptr)
        openCallOut->removeKeyListener (attachedKeys);

    attachedKeys = nullptr;
    openCallOut->exitModalState (0);
    openCallOut = nullptr;
}
