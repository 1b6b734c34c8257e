#pragma once

#include "ui/popups/PopUpCallOutBox.h"
#include "ui/widgets/PopUpBase.h"

#include <functional>
#include <memory>
#include <vector>

/**
    Shows pop-ups in call-out boxes (PopUpCallOutBox), one at a time: 300
    px wide, with an arrow of 10 px pointing at the control that asked for
    them from whichever side, kept inside a given area (the page, as far as
    the display shows it; a pop-up too tall for it shrinks), in the page's
    look, with the application's command keys attached so that they work
    while the box has the focus.

    Opening a pop-up dismisses the one open before. The box is tracked
    through a safe pointer, which JUCE clears when it deletes the box: that
    happens just before the box's pop-up is deleted and runs its onClose, so
    a pop-up closing late (a turn of the message loop after it was
    dismissed) never un-tracks a newer box.

    The owner (the page) keeps the launcher as a member. Its destructor
    disarms the close hooks of every pop-up it showed that still exists,
    tells each pop-up that its opener is gone (PopUpBase::openerGone), hides
    their boxes and dismisses the open box: at quit JUCE deletes a box still
    open after the page is gone, and until then the hook must not run, nor
    the box keep the look it borrowed from the page, nor the pop-up paint or
    poll what the page's owner lent it (and deletes with the page). The pop-ups' other
    callbacks are the owner's to guard (capture the page as a
    juce::Component::SafePointer): a pop-up may report once more between
    its dismissal and its deletion.

    Message thread only.
*/
class PopUpLauncher
{
public:
    PopUpLauncher() = default;
    ~PopUpLauncher();

    static constexpr int popUpWidth = 300;
    static constexpr float arrowSize = 10.0f;

    /** Dismisses the open box, then shows `popUp` (sized popUpWidth x
        height) in a new one pointing at `anchor` and placed inside `area`
        where the display shows it (visibleArea), which also lends the box
        its look; where the box is taller than that the pop-up shrinks.
        `onClose` (may be empty) becomes the pop-up's close hook;
        `commandKeys` (may be null, not owned) are offered every key the
        pop-up does not use. Returns the new box. */
    PopUpCallOutBox& show (std::unique_ptr<PopUpBase> popUp, juce::Component& anchor, int height,
                           juce::Component& area, std::function<void()> onClose,
                           juce::KeyListener* commandKeys = nullptr);

    /** Dismisses the open box, then shows a wide pop-up (the package
        selector) at the size it has given itself, without an arrow, kept
        inside the window that holds `area` where the display shows it.
        Where that size does not fit (less the box's border) the pop-up
        shrinks to it; its own layout decides where the difference goes.
        `area` lends the box its look. Returns the new box. */
    PopUpCallOutBox& showFitted (std::unique_ptr<PopUpBase> popUp, juce::Component& anchor,
                                 juce::Component& area, std::function<void()> onClose,
                                 juce::KeyListener* commandKeys = nullptr);

    /** The part of the component, in screen pixels, that its display shows
        to the user (its user area, without panels); the whole component
        when the display shows none of it. */
    static juce::Rectangle<int> visibleArea (juce::Component& component);

    /** Dismisses the open box, if any. Its pop-up is deleted, and runs its
        close hook, on a later turn of the message loop. */
    void dismiss();

    /** The box open now, or null. */
    juce::CallOutBox* getOpenBox() const noexcept   { return openCallOut.getComponent(); }
    bool isOpen() const noexcept                    { return openCallOut != nullptr; }

private:
    //==============================================================================
    PopUpCallOutBox& launch (std::unique_ptr<PopUpBase> popUp, juce::Rectangle<int> target,
                             juce::Component& area, std::function<void()> onClose,
                             juce::KeyListener* commandKeys, float arrow);

    juce::Component::SafePointer<juce::CallOutBox> openCallOut;
    juce::KeyListener* attachedKeys = nullptr;
    std::vector<juce::Component::SafePointer<PopUpBase>> shownPopUps;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PopUpLauncher)
};
