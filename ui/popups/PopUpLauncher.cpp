/*
 * Opens pop-ups in modal call-out boxes and cuts their ties to the opener when it goes. Both ways
 * of opening pass through launch(), which replaces the previous box; pointAt() then gives the new
 * one its final place. The launcher owns neither boxes nor pop-ups: dismiss() ends the modal state
 * and deletion follows later, so shownPopUps can hold dismissed pop-ups that the destructor still
 * has to detach.
 */
#include "PopUpLauncher.h"

#include <algorithm>

PopUpLauncher::~PopUpLauncher()
{
    // The boxes still alive are deleted later, after the area whose look
    // they borrowed may have gone with the owner.
    for (auto& popUp : shownPopUps)
    {
        // The safe pointer is null once its pop-up has been deleted.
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

PopUpCallOutBox& PopUpLauncher::show (std::unique_ptr<PopUpBase> popUp, juce::Component& anchor, int height,
                                      juce::Component& area, std::function<void()> onClose,
                                      juce::KeyListener* commandKeys)
{
    jassert (popUp != nullptr);
    popUp->setSize (popUpWidth, height);

    const auto target = anchor.getScreenBounds();
    auto& box = launch (std::move (popUp), target, area, std::move (onClose), commandKeys, arrowSize);
    box.pointAt (target, visibleArea (area));
    return box;
}

PopUpCallOutBox& PopUpLauncher::showFitted (std::unique_ptr<PopUpBase> popUp, juce::Component& anchor,
                                            juce::Component& area, std::function<void()> onClose,
                                            juce::KeyListener* commandKeys)
{
    jassert (popUp != nullptr);
    const auto target = anchor.getScreenBounds();
    auto& box = launch (std::move (popUp), target, area, std::move (onClose), commandKeys, 0.0f);
    box.pointAt (target, visibleArea (*area.getTopLevelComponent()));
    return box;
}

juce::Rectangle<int> PopUpLauncher::visibleArea (juce::Component& component)
{
    const auto bounds = component.getScreenBounds();
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (bounds);
    // A component spanning x 1800 to 2200 on a display whose user area ends at 1920 gives 1800 to
    // 1920.
    const auto visible = display != nullptr ? bounds.getIntersection (display->userArea) : bounds;
    return visible.isEmpty() ? bounds : visible;
}

PopUpCallOutBox& PopUpLauncher::launch (std::unique_ptr<PopUpBase> popUp, juce::Rectangle<int> target,
                                        juce::Component& area, std::function<void()> onClose,
                                        juce::KeyListener* commandKeys, float arrow)
{
    // Must come before openCallOut is overwritten, or the earlier box would stay modal with its
    // keys attached and nothing here could close it.
    dismiss();

    // Dropping the entries of deleted pop-ups keeps the list from growing with each opening. The
    // new one is recorded before the move below empties popUp.
    shownPopUps.erase (std::remove (shownPopUps.begin(), shownPopUps.end(), nullptr), shownPopUps.end());
    shownPopUps.emplace_back (popUp.get());
    popUp->onClose = std::move (onClose);

    auto& box = PopUpCallOutBox::launchAsynchronously (std::move (popUp), target, arrow);
    openCallOut = &box;

    box.setOwner (area);
    box.setLookAndFeel (&area.getLookAndFeel());

    if (commandKeys != nullptr)
        box.addKeyListener (commandKeys);

    attachedKeys = commandKeys;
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
    // The box still exists after this call, so openCallOut is cleared by hand for isOpen() to turn
    // false at once.
    openCallOut->exitModalState (0);
    openCallOut = nullptr;
}
