#pragma once

#include "ui/widgets/ComponentBase.h"

#include <functional>
#include <memory>

/**
    The base of the editor page's pop-ups: a component with a centred title
    (font 3) across its top. The opener sets the callbacks and the size and
    shows it inside a juce::CallOutBox, which owns it and deletes it when the
    box goes away (a click outside, close(), or the opener dismissing it).

    Message thread only.
*/
class PopUpBase : public ComponentBase
{
public:
    /** Makes the title label (font 3, centred) and shows it. */
    explicit PopUpBase (const juce::String& title);

    /** Runs onClose (when set) first, then deletes the title label. */
    ~PopUpBase() override;

    /** Ends the modal state of the nearest juce::CallOutBox above this pop-up
        with result 0, which dismisses the box and deletes it and the pop-up
        asynchronously. Does nothing outside a call-out box. */
    void close();

    /** The title across the top: (0, 6, width, 40). Subclasses that lay out
        their title themselves override this. */
    void resized() override;

    juce::Label& getTitleLabel() noexcept { return *titleLabel; }

    /** Runs once, from the destructor, whatever ended the box; empty at
        start. It runs when the derived pop-up's members are already gone, and
        the box deletes the pop-up a message-loop turn after it was
        dismissed, so the hook must not touch the pop-up, and anything else it
        touches may be gone by then: capture components as
        juce::Component::SafePointer and check them. */
    std::function<void()> onClose;

    /** The opener goes before the pop-up, whose box is deleted a turn of the
        message loop later and is hidden by then: from now on the pop-up
        must not read what the opener lent it, from a timer either. Nothing
        by default. */
    virtual void openerGone() {}

protected:
    std::unique_ptr<juce::Label> titleLabel;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PopUpBase)
};
