/*
 * Draws a tag chip: paint() fills and outlines a rounded rectangle, and a child label inside it
 * shows the text. Text and outline get one colour through setTextColour(), while the fill comes
 * from setTag() and is darkened unless the chip is selected. The chips share one font, held by a
 * singleton.
 */
#include "TagLabel.h"

#include "ui/look/AppFonts.h"
#include "ui/look/Palette.h"

namespace
{
/** Holds the chips' font from its first use until JUCE shuts down (a font
    kept past that would hold the embedded typeface beyond its glyphs' leak
    detectors). */
class TagLabelFontHolder final : private juce::DeletedAtShutdown
{
public:
    // Clears the static pointer, which would otherwise dangle once JUCE has deleted the holder.
    ~TagLabelFontHolder() override { clearSingletonInstance(); }

    const juce::Font font = getAppFont (5);

    JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (TagLabelFontHolder)
};

JUCE_IMPLEMENT_SINGLETON (TagLabelFontHolder)
} // namespace

const juce::Font& tagLabelFont()
{
    return TagLabelFontHolder::getInstance()->font;
}

TagLabel::TagLabel()
{
    label.setFont (tagLabelFont());
    label.setJustificationType (juce::Justification::centred);
    label.setColour (juce::Label::textColourId, Palette::secondaryText);
    addAndMakeVisible (label);
}

void TagLabel::setText (const juce::String& text)
{
    label.setText (text, juce::dontSendNotification);
}

void TagLabel::setTag (const std::pair<const TagCollection*, std::string>& entry)
{
    setText (juce::String::fromUTF8 (entry.second.c_str()).toUpperCase());
    // Zero alpha keeps the fill invisible, and darkening leaves alpha unchanged.
    tagColour = entry.first != nullptr ? entry.first->colour : juce::Colour (0x00ffffff);
    repaint();
}

void TagLabel::setSelected (bool shouldBeSelected)
{
    setTextColour (shouldBeSelected ? Palette::text : Palette::secondaryText);
    // The repaint requested above happens later, so paint() already sees the new flag.
    selected = shouldBeSelected;
}

void TagLabel::setTextColour (juce::Colour colour)
{
    label.setColour (juce::Label::textColourId, colour);
    outlineColour = colour;
    repaint();
}

void TagLabel::paint (juce::Graphics& g)
{
    // The inset leaves room for the outline, whose 1.5-pixel stroke reaches 0.75 beyond the chip.
    const juce::Rectangle<float> chip (2.0f, 2.0f, (float) juce::jmax (getWidth() - 4, 0),
                                       (float) juce::jmax (getHeight() - 4, 0));

    g.setColour (selected ? tagColour : tagColour.darker (0.4f));
    g.fillRoundedRectangle (chip, 12.0f);
    g.setColour (outlineColour);
    g.drawRoundedRectangle (chip, 12.0f, 1.5f);
}

void TagLabel::resized()
{
    label.setBounds (8, 2, juce::jmax (getWidth() - 16, 0), juce::jmax (getHeight() - 4, 0));
}
