#pragma once

#include "ui/popups/PopUpPanels.h"
#include "ui/widgets/PopUpBase.h"

#include <functional>

/**
    "Export": the choice between the music alone ("Audio", a WAV file) and
    the video with the music ("Video"). It decides nothing itself: each
    button, and the keys A and V (either case, no modifier), run the
    opener's callback; Ctrl+E closes the pop-up. Other keys go on to the
    call-out box. The pop-up takes the keyboard focus itself.

    300 x 104 px: a title row and a button row. Message thread only.
*/
class ExportPopUp final : public PopUpBase
{
public:
    ExportPopUp();
    ~ExportPopUp() override;

    /** Export the music as a WAV file. */
    std::function<void()> onExportAudio;

    /** Export the video with the music as its sound. */
    std::function<void()> onExportVideo;

    bool keyPressed (const juce::KeyPress& key) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    juce::TextButton audioButton { "Audio" };
    juce::TextButton videoButton { "Video" };

private:
    //==============================================================================
    void exportAudio();
    void exportVideo();

    GroupedRowPanels rows { { 52, 52 } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ExportPopUp)
};
