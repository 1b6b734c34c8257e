/*
 * Routes two buttons and their shortcut keys through the same two methods, which run the opener's
 * callbacks. A key handled here returns true and goes no further. Neither export method closes the
 * pop-up itself.
 */
#include "ExportPopUp.h"

ExportPopUp::ExportPopUp()
    : PopUpBase ("Export")
{
    addAndMakeVisible ({ &audioButton, &videoButton });
    audioButton.onClick = [this] { exportAudio(); };
    videoButton.onClick = [this] { exportVideo(); };
    setWantsKeyboardFocus (true);
}

ExportPopUp::~ExportPopUp() = default;

bool ExportPopUp::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress ('a'))
    {
        exportAudio();
        return true;
    }

    if (key == juce::KeyPress ('v'))
    {
        exportVideo();
        return true;
    }

    // Text character 0 matches whatever character the key press carries.
    if (key == juce::KeyPress ('e', juce::ModifierKeys::ctrlModifier, 0))
    {
        close();
        return true;
    }

    return false;
}

void ExportPopUp::paint (juce::Graphics& g)
{
    rows.paint (g);
}

void ExportPopUp::resized()
{
    PopUpBase::resized();
    // The rows take the current width before the title and buttons are placed by them.
    rows.layout (getWidth());
    layoutTitleAndButtonPair (rows, getWidth(), *titleLabel, audioButton, videoButton);
}

void ExportPopUp::exportAudio()
{
    // Calling an empty std::function would throw, so an unset callback does nothing.
    if (onExportAudio)
        onExportAudio();
}

void ExportPopUp::exportVideo()
{
    if (onExportVideo)
        onExportVideo();
}
