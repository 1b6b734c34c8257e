#pragma once

#include "ui/widgets/ComponentBase.h"

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The "Credits" card of the package selector: a veil over the whole
    selector with a centred card that shows a package's name, a copyright
    line and the package's ISRC, and a "Close" button that hides the overlay.

    The selector sizes it to its own bounds, keeps it hidden, fills it with
    setValues and shows it in front of everything. While shown it takes every
    click on the selector; only "Close" hides it. It reports nothing.

    Message thread only.
*/
class AudioTrackCreditsOverlay final : public ComponentBase
{
public:
    AudioTrackCreditsOverlay();
    ~AudioTrackCreditsOverlay() override;

    /** The three value texts, shown as given (an empty ISRC shows empty). */
    void setValues (const juce::String& name, const juce::String& copyright, const juce::String& isrc);

    /** The card (x, y, width, height) for an overlay of that size: 30 % of
        each side inset. */
    static juce::Rectangle<int> cardBounds (int width, int height);

    /** The children, for the owner's and tests' checks. */
    const juce::Label& getTitle() const noexcept { return title; }
    const juce::Label& getNameValue() const noexcept { return nameValue; }
    const juce::Label& getCopyrightCaption() const noexcept { return copyrightCaption; }
    const juce::Label& getCopyrightValue() const noexcept { return copyrightValue; }
    const juce::Label& getIsrcCaption() const noexcept { return isrcCaption; }
    const juce::Label& getIsrcValue() const noexcept { return isrcValue; }
    juce::TextButton& getCloseButton() noexcept { return closeButton; }

    //==============================================================================
    void paint (juce::Graphics&) override;
    void resized() override;

private:
    juce::Label title;
    juce::Label nameValue;
    juce::Label copyrightCaption;
    juce::Label copyrightValue;
    juce::Label isrcCaption;
    juce::Label isrcValue;
    juce::TextButton closeButton{ "Close" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioTrackCreditsOverlay)
};
