/*
 * Keeps the play position as a slider value and arranges the lanes, strip, marker and speaker
 * buttons around it. setLength sets the slider's range, while setTempoAndLength stores the values
 * the ruler uses and hands them to the lanes; neither does the other's work. A new value reaches
 * the marker through updateThumb, called by setPosition or, when the user drags, by valueChanged.
 * Reports from the lanes arrive through the ScoreViewDelegate methods and go on to the delegate,
 * if there is one.
 */
#include "TimelineSlider.h"

#include "model/project/ProjectDataController.h"
#include "model/project/Section.h"
#include "ui/look/Palette.h"

#include <algorithm>
#include <cmath>

// scoreView is built before delegate and model are set, so it must not call back into this object
// from its constructor.
TimelineSlider::TimelineSlider (TimelineSliderDelegate* delegateToUse, ProjectDataController* modelToUse)
    : juce::Slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox)
    , scoreView (this, modelToUse)
    , delegate (delegateToUse)
    , model (modelToUse)
{
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);

    addAndMakeVisible (scoreView);
    addAndMakeVisible (scoreWaveform);
    addAndMakeVisible (thumb);
    addAndMakeVisible (volumeButton);
    addAndMakeVisible (sourceVolumeButton);
    setRange (0.0, 1.0, 0.0);

    const auto setUp = [this] (juce::DrawableButton& button, SpeakerButtonLookAndFeel& look, int track)
    {
        // Each button needs a look of its own, because the muted flag is stored in the look.
        button.setLookAndFeel (&look);
        button.setToggleable (true);
        // The icon follows the track's gain, so a click must not flip the button's own state.
        button.setClickingTogglesState (false);
        button.setWantsKeyboardFocus (false);
        button.setMouseClickGrabsKeyboardFocus (false);
        button.onClick = [this, &button, track]
        {
            if (delegate != nullptr)
                delegate->volumeButtonClicked (track, &button);
        };
    };

    setUp (volumeButton, volumeLookAndFeel, 0);
    setUp (sourceVolumeButton, sourceVolumeLookAndFeel, 1);
}

TimelineSlider::~TimelineSlider()
{
    // The looks are declared after the buttons and therefore destroyed before them, so the buttons
    // have to let go of them here.
    volumeButton.setLookAndFeel (nullptr);
    sourceVolumeButton.setLookAndFeel (nullptr);
}

//==============================================================================
void TimelineSlider::setTempoAndLength (double newBpm, double newLength)
{
    bpm = newBpm;
    length = newLength;
    scoreView.setTempoAndLength (newBpm, newLength);
    // Called directly because JUCE calls it by itself only when the size changes.
    resized();
}

void TimelineSlider::updateThumb()
{
    const auto position = isHorizontal() || isVertical() ? (double) getPositionOfValue (getValue()) : 0.0;
    thumb.setBounds (thumbX (position, getWidth()), 0, 14, getHeight() - 29);
}

int TimelineSlider::thumbX (double valuePosition, int width)
{
    if (! std::isfinite (valuePosition))
        return -7;

    // A value at pixel 100 puts the 14 px marker at 93, centred on it. jmax keeps the upper limit
    // from falling below the lower one.
    return (int) juce::jlimit (-7.0, (double) juce::jmax (width, -7), valuePosition - 7.0);
}

void TimelineSlider::setPosition (double seconds)
{
    if (! dragging)
        setValue (seconds, juce::dontSendNotification);

    // Needed here because setting the value without notification does not reach valueChanged.
    // During a drag the user's value stays and the marker is placed on that.
    updateThumb();
}

void TimelineSlider::setLength (double seconds)
{
    // The range must not be empty, so zero, negative, infinite and NaN lengths all become 1.
    setRange (0.0, seconds > 0.0 && std::isfinite (seconds) ? seconds : 1.0, 0.0);
    updateThumb();
    repaint();
}

void TimelineSlider::updateSpeakerIcon (int track)
{
    if (track != 0 && track != 1)
        return;

    auto& button = track == 0 ? volumeButton : sourceVolumeButton;
    const auto gain = model != nullptr ? model->getTrackGain (track == 1) : 0.0f;
    const auto muted = gain <= -60.0f;

    if (auto* look = dynamic_cast<SpeakerButtonLookAndFeel*> (&button.getLookAndFeel()))
    {
        // paint calls this method, so repainting without a change would make each paint ask for
        // another.
        if (look->muted != muted)
        {
            look->muted = muted;
            button.repaint();
        }
    }
}

void TimelineSlider::refreshSectionViews()
{
    scoreView.refreshSectionViews();
}

void TimelineSlider::refreshSectionView (const Section* section)
{
    scoreView.refreshSectionView (section);
}

void TimelineSlider::rebuildSectionViews()
{
    scoreView.rebuildSectionViews();
}

void TimelineSlider::setTrackSamples (int track, const float* samples, size_t count)
{
    if (track == 0)
        scoreView.setSamples (samples, count);
    else if (track == 1)
        scoreWaveform.setSamples (samples, count);
}

