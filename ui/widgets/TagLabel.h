#pragma once

#include "model/catalogue/TagCollection.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>
#include <utility>

/** The font of every tag chip (application font 5, 15 px Medium), made on
    first use and kept until JUCE shuts down. Package rows measure chip widths
    with it. Message thread only. */
const juce::Font& tagLabelFont();

/**
    A small rounded chip for a package's tempo or one of its tags: filled
    with the colour of the tag's collection (darker while the row is not the
    chosen one; no fill without a collection) and outlined in its text colour
    (white by default, with grey text until a selected state is given).

    Message thread only.
*/
class TagLabel : public juce::Component
{
public:
    TagLabel();
    ~TagLabel() override = default;

    /** The chip's text, as given. */
    void setText (const juce::String& text);
    juce::String getText() const { return label.getText(); }

    /** A package's tag entry: the text is the tag in capitals, the fill the
        collection's colour (transparent without a collection). */
    void setTag (const std::pair<const TagCollection*, std::string>& entry);

    /** White text and outline when selected, else secondary grey; the fill is
        the full tag colour only when selected. */
    void setSelected (bool shouldBeSelected);
    bool isSelected() const noexcept { return selected; }

    /** Sets the text and outline colour. */
    void setTextColour (juce::Colour colour);

    juce::Colour getTagColour() const noexcept { return tagColour; }
    juce::Colour getOutlineColour() const noexcept { return outlineColour; }
    juce::Label& getLabel() noexcept { return label; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    juce::Label label;
    juce::Colour outlineColour { 0xffffffff };
    bool selected = false;
    juce::Colour tagColour { 0x00ffffff };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TagLabel)
};
