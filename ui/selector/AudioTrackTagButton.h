#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/**
    One filter chip of the package selector ("BPM", a tag collection,
    "Brand", "Status"): a rounded button with the chip's name, a chevron
    while it has no selection, and a clear button while it has one.

    The chip keeps texts only: its name, every option it knows, the options
    it offers at the moment and the selected values. Its owner opens the
    drop-down on a click (onClick), reports selections back (setActive,
    updateText, setSelection) and hears about the clear button through
    onClear.

    Colours: a chip made with a colour of non-zero alpha takes it as its base
    colour and that colour darkened by 0.4 as its resting fill; otherwise the
    fill is 0xff0c0d16 at rest and 0xff161827 under the pointer. An active
    chip (one with a selection) is white with its name in the base colour and
    does not react to the pointer.

    Message thread only.
*/
class AudioTrackTagButton final : public juce::TextButton
{
public:
    AudioTrackTagButton (const juce::String& name, const juce::StringArray& options, juce::Colour colour);
    ~AudioTrackTagButton() override;

    /** Run after the clear button emptied the selection. */
    std::function<void()> onClear;

    /** Active: white fill, no outline, text in the base colour, clear button.
        Inactive: the dark fill, 0xff262945 outline, white text, chevron. */
    void setActive (bool shouldBeActive);
    bool isActive() const noexcept { return active; }

    /** The name alone for an empty selection, else name + " (" + count + ")". */
    void updateText (const juce::StringArray& selection);

    /** Stores the selected values and makes the chip active exactly when
        there is one; the text is left as it is. */
    void setSelection (const juce::StringArray& values);
    const juce::StringArray& getSelection() const noexcept { return selected; }

    /** Offers the options contained in available (exact comparison), in the
        options' own order; an empty list offers every option. */
    void setAvailableOptions (const juce::StringArray& available);
    juce::StringArray getAvailableOptions() const { return availableOptions; }

    const juce::StringArray& getOptions() const noexcept { return options; }
    const juce::String& getChipName() const noexcept { return name; }

    /** The colour rule of the constructor, applied again; a colour with alpha
        0 is ignored. */
    void setChipColour (juce::Colour colour);

    /** The label's text. */
    void setText (const juce::String& newText);
    juce::String getText() const { return label.getText(); }

    /** Empties the selection, makes the chip inactive, shows the name, then
        runs onClear. */
    void clearSelection();

    juce::Colour getFillColour() const noexcept { return fillColour; }
    juce::Colour getOutlineColour() const noexcept { return outlineColour; }
    juce::Colour getTextColour() const { return label.findColour (juce::Label::textColourId); }
    const juce::Component& getChevron() const noexcept { return chevronButton; }
    juce::Button& getClearButton() noexcept { return clearButton; }

    //==============================================================================
    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

private:
    juce::DrawableButton chevronButton{ {}, juce::DrawableButton::ImageFitted };
    juce::DrawableButton clearButton{ {}, juce::DrawableButton::ImageFitted };
    juce::Label label;
    juce::LookAndFeel_V4 chevronLook;
    juce::LookAndFeel_V4 clearLook;

    juce::Colour darkColour{ 0xff0c0d16 };
    juce::Colour baseColour{ 0xff161827 };
    juce::Colour fillColour{ 0xff0c0d16 };
    juce::Colour outlineColour{ 0xff262945 };

    juce::String name;
    juce::StringArray options;
    juce::StringArray availableOptions;
    juce::StringArray selected;
    bool active = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioTrackTagButton)
};
