/*
 * Turns gestures on the timeline slider into pause, seek and play requests to a delegate, and
 * moves a floating time label along with them. Playback state travels the other way: the owner
 * reports it through setPlaying, and a drag keeps a copy so that its end can resume a video that
 * was running. Adding a section needs a length from setLength, and converting score time to
 * seconds needs a tempo from setTempoAndLength.
 */
#include "TransportComponent.h"

#include "model/project/ProjectDataController.h"
#include "ui/look/AppFonts.h"
#include "ui/look/CustomLookAndFeel.h"
#include "ui/look/Palette.h"

#include <cmath>

TransportComponent::TransportComponent (TransportComponentDelegate* delegateToUse, ProjectDataController* modelToUse)
    : timelineSlider (this, modelToUse)
    , delegate (delegateToUse)
    , model (modelToUse)
{
    addAndMakeVisible (timelineSlider);
    addAndMakeVisible (timeLabel);
    addAndMakeVisible (addSectionButton);

    timeLabel.setFont (getAppFont (6));
    timeLabel.setColour (juce::Label::textColourId, Palette::text);
    timeLabel.setText ("00:00:00", juce::dontSendNotification);
    timeLabel.setJustificationType (juce::Justification::centred);
    timeLabel.setInterceptsMouseClicks (false, false);
    // Shown only while the playhead or a section boundary is dragged.
    timeLabel.setVisible (false);

    addSectionButton.onClick = [this]
    { addSectionAtPlayhead(); };

    timelineSlider.onDragStart = [this]
    {
        // Must be copied before the pause request, because the owner answers a stopped video with
        // setPlaying (false), which would wipe out the state to restore at the end of the drag.
        wasPlaying = isPlaying;
        delegate->pause();
    };

    timelineSlider.onValueChange = [this]
    {
        // The seek goes out for a click or key press too, but the label is shown only when the
        // change comes from a drag.
        const auto seconds = (float) timelineSlider.getValue();
        delegate->seek (seconds);
        updateTimeLabel (seconds, timelineSlider.isDragging());
    };

    timelineSlider.onDragEnd = [this]
    {
        if (wasPlaying)
            delegate->play();

        updateTimeLabel (timelineSlider.getValue(), false);
    };

    timelineSlider.setLookAndFeel (&timelineSliderLookAndFeel);
    addSectionButton.setWantsKeyboardFocus (false);
    addSectionButton.setMouseClickGrabsKeyboardFocus (false);
}

TransportComponent::~TransportComponent()
{
    // timelineSliderLookAndFeel is declared after the slider and so is destroyed before it. JUCE
    // asserts when a look-and-feel dies while a component still uses it.
    timelineSlider.setLookAndFeel (nullptr);
}

//==============================================================================
void TransportComponent::setLength (double seconds)
{
    length = seconds;
    timelineSlider.setLength (seconds);
}

void TransportComponent::setTempoAndLength (double newBpm, double newLength)
{
    // The new length goes to the slider alone. The length member, which getLength and
    // addSectionAtPlayhead read, is set by setLength.
    bpm = newBpm;
    timelineSlider.setTempoAndLength (newBpm, newLength);
}

void TransportComponent::setPlaying (bool playing)
{
    isPlaying = playing;
}

void TransportComponent::setPosition (double seconds)
{
    timelineSlider.setPosition (seconds);
}

void TransportComponent::addSectionAtPlayhead()
{
    // Written as a negated comparison so that a NaN length is turned away along with zero and
    // negative ones.
    if (! (length > 0.0) || model == nullptr)
        return;

    if (isPlaying)
        delegate->togglePlayPause();

    const auto sectionsBefore = model->getNumSections();
    model->splitSectionAt (timelineSlider.getValue());

    // A section too short to split leaves the project as it was: reporting
    // an addition would render and record an edit that never happened.
    if (model->getNumSections() <= sectionsBefore)
        return;

    // The lanes are rebuilt for the new section first, then placed by handing the slider its own
    // tempo and length back. The delegate hears of the section last, when the lanes already show
    // it.
    rebuildSectionViews();
    timelineSlider.setTempoAndLength (timelineSlider.getBpm(), timelineSlider.getLength());
    delegate->sectionAdded();
}

void TransportComponent::updateTimeLabel (double seconds, bool visible)
{
    timeLabel.setText (formatTime (seconds), juce::dontSendNotification);

    const auto maximum = timelineSlider.getMaximum();
    // A zero maximum or a non-finite time would make the share unusable, so the label then sits at
    // the slider's left end. Example: 5 s of 10 s gives 0.5; with a slider 742 wide at x = 12 the
    // label starts at 371 + 12 - 26 = 357, which centres its 52 pixels on the playhead.
    const auto share = maximum > 0.0 && std::isfinite (seconds) ? (float) (seconds / maximum) : 0.0f;
    const auto x = share * (float) timelineSlider.getWidth() + (float) timelineSlider.getX() - (float) labelWidth / 2.0f;

    // The clamp keeps the float within what an int can hold, since converting a larger value is
    // undefined.
    timeLabel.setBounds ((int) juce::jlimit (-1.0e6f, 1.0e6f, x), timelineSlider.getHeight() - 23, labelWidth, 14);
    timeLabel.setVisible (visible);
}

void TransportComponent::refreshSectionViews()
{
    timelineSlider.refreshSectionViews();
}

void TransportComponent::refreshSectionView (const Section* section)
{
    timelineSlider.refreshSectionView (section);
}

void TransportComponent::rebuildSectionViews()
{
    timelineSlider.rebuildSectionViews();
}

void TransportComponent::setTrackSamples (int track, const float* samples, size_t count)
{
    timelineSlider.setTrackSamples (track, samples, count);
}

//==============================================================================
void TransportComponent::paint (juce::Graphics& g)
{
    g.setColour (Palette::surface);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 8.0f);
}

void TransportComponent::resized()
{
    const auto w = (float) getWidth();
    timelineSlider.setBounds (12, 0, (int) (w - 58.0f), getHeight());
    // Reads the slider's height, so the slider must be placed first. At a width of 800 the slider
    // spans 12 to 754 and the button 760 to 788.
    addSectionButton.setBounds ((int) (w - 40.0f), 28, 28, timelineSlider.getHeight() - 116);
}

//==============================================================================
void TransportComponent::sectionsChanged (bool moved)
{
    delegate->sectionsChanged (moved);
}

void TransportComponent::showTimeLabel (ScoreTime position, bool visible)
{
    // 60 / bpm is the length of a beat in seconds: at 120 bpm, beat 8 lies at 4 s. Until a tempo
    // is set the time is 0 instead of a division by zero.
    const auto seconds = bpm > 0.0 ? position.toBeats() * (60.0 / bpm) : 0.0;
    updateTimeLabel (seconds, visible);
}

void TransportComponent::removeSectionRequested (SectionView* view, bool askFirst)
{
    delegate->removeSectionRequested (view, askFirst);
}

void TransportComponent::sectionClicked (SectionView* view)
{
    delegate->sectionClicked (view);
}

void TransportComponent::sectionDoubleClicked (SectionView* view)
{
    delegate->sectionDoubleClicked (view);
}

void TransportComponent::volumeButtonClicked (int track, juce::Component* button)
{
    delegate->volumeButtonClicked (track, button);
}