SectionView* TimelineSlider::findSectionAt() const
{
    const auto& views = scoreView.getSectionViews();

    // Written as a negated comparison so that a NaN tempo is turned away too.
    if (views.empty() || ! (bpm > 0.0) || ! std::isfinite (bpm))
        return nullptr;

    // At 120 bpm a beat lasts 0.5 s, so 3.2 s is 6.4 beats and rounds to 6. The limits below keep
    // the conversion to int within range.
    const auto beats = std::round (getValue() / (60.0 / bpm));
    const auto position = std::isfinite (beats) ? (double) scoreTimeFromBeats ((int) juce::jlimit (-1.0e9, 1.0e9, beats)).toBeats() : 0.0;

    const auto keyOf = [] (const SectionView& view)
    {
        return view.section != nullptr ? view.section->scoreTime.toBeats() : 0.0;
    };

    // Relies on the boxes being in order of start. With starts at beats 0, 8 and 16 and a position
    // of 10, the first box is passed over because 8 is not after 10, and the second is returned
    // because 16 is. Of boxes with equal starts the last one wins.
    for (size_t i = 0; i < views.size(); ++i)
    {
        if (keyOf (*views[i]) > position)
            continue;

        if (i + 1 == views.size() || keyOf (*views[i + 1]) > position)
            return views[i].get();
    }

    return views.front().get();
}

std::vector<TimelineSlider::Tick> TimelineSlider::rulerTicks (double bpm, double length, int width)
{
    std::vector<Tick> ticks;

    if (! (bpm > 0.0 && length > 0.0 && std::isfinite (bpm) && std::isfinite (length)))
        return ticks;

    // At 120 bpm, 10 s make 20 beats; over 800 px the spacing is 40, and the tick at 800 is left
    // out, which leaves 20 ticks.
    const auto beats = length / (60.0 / bpm);
    const auto spacing = (float) (width / beats);

    // Far more ticks than pixels would only paint over one another: an
    // absurd length must not make the paint loop endless.
    const auto count = (long long) std::min (std::floor (beats), 64.0 * juce::jmax (width, 1));

    for (long long i = 0; i <= count; ++i)
    {
        const auto x = (float) i * spacing;

        // Ticks only grow to the right: the first one out ends the ruler.
        if (x >= (float) (width - 1))
            break;

        ticks.push_back ({ x, i % 4 == 0 });
    }

    return ticks;
}

//==============================================================================
void TimelineSlider::paint (juce::Graphics& g)
{
    for (const auto& tick : rulerTicks (bpm, length, getWidth()))
    {
        const auto tickLength = tick.isBar ? 16.0f : 8.0f;
        g.setColour (Palette::secondaryText.withAlpha ((juce::uint8) (tick.isBar ? 255 : 128)));
        // The shift of 1 px still fits, since rulerTicks ends before width - 1.
        g.drawLine (tick.x + 1.0f, rulerMargin, tick.x + 1.0f, rulerMargin + tickLength, 1.0f);
    }

    updateSpeakerIcon (0);
    updateSpeakerIcon (1);

    juce::Slider::paint (g);
}

void TimelineSlider::resized()
{
    // The base class has to work out its track first, because updateThumb below asks it for the
    // pixel of the value.
    juce::Slider::resized();

    const auto w = getWidth();
    const auto h = getHeight();
    const auto buttonSize = (int) (rulerMargin + 16.0f + rulerMargin - 8.0f);

    volumeButton.setBounds (4, 4, buttonSize, buttonSize);
    // At height 300 the lanes get 184 px, from y 28 to 212; the strip follows to 272, leaving 28
    // px at the bottom.
    scoreView.setBounds (0, 28, w, (int) ((float) h - 56.0f - 60.0f));
    scoreWaveform.setBounds (0, scoreView.getBottom(), w, 60);
    sourceVolumeButton.setBounds (4, scoreWaveform.getY() + 8, buttonSize, buttonSize);
    updateThumb();
}

void TimelineSlider::startedDragging()
{
    // While this is set, setPosition leaves the value to the user.
    dragging = true;
}

void TimelineSlider::stoppedDragging()
{
    dragging = false;
}

void TimelineSlider::valueChanged()
{
    updateThumb();
}

bool TimelineSlider::keyPressed (const juce::KeyPress&)
{
    return false;
}

//==============================================================================
void TimelineSlider::sectionTimeChanging (ScoreTime position, bool isBeingDragged)
{
    if (delegate != nullptr)
        delegate->showTimeLabel (position, isBeingDragged);
}

void TimelineSlider::sectionsChanged (bool moved)
{
    repaint();

    if (delegate != nullptr)
        delegate->sectionsChanged (moved);

    // Runs after the report, so the marker is placed by whatever value the owner leaves; the owner
    // must therefore not destroy the slider during that call.
    resized();
}

// This and the two methods below pass view on unread and do not use it after the call, as the box
// may be gone by then.
void TimelineSlider::removeSectionRequested (SectionView* view, bool askFirst)
{
    if (delegate != nullptr)
        delegate->removeSectionRequested (view, askFirst);
}

void TimelineSlider::sectionClicked (SectionView* view)
{
    if (delegate != nullptr)
        delegate->sectionClicked (view);
}

void TimelineSlider::sectionDoubleClicked (SectionView* view)
{
    if (delegate != nullptr)
        delegate->sectionDoubleClicked (view);
}
