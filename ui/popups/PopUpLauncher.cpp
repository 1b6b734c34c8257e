#include "PopUpLauncher.h"

#include <algorithm>

PopUpLauncher::~PopUpLauncher()
{
    // The boxes still alive are deleted later, after the area whose look
    // they borrowed may have gone with the owner.
    for (auto& popUp : shownPopUps)
    {
        if (popUp == nullptr)
            continue;

        popUp->onClose = nullptr;
        popUp->openerGone();

        // Hidden first: the box's window can still paint what was asked of
        // it before, and a pop-up painted then reads what the owner lent it.
        popUp->setVisible (false);

        if (auto* box = popUp->findParentComponentOfClass<juce::CallOutBox>())
        {
            box->setVisible (false);
            box->setLookAndFeel (nullptr);
        }
    }

    dismiss();
}

juce::CallOutBox& PopUpLauncher::show (std::unique_ptr<PopUpBase> popUp, juce::Component& anchor, int height,
                                       juce::Component& area, std::function<void()> onClose,
                                       juce::KeyListener* commandKeys)
{
    jassert (popUp != nullptr);
    popUp->setSize (popUpWidth, height);

    const auto target = anchor.getScreenBounds();
    auto& box = launch (std::move (popUp), target, area, std::move (onClose), commandKeys, arrowSize);
    box.updatePosition (target, area.getScreenBounds());
    return box;
}

juce::CallOutBox& PopUpLauncher::showFitted (std::unique_ptr<PopUpBase> popUp, juce::Component& anchor,
                                             juce::Component& area, std::function<void()> onClose,
                                             juce::KeyListener* commandKeys)
{
    jassert (popUp != nullptr);
    const auto target = anchor.getScreenBounds();
    auto workArea = area.getScreenBounds();

    if (const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (target))
        workArea = display->userArea;

    auto* content = popUp.get();
    auto& box = launch (std::move (popUp), target, area, std::move (onClose), commandKeys, 0.0f);

    const auto border = box.getLookAndFeel().getCallOutBoxBorderSize (box);
    const auto size = fitToWorkArea ({ content->getWidth(), content->getHeight() }, workArea, border);
    content->setSize (size.x, size.y);
    box.updatePosition (target, workArea);
    return box;
}

juce::Point<int> PopUpLauncher::fitToWorkArea (juce::Point<int> wanted, juce::Rectangle<int> workArea,
                                               int border) noexcept
{
    return { juce::jlimit (0, juce::jmax (0, workArea.getWidth() - 2 * border), wanted.x),
             juce::jlimit (0, juce::jmax (0, workArea.getHeight() - 2 * border), wanted.y) };
}

juce::CallOutBox& PopUpLauncher::launch (std::unique_ptr<PopUpBase> popUp, juce::Rectangle<int> target,
                                         juce::Component& area, std::function<void()> onClose,
                                         juce::KeyListener* commandKeys, float arrow)
{
    dismiss();

    shownPopUps.erase (std::remove (shownPopUps.begin(), shownPopUps.end(), nullptr), shownPopUps.end());
    shownPopUps.emplace_back (popUp.get());
    popUp->onClose = std::move (onClose);

    auto& box = juce::CallOutBox::launchAsynchronously (std::move (popUp), target, nullptr);
    openCallOut = &box;

    box.setLookAndFeel (&area.getLookAndFeel());

    if (commandKeys != nullptr)
        box.addKeyListener (commandKeys);

    attachedKeys = commandKeys;
    box.setArrowSize (arrow);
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
