#include "LoadingLabel.h"

LoadingLabel::LoadingLabel()
{
    startTimer (100);
}

LoadingLabel::~LoadingLabel()
{
    stopTimer();
}

void LoadingLabel::setAnimated (bool shouldAnimate)
{
    animated = shouldAnimate;
}

juce::String LoadingLabel::dotsFor (int count)
{
    const auto phase = (count / 2) % 4;
    juce::String dots;
    dots << (phase > 0 ? "." : " ") << (phase > 1 ? "." : " ") << (phase > 2 ? "." : " ");
    return dots;
}

juce::String LoadingLabel::getDisplayedText() const
{
    const auto text = getText();

    if (! animated || text.isEmpty())
        return text;

    return text + dotsFor (paintCount + 1);
}

void LoadingLabel::paint (juce::Graphics& g)
{
    const auto labelFont = getFont();
    g.setFont (labelFont);
    g.setColour (findColour (juce::Label::textColourId));

    const auto text = getText();
    const auto shown = getDisplayedText();
    ++paintCount;

    // Measured without the dots, so the text stays still while they change;
    // measured again only when the text or the font changes.
    if (text != measuredText || labelFont != measuredFont)
    {
        measuredText = text;
        measuredFont = labelFont;
        textWidth = labelFont.getStringWidthFloat (text);
    }

    if (text.isEmpty())
        return;

    const auto x = (int) (((float) getWidth() - textWidth) * 0.5f);
    const auto baseline = (int) ((float) getHeight() * 0.5f);
    g.drawSingleLineText (shown, x, baseline, juce::Justification::left);
}

void LoadingLabel::timerCallback()
{
    // An empty or hidden label has nothing that moves: an idle page is not
    // drawn again ten times a second for it.
    if (getText().isNotEmpty() && isShowing())
        repaint();
}
