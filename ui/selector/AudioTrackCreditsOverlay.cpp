#include "AudioTrackCreditsOverlay.h"

#include "ui/look/AppFonts.h"
#include "ui/look/Palette.h"

namespace
{
void setUp (juce::Label& label, const juce::String& text, int sizeIndex, juce::Justification justification)
{
    label.setText (text, juce::dontSendNotification);
    label.setFont (getAppFont (sizeIndex));
    label.setJustificationType (justification);
}
} // namespace

AudioTrackCreditsOverlay::AudioTrackCreditsOverlay()
{
    // The title stays in the embedded SemiBold face: asking the framework
    // for a bold style would look the face up by name and lose it.
    setUp (title, "Credits", 2, juce::Justification::centred);
    setUp (nameValue, "Package Name", 2, juce::Justification::left);
    setUp (copyrightCaption, "Copyright", 4, juce::Justification::centredLeft);
    setUp (copyrightValue, "No Data", 4, juce::Justification::centredLeft);
    setUp (isrcCaption, "ISRC Number", 4, juce::Justification::centredLeft);
    setUp (isrcValue, "XX-XXX-00-00000", 4, juce::Justification::centredLeft);

    for (auto* value : { &nameValue, &copyrightValue, &isrcValue })
        value->setColour (juce::Label::textColourId, Palette::text);

    for (auto* caption : { &copyrightCaption, &isrcCaption })
        caption->setColour (juce::Label::textColourId, Palette::secondaryText);

    closeButton.onClick = [this]
    { setVisible (false); };

    addAndMakeVisible ({ &title, &nameValue, &copyrightCaption, &copyrightValue, &isrcCaption, &isrcValue, &closeButton });
}

AudioTrackCreditsOverlay::~AudioTrackCreditsOverlay() = default;

void AudioTrackCreditsOverlay::setValues (const juce::String& name, const juce::String& copyright, const juce::String& isrc)
{
    nameValue.setText (name, juce::dontSendNotification);
    copyrightValue.setText (copyright, juce::dontSendNotification);
    isrcValue.setText (isrc, juce::dontSendNotification);
}

// Insets the card by 30% on every side: 1000 x 800 gives a card at (300, 240) of 400 x 320. The
// inset is rounded down and used on both sides, so the card stays centred and takes up the spare
// pixels itself.
juce::Rectangle<int> AudioTrackCreditsOverlay::cardBounds (int width, int height)
{
    const auto cx = static_cast<int> (0.3 * width);
    const auto cy = static_cast<int> (0.3 * height);
    return { cx, cy, juce::jmax (0, width - 2 * cx), juce::jmax (0, height - 2 * cy) };
}

void AudioTrackCreditsOverlay::paint (juce::Graphics& g)
{
    const auto card = cardBounds (getWidth(), getHeight()).toFloat();

    g.fillAll (juce::Colour (0x80000000));

    g.setColour (Palette::outline);
    g.fillRoundedRectangle (card, 8.0f);

    g.setColour (Palette::panel);
    // Covering all but 6 px of the outline-coloured card leaves a border of that width. The limits
    // keep the size from going negative on a card under 12 px.
    g.fillRoundedRectangle (card.getX() + 6.0f, card.getY() + 6.0f, juce::jmax (0.0f, card.getWidth() - 12.0f),
                            juce::jmax (0.0f, card.getHeight() - 12.0f), 8.0f);

    g.setColour (Palette::outline);
    // The title's frame: the same quarter of the card's height, from the same 3 px offset, that
    // resized() gives the title label. Change both together.
    g.drawRect (juce::Rectangle<float> (card.getX() + 3.0f, card.getY() + 3.0f, card.getWidth() - 6.0f,
                                        card.getHeight() * 0.25f),
                2.0f);
}

void AudioTrackCreditsOverlay::resized()
{
    const auto card = cardBounds (getWidth(), getHeight());
    const auto cx = card.getX();
    const auto cy = card.getY();
    const auto cw = card.getWidth();
    const auto ch = card.getHeight();
    const auto th = static_cast<int> (ch * 0.25);

    title.setBounds (cx + 6, cy + 3, cw - 12, th);

    const auto x0 = cx + 24;
    const auto cwc = juce::jmax (0, cw - 48);
    auto y = cy + 24;
    auto remaining = juce::jmax (0, ch - 48);

    // Hands out the next slice of the column from the top and returns its top and granted height.
    // A request is cut to what is left: with 10 px remaining, 24 yields 10 and later requests
    // yield 0, so rows shrink to nothing instead of running past the content area.
    const auto take = [&y, &remaining] (int wanted)
    {
        const auto height = juce::jmax (0, juce::jmin (wanted, remaining));
        const auto top = y;
        y += height;
        remaining -= height;
        return std::make_pair (top, height);
    };

    // Skips the title. The column already starts 24 px down, so the name lands 8 px beyond the
    // title's height, which is 5 px below its frame. On a card 320 px high this skips 80 - 16 =
    // 64; on one under 64 px the request is negative and counts as 0.
    take (th - 16);

    const auto [nameY, nameHeight] = take (36);
    nameValue.setBounds (x0, nameY, cwc, nameHeight);

    const auto layRow = [&] (juce::Label& caption, juce::Label& value)
    {
        take (16);
        const auto [rowY, rowHeight] = take (24);
        const auto captionWidth = juce::jmin (110, cwc);
        caption.setBounds (x0, rowY, captionWidth, rowHeight);
        // On a card 400 px wide the content is 352: the caption takes 110 and the value 230, which
        // leaves 12 px free at the right.
        value.setBounds (x0 + captionWidth, rowY, juce::jmax (0, cwc - 122), rowHeight);
    };

    layRow (copyrightCaption, copyrightValue);
    layRow (isrcCaption, isrcValue);

    // Placed from the card's bottom edge and not through take(), so the rows never move it: 68 x
    // 40 px, centred, with 24 px below.
    closeButton.setBounds (cx + cw / 2 - 34, cy + ch - 64, 68, 40);
}
