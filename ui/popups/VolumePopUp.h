#pragma once

#include "model/project/ProjectData.h"
#include "ui/look/SpeakerButtonLookAndFeel.h"
#include "ui/look/VolumeSliderLookAndFeel.h"
#include "ui/popups/PopUpPanels.h"
#include "ui/widgets/PopUpBase.h"

#include <functional>

/**
    The volume of one track of the project: a slider from -60 dB (silence)
    to 0 dB between a Mute button (sets -60 dB) and a Speaker button (sets
    0 dB). The pop-up edits the project's gain in place through the
    reference it is given: every change of the slider is written there at
    once and then reported through onVolumeChanged; the end of a slider drag
    is reported through onVolumeDragEnded, so the opener records one history
    entry per drag. Mute, Speaker and the arrow keys change the gain without
    a drag end.

    The left and right arrow keys move the level by 6 dB and Return closes
    the pop-up; every other key goes on to the call-out box, which closes on
    Escape and hands the application's command keys on (a command closes the
    pop-up before it runs). The pop-up takes the keyboard focus itself and
    its buttons never take it, so Return always closes rather than clicking
    a button.

    300 x 104 px: a title row and a slider row. Message thread only: the
    gain is a plain float that the audio thread never reads (the opener
    hands the new level to the audio engine from onVolumeChanged).
*/
class VolumePopUp final : public PopUpBase
{
public:
    /** Edits the gain in dB that `gainToEdit` refers to; it must outlive the
        pop-up. The slider takes the gain's level shortly after construction
        (reported like any change when it is not 0 dB). */
    VolumePopUp (const juce::String& title, float& gainToEdit);
    ~VolumePopUp() override;

    /** Called with the new gain in dB after each change. */
    std::function<void (float gainDb)> onVolumeChanged;

    /** Called when a drag of the slider ends. */
    std::function<void()> onVolumeDragEnded;

    static constexpr double minimumDb = TrackSettings::silentGain;
    static constexpr double maximumDb = TrackSettings::fullGain;
    static constexpr double keyStepDb = 6.0;

    bool keyPressed (const juce::KeyPress& key) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    juce::Slider slider { juce::Slider::LinearHorizontal, juce::Slider::NoTextBox };
    juce::DrawableButton muteButton { "Mute", juce::DrawableButton::ImageFitted };
    juce::DrawableButton speakerButton { "Speaker", juce::DrawableButton::ImageFitted };

private:
    //==============================================================================
    float& gain;
    VolumeSliderLookAndFeel sliderLookAndFeel;
    SpeakerButtonLookAndFeel speakerLookAndFeel;
    SpeakerButtonLookAndFeel muteLookAndFeel;
    GroupedRowPanels rows { { 52, 52 } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VolumePopUp)
};
