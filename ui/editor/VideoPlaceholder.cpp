/*
 * Draws the invitation to drop a video and runs the file drag over it. Entering with an acceptable
 * file puts a veil on the top-level window, moving keeps the veil fitted to that window, and
 * leaving or dropping hides it. A drop is checked again before the file goes to onFileDropped, so
 * the owner's callback receives an existing file with an accepted extension.
 */
#include "VideoPlaceholder.h"

#include "ui/look/AppFonts.h"
#include "ui/look/Palette.h"

namespace
{
constexpr int browseButtonWidth = 145;
constexpr int browseButtonHeight = 40;
constexpr float cornerSize = 32.0f;
} // namespace

VideoPlaceholder::VideoPlaceholder()
{
    titleLabel.setText ("Drag and drop video file to upload", juce::dontSendNotification);
    titleLabel.setFont (getAppFont (2));
    titleLabel.setColour (juce::Label::textColourId, Palette::text);

    hintLabel.setText ("For best results, video uploads should be at least 1080p (1920 x 1080 pixels) in MP4 format.",
                       juce::dontSendNotification);
    hintLabel.setFont (getAppFont (5));
    hintLabel.setColour (juce::Label::textColourId, Palette::secondaryText);

    for (auto* label : { &titleLabel, &hintLabel })
    {
        label->setJustificationType (juce::Justification::centred);
        label->setInterceptsMouseClicks (false, false);
    }

    browseButton.setWantsKeyboardFocus (false);
    browseButton.setMouseClickGrabsKeyboardFocus (false);

    addAndMakeVisible ({ &titleLabel, &hintLabel, &browseButton });

    // The cast picks the overload that takes alpha as a byte: 0x80 is 128 of 255, about half.
    dropOverlay.setFill (juce::Colours::black.withAlpha ((juce::uint8) 0x80));
    // JUCE finds the drop target by hit-testing the component under the pointer. A veil that took
    // part in that test would lie between the pointer and this panel and cut off the drag it
    // belongs to.
    dropOverlay.setInterceptsMouseClicks (false, false);
    dropOverlay.setVisible (false);
}

// dropOverlay, the last member, goes first and takes itself off the window.
VideoPlaceholder::~VideoPlaceholder() = default;

void VideoPlaceholder::setVideoLoaded (bool loaded)
{
    // Alpha is used instead of setVisible because an invisible component is skipped in hit tests
    // and would no longer receive dropped files.
    setAlpha (loaded ? 0.0f : 1.0f);
    browseButton.setVisible (! loaded);
}

bool VideoPlaceholder::isAcceptedVideoFile (const juce::String& path)
{
    // Judges the name alone, not the content: "Clip.MP4" passes, "clip.mp4.txt" does not.
    const auto lower = path.toLowerCase();
    return lower.endsWith (".mp4") || lower.endsWith (".avi");
}

//==============================================================================
bool VideoPlaceholder::isInterestedInFileDrag (const juce::StringArray& files)
{
    return files.size() == 1 && isAcceptedVideoFile (files[0]);
}

void VideoPlaceholder::fileDragEnter (const juce::StringArray& files, int, int)
{
    if (! isInterestedInFileDrag (files))
        return;

    // The parent is compared on each accepted drag, so the veil follows if the panel has since
    // moved to another window.
    auto* top = getTopLevelComponent();
    if (dropOverlay.getParentComponent() != top)
        top->addAndMakeVisible (dropOverlay);

    coverWindow();
    dropOverlay.toFront (true);
    dropOverlay.setVisible (true);
    top->repaint();
}

void VideoPlaceholder::fileDragMove (const juce::StringArray&, int, int)
{
    // Fits the veil again, in case the window changed size during the drag.
    coverWindow();
}

void VideoPlaceholder::fileDragExit (const juce::StringArray&)
{
    dropOverlay.setVisible (false);
}

void VideoPlaceholder::filesDropped (const juce::StringArray& files, int, int)
{
    // Comes before the checks, so a rejected drop does not leave the window darkened.
    dropOverlay.setVisible (false);

    if (files.isEmpty() || ! isAcceptedVideoFile (files[0]))
        return;

    // A relative path cannot name a dropped file; juce::File asserts on one.
    if (! juce::File::isAbsolutePath (files[0]))
        return;

    const juce::File file (files[0]);
    if (file.existsAsFile() && onFileDropped != nullptr)
        onFileDropped (file);
}

void VideoPlaceholder::coverWindow()
{
    auto* top = getTopLevelComponent();
    const juce::Rectangle<float> whole (0.0f, 0.0f, (float) top->getWidth(), (float) top->getHeight());

    // The component's bounds and the rectangle it draws are separate things, and both have to
    // match the window. Drag moves arrive often, so the drawn shape is replaced only when the
    // window size differs from it.
    dropOverlay.setBounds (top->getLocalBounds());
    if (dropOverlay.getRectangle() != juce::Parallelogram<float> (whole))
        dropOverlay.setRectangle (whole);
}

//==============================================================================
void VideoPlaceholder::paint (juce::Graphics& g)
{
    g.setColour (Palette::surface);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), cornerSize);
}

void VideoPlaceholder::resized()
{
    const int w = getWidth();
    // Rows are offset from the vertical middle. In a panel 600 high the title spans 224 to 256,
    // the hint 284 to 308 and the button 336 to 376.
    const int c = getHeight() / 2;

    browseButton.setBounds ((w - browseButtonWidth) / 2, c + 36, browseButtonWidth, browseButtonHeight);
    titleLabel.setBounds (0, c - 76, w, 32);
    hintLabel.setBounds (0, c - 16, w, 24);
}
