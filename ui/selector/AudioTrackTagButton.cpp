/*
 * Draws a filter chip that holds a set of options and the ticked ones among them, and shows by
 * colour, icon and text whether it filters. setSelection stores the ticks and switches the look
 * through setActive, while the text changes only through updateText or a clear. The cross empties
 * the selection and reports it through onClear; a click elsewhere on the chip is an ordinary
 * button click. Options on offer are a subset of the full list, recomputed by setAvailableOptions.
 */
#include "AudioTrackTagButton.h"

#include "ui/look/AppFonts.h"
#include "ui/look/Icons.h"
#include "ui/look/Palette.h"

#include <BinaryData.h>

namespace
{
std::unique_ptr<juce::Drawable> embeddedIcon (const char* data, int size)
{
    auto drawable = std::make_unique<juce::DrawableImage>();
    drawable->setImage (icons::getImage (data, size));
    return drawable;
}

// The button copies the icon, so the caller may drop it, but it only refers to look, which must
// stay alive until the destructor detaches it. The transparent backgrounds let the chip's own fill
// show through.
void setUpIconButton (juce::DrawableButton& button, const juce::Drawable& icon, juce::LookAndFeel& look)
{
    button.setImages (&icon);
    button.setEdgeIndent (3);
    button.setColour (juce::DrawableButton::backgroundColourId, juce::Colours::transparentBlack);
    button.setColour (juce::DrawableButton::backgroundOnColourId, juce::Colours::transparentBlack);
    button.setLookAndFeel (&look);
    button.setWantsKeyboardFocus (false);
}
} // namespace

AudioTrackTagButton::AudioTrackTagButton (const juce::String& chipName, const juce::StringArray& chipOptions, juce::Colour colour)
    : name (chipName)
    , options (chipOptions)
{
    const auto chevron = embeddedIcon (BinaryData::chevronDownIcon_png, BinaryData::chevronDownIcon_pngSize);
    const auto cross = embeddedIcon (BinaryData::clearSelectionIcon_png, BinaryData::clearSelectionIcon_pngSize);

    setUpIconButton (chevronButton, *chevron, chevronLook);
    // The chevron and the label pass clicks on to the chip. The cross keeps its own, so clearing
    // does not also count as a click on the chip.
    chevronButton.setInterceptsMouseClicks (false, false);

    setUpIconButton (clearButton, *cross, clearLook);
    clearButton.onClick = [this]
    { clearSelection(); };

    label.setFont (getAppFont (6));
    label.setJustificationType (juce::Justification::centred);
    label.setColour (juce::Label::textColourId, Palette::text);
    label.setInterceptsMouseClicks (false, false);
    label.setText (name, juce::dontSendNotification);

    addAndMakeVisible (label);
    addAndMakeVisible (chevronButton);
    addAndMakeVisible (clearButton);
    clearButton.setVisible (false);

    setChipColour (colour);
    // An empty list means no restriction, so a new chip offers all its options.
    setAvailableOptions ({});
}

AudioTrackTagButton::~AudioTrackTagButton()
{
    chevronButton.setLookAndFeel (nullptr);
    clearButton.setLookAndFeel (nullptr);
}

// The chevron and the cross share one place, so exactly one of them is visible. This changes the
// look only and leaves selected as it is.
void AudioTrackTagButton::setActive (bool shouldBeActive)
{
    active = shouldBeActive;

    if (active)
    {
        fillColour = juce::Colours::white;
        outlineColour = juce::Colours::transparentBlack;
        label.setColour (juce::Label::textColourId, baseColour);
    }
    else
    {
        fillColour = darkColour;
        outlineColour = Palette::outline;
        label.setColour (juce::Label::textColourId, Palette::text);
    }

    chevronButton.setVisible (! active);
    clearButton.setVisible (active);
    repaint();
}

// With the name "BPM" and two values the text becomes "BPM (2)"; with none it is just the name.
// The count comes from the argument, not from selected.
void AudioTrackTagButton::updateText (const juce::StringArray& selection)
{
    setText (selection.isEmpty() ? name : name + " (" + juce::String (selection.size()) + ")");
}

// Runs no callback, so a stored selection can be restored without triggering a new filtering.
void AudioTrackTagButton::setSelection (const juce::StringArray& values)
{
    selected = values;
    setActive (! selected.isEmpty());
}

void AudioTrackTagButton::setAvailableOptions (const juce::StringArray& available)
{
    if (available.isEmpty())
    {
        availableOptions = options;
        return;
    }

    availableOptions.clear();

    // Keeps the chip's own order and drops foreign values: options A, B, C with available C, X, A
    // give A, C.
    for (const auto& option : options)
        if (available.contains (option))
            availableOptions.add (option);
}

void AudioTrackTagButton::setChipColour (juce::Colour colour)
{
    // A fully transparent colour counts as none given, and the current colours stay.
    if (colour.getAlpha() == 0)
        return;

    baseColour = colour;
    darkColour = colour.darker (0.4f);
    fillColour = darkColour;
    repaint();
}

void AudioTrackTagButton::setText (const juce::String& newText)
{
    label.setText (newText, juce::dontSendNotification);
}

// The state is emptied before onClear runs, so a handler that reads the selection already sees it
// empty.
void AudioTrackTagButton::clearSelection()
{
    selected.clear();
    setActive (false);
    setText (name);

    if (onClear)
        onClear();
}

void AudioTrackTagButton::paint (juce::Graphics& g)
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());

    g.setColour (fillColour);
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 10.0f);
    g.setColour (outlineColour);
    // The half-pixel inset keeps the one-pixel line wholly inside the chip instead of cutting it
    // at the edge.
    g.drawRoundedRectangle (0.5f, 0.5f, w - 1.0f, h - 1.0f, 10.0f, 1.0f);
}

void AudioTrackTagButton::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    // For a 120 x 33 chip, s is 24 and the icon sits at x = 120 - 24 - 8 = 88, y = 4.
    const auto s = static_cast<int> (h * 0.75);

    label.setBounds (0, 0, w - 16, h);
    chevronButton.setBounds (w - s - 8, (h - s) / 2, s, s);
    clearButton.setBounds (chevronButton.getBounds());
}

void AudioTrackTagButton::mouseEnter (const juce::MouseEvent& e)
{
    // An active chip stays white under the mouse. The base call comes after the colour change, so
    // the repaint for the button's new state uses the new colours.
    if (! active)
    {
        fillColour = baseColour;
        outlineColour = juce::Colours::white;
    }

    juce::TextButton::mouseEnter (e);
}

void AudioTrackTagButton::mouseExit (const juce::MouseEvent& e)
{
    // Goes back to the same colours that setActive gives an inactive chip.
    if (! active)
    {
        fillColour = darkColour;
        outlineColour = Palette::outline;
    }

    juce::TextButton::mouseExit (e);
}
