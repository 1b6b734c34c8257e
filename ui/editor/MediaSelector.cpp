/*
 * Lays out two rows of label and button and passes the button clicks to a delegate, which does the
 * actual changing. The video button's text is derived from the project's URL at construction and
 * again in refreshVideoName, so a changed project shows after that call and not by itself. The
 * other button's text is pushed in through setPackageName and never read from the project.
 */
#include "MediaSelector.h"

#include "model/project/ProjectDataController.h"
#include "ui/look/AppFonts.h"
#include "ui/look/Palette.h"

namespace
{
constexpr int margin = 16;
constexpr int rowHeight = 40;
constexpr float buttonShare = 0.65f;
constexpr float cornerSize = 8.0f;
} // namespace

MediaSelector::MediaSelector (MediaSelectorDelegate* selectorDelegate, ProjectDataController* projectModel)
    : model (projectModel)
    , delegate (selectorDelegate)
{
    for (auto* label : { &videoLabel, &vevirAzidavavLabel })
    {
        label->setColour (juce::Label::textColourId, Palette::secondaryText);
        label->setFont (getAppFont (4));
    }

    videoFileButton.setButtonText (videoFileText());

    for (auto* button : { &videoFileButton, &vevirAzidavavButton })
    {
        button->setLookAndFeel (&buttonLook);
        button->setWantsKeyboardFocus (false);
        button->setMouseClickGrabsKeyboardFocus (false);
    }

    videoFileButton.onClick = [this]
    {
        if (delegate != nullptr)
            delegate->importVideoClicked();
    };

    vevirAzidavavButton.onClick = [this]
    {
        if (delegate != nullptr)
            delegate->changeVevirAzidavavClicked();
    };

    addAndMakeVisible ({ &videoLabel, &vevirAzidavavLabel, &videoFileButton, &vevirAzidavavButton });
}

MediaSelector::~MediaSelector()
{
    // buttonLook is declared after the buttons and so is destroyed before them; they must let go
    // of it first.
    videoFileButton.setLookAndFeel (nullptr);
    vevirAzidavavButton.setLookAndFeel (nullptr);
}

juce::String MediaSelector::videoFileText() const
{
    const auto text = model != nullptr ? model->getVideoUrl().toString (true) : juce::String();
    const auto name = text.containsChar ('/') ? text.fromLastOccurrenceOf ("/", false, false) : text;
    // Decoding comes after the cut, so an escaped slash (%2F) stays part of the name. A URL ending
    // in clips/My%20Film.mp4 gives "My Film.mp4"; one ending in a slash leaves nothing and gives
    // noVideoText.
    const auto decoded = juce::URL::removeEscapeChars (name);
    return decoded.isEmpty() ? juce::String (noVideoText) : decoded;
}

void MediaSelector::refreshVideoName()
{
    videoFileButton.setButtonText (videoFileText());
}

void MediaSelector::setPackageName (const juce::String& name)
{
    vevirAzidavavButton.setButtonText (name);
}

void MediaSelector::paint (juce::Graphics& g)
{
    ComponentBase::paint (g);

    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    g.setColour (Palette::outline);
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, cornerSize);
    g.setColour (Palette::panel);
    // Covers all but a 1-px rim of the outline colour; the limits keep a tiny panel's size from
    // going negative.
    g.fillRoundedRectangle (1.0f, 1.0f, juce::jmax (w - 2.0f, 0.0f), juce::jmax (h - 2.0f, 0.0f), cornerSize);
}

void MediaSelector::resized()
{
    const int inner = getWidth() - 2 * margin;
    const int buttonWidth = (int) ((float) inner * buttonShare);
    // The label takes what rounding leaves over: at 400 px, inner is 368, the button 239 and the
    // label 129, so the button runs from 145 to 384.
    const int labelWidth = inner - buttonWidth;

    videoLabel.setBounds (margin, margin, labelWidth, rowHeight);
    videoFileButton.setBounds (labelWidth + margin, videoLabel.getY(), buttonWidth, rowHeight);
    vevirAzidavavLabel.setBounds (margin, videoLabel.getBottom() + margin, labelWidth, rowHeight);
    vevirAzidavavButton.setBounds (labelWidth + margin, vevirAzidavavLabel.getY(), buttonWidth, rowHeight);
}
