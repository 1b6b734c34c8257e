/*
 * Builds the editor screen and connects its parts: button clicks, dropped files and key presses
 * arrive here and lead to a section edit, a pop-up, a seek or an import. Results come back through
 * trackChanged, which passes the rendered track to the waveforms and records the history entry
 * whose code comes with the report. The kernel and the export task can call back into the page, so
 * the destructor drops the preview, detaches from the kernel and ends the export before the
 * members go. The remaining methods are small queries and the layout.
 */
#include "PlayerPage.h"

#include "model/project/ProjectDataController.h"
#include "platform/video/LinuxVideoComponent.h"
#include "services/assets/AssetManager.h"
#include "services/files/RememberingFileChooser.h"
#include "services/web/UserAccount.h"
#include "ui/look/Icons.h"
#include "ui/look/Palette.h"

#include <BinaryData.h>

namespace
{
// Takes ownership of the given chooser; only an empty one is replaced by a new chooser of that
// kind, which gets the settings.
std::unique_ptr<RememberingFileChooser> orDefault (std::unique_ptr<RememberingFileChooser> given,
                                                   const FileChooserKind& kind, AppSettings* settings)
{
    return given != nullptr ? std::move (given) : std::make_unique<RememberingFileChooser> (kind, settings);
}

void setIcon (juce::DrawableButton& button, const char* data, int size)
{
    // The button copies the drawable for each state; ours goes at the end.
    if (const auto icon = icons::createDrawable (data, size))
        button.setImages (icon.get(), icon.get(), icon.get(), icon.get(), icon.get(), icon.get(), icon.get(), icon.get());
}

// Looks at Shift, Ctrl and Alt only, so a held mouse button does not block the plain-key
// shortcuts.
bool hasNoModifier (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    return ! mods.isShiftDown() && ! mods.isCtrlDown() && ! mods.isAltDown();
}
} // namespace

PlayerPage::PlayerPage (PlayerPageDelegate* delegateToUse,
                        AssetManager* assetManagerToUse,
                        AudioKernel* audioKernelToUse,
                        ProjectDataController* controllerToUse,
                        Server* serverToUse,
                        AppSettings* settingsToUse,
                        UserAccount* userAccountToUse,
                        Parts parts)
    : Page (assetManagerToUse, audioKernelToUse)
    , delegate (delegateToUse)
    , controller (controllerToUse)
    , exportAudioChooser (orDefault (std::move (parts.exportAudioChooser), fileChooserKinds::exportAudio, settingsToUse))
    , exportVideoChooser (orDefault (std::move (parts.exportVideoChooser), fileChooserKinds::exportVideo, settingsToUse))
    , videoFileChooser (orDefault (std::move (parts.videoFileChooser), fileChooserKinds::videoFile, settingsToUse))
    , settings (settingsToUse)
    , historyButton (std::make_unique<juce::DrawableButton> (juce::String(), juce::DrawableButton::ImageFitted))
    , snapshotButton (std::make_unique<juce::DrawableButton> (juce::String(), juce::DrawableButton::ImageFitted))
    , server (serverToUse)
    , userAccount (userAccountToUse)
{
    auto backend = parts.videoBackend != nullptr ? std::move (parts.videoBackend)
                                                 : std::unique_ptr<VideoBackend> (std::make_unique<LinuxVideoComponent>());
    videoPlayer = std::make_unique<VideoPlayerComponent> (this, controller, audioKernel, std::move (backend));
    blackOverlay = std::make_unique<BlackOverlay>();
    flashOverlay = std::make_unique<FlashOverlay>();

    historyButton->setLookAndFeel (&iconButtonLookAndFeel);
    snapshotButton->setLookAndFeel (&iconButtonLookAndFeel);

    // Shortcuts must keep reaching the page after a click on either button.
    historyButton->setWantsKeyboardFocus (false);
    snapshotButton->setWantsKeyboardFocus (false);

    // Later children draw above earlier ones: the veil covers the player but stays below the two
    // icon buttons, and the flash covers them all.
    addAndMakeVisible (*videoPlayer);
    addAndMakeVisible (*blackOverlay);
    addAndMakeVisible (*historyButton);
    addAndMakeVisible (*snapshotButton);
    addAndMakeVisible (*flashOverlay);

    setIcon (*historyButton, BinaryData::historyIcon_svg, BinaryData::historyIcon_svgSize);
    setIcon (*snapshotButton, BinaryData::snapshotIcon_svg, BinaryData::snapshotIcon_svgSize);

    if (audioKernel != nullptr)
        audioKernel->delegate = this;

    previewSections.emplace_back (Climax);

    // addAndMakeVisible has just shown both overlays, so they are hidden again until something
    // needs them.
    blackOverlay->setVisible (false);
    flashOverlay->setVisible (false);

    historyButton->onClick = [this]
    { openHistoryPopUp (true, false); };
    snapshotButton->onClick = [this]
    { openSnapshotPopUp(); };
    videoPlayer->videoPlaceholder.onFileDropped = [this] (const juce::File& file)
    {
        haltPlayback();
        importVideo (juce::URL (file));
    };

    // Made after the video player because the task's callbacks use it.
    exportTask = std::make_unique<VideoExportTask> (*audioKernel);
    exportTask->onMergeStarted = [this]
    { videoPlayer->setBusy (true); };
    exportTask->onFinished = [this] (const VideoExportTask::Outcome& outcome)
    { reportVideoExport (outcome); };

    // The page listens to itself, so keyPressed also gets keys that a focused child left unused,
    // as JUCE passes those up through the parents.
    addKeyListener (this);
    setWantsKeyboardFocus (true);
}

PlayerPage::~PlayerPage()
{
    // A generated preview renders from previewScore again when the output
    // rate changes, and the kernel outlives the page.
    dropPreview();

    // A device-rate change posts a render whose report must not reach a
    // page that is gone.
    if (audioKernel != nullptr && audioKernel->delegate == this)
        audioKernel->delegate = nullptr;

    // Ends the export while the player and the rest of the page still exist, rather than leaving
    // it to member destruction.
    exportTask.reset();
    removeKeyListener (this);
    // The icon look is declared after the buttons and therefore destroyed before them, so they
    // must let go of it here.
    historyButton->setLookAndFeel (nullptr);
    snapshotButton->setLookAndFeel (nullptr);
}

//==============================================================================
void PlayerPage::haltPlayback()
{
    if (audioKernel != nullptr)
        audioKernel->setMusicPlaying (false);

    videoPlayer->pauseVideo();
}

void PlayerPage::stopPlayback()
{
    haltPlayback();
}

// Without a selected package the selector gets an empty name, which clears the one shown before.
void PlayerPage::showPackageName()
{
    const auto* package = assetManager != nullptr ? assetManager->selectedPackage : nullptr;
    videoPlayer->setPackageName (package != nullptr ? package->name : std::string());
}

// Reads the text on the button, so the result is the name last shown, even if the selected package
// has changed since.
juce::String PlayerPage::getPackageName() const
{
    return videoPlayer->mediaSelector.vevirAzidavavButton.getButtonText();
}

bool PlayerPage::hasVideo() const
{
    return videoPlayer->hasVideo();
}

// A pop-up's box is preferred over the selector's. The selector's pointer turns null by itself
// when its box is deleted.
juce::Component* PlayerPage::getOpenCallOut() const noexcept
{
    if (auto* box = popUps.getOpenBox())
        return box;

    return selectorCallOut.getComponent();
}

double PlayerPage::selectedTempo() const noexcept
{
    const auto* package = assetManager != nullptr ? assetManager->selectedPackage : nullptr;
    return package != nullptr ? static_cast<double> (package->tempo) : 0.0;
}

// The project keeps ownership: the pointer is good only until that section is removed or the list
// is replaced. Needs a controller.
Section* PlayerPage::findSection (int id) const
{
    for (auto& section : controller->getProject().sections)
        if (section->id == id)
            return section.get();

    return nullptr;
}

//==============================================================================
void PlayerPage::saveProjectRequested()
{
    if (delegate != nullptr)
        delegate->saveRequested();
}

void PlayerPage::trackChanged (int trackIndex, int historyEvent)
{
    // The report does not say which song rendered; the waveforms always show
    // the music song, which exists from the first rebuild on.
    if (audioKernel == nullptr || audioKernel->getMusicSong() == nullptr)
        return;

    const float* const* channels = nullptr;
    uint64_t length = 0;
    audioKernel->getTrackBuffer (static_cast<uint64_t> (trackIndex), &channels, &length);

    // Only tracks 0 and 1 are drawn as waveforms; a report for another track can still record
    // history below.
    if (trackIndex == 0 || trackIndex == 1)
    {
        // Set even when the new content is empty, because it notes that a report came, not that
        // there is sound.
        if (trackIndex == 1)
            sourceSoundLoaded = true;

        const auto count = static_cast<size_t> (length);
        // The waveform is drawn from the first channel alone. An empty track passes null, so
        // channels is not read when the length is 0.
        videoPlayer->setTrackSamples (trackIndex, count > 0 ? channels[0] : nullptr, count);
    }

    // Zero means the render is not an edit to record. A report that returned early for lack of a
    // music song records nothing either.
    if (historyEvent != 0)
        controller->addAction (static_cast<HistoryActionType> (historyEvent));
}

// Returning true consumes the key. Delete, Backspace and the arrows are consumed even when no
// section is found, so they do not travel further.
bool PlayerPage::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    const auto code = key.getKeyCode();

    if (code == 'K' || code == 'k')
    {
        // Compares the whole flag set, so Ctrl+Shift+K does not match. K is handled before the
        // modifier test below, which would reject Ctrl.
        const auto exactlyCtrl = key.getModifiers().getRawFlags() == juce::ModifierKeys::ctrlModifier;

        if (exactlyCtrl && userAccount != nullptr && userAccount->isSuperUser)
        {
            videoPlayer->toggleDebugView();
            return true;
        }

        return false;
    }

    if (! hasNoModifier (key))
        return false;

    if (code == juce::KeyPress::backspaceKey || code == juce::KeyPress::deleteKey)
    {
        // The true asks for the removal to be confirmed first.
        if (auto* view = videoPlayer->findSectionAt())
            videoPlayer->transport.removeSectionRequested (view, true);

        return true;
    }

    if (code == juce::KeyPress::upKey || code == juce::KeyPress::downKey)
    {
        if (auto* view = videoPlayer->findSectionAt())
        {
            auto* section = view->section;
            // Types run from 0 to 5 and wrap. Adding 5 modulo 6 steps back by one without going
            // negative: type 0 gives 5 and type 3 gives 2, while Up takes 5 to 0.
            const auto step = code == juce::KeyPress::upKey ? 1 : 5;
            setSectionType ((static_cast<int> (section->type) + step) % 6, section);
        }

        return true;
    }

    if (code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey)
    {
        auto& slider = videoPlayer->transport.timelineSlider;
        // The target is kept between 0 and the video's duration: Left at 0.4 gives -0.6 and
        // becomes 0, and Right at 12.0 in a video of 12.5 gives 13.0 and becomes 12.5.
        const auto v = slider.getValue() + (code == juce::KeyPress::leftKey ? -1.0 : 1.0);
        const auto duration = videoPlayer->getVideo().getVideoDuration();
        // Notified at once: the video player's timer puts the slider back to
        // the video's position every 16 ms, and could do so before a posted
        // notification moved the video, losing the key press.
        slider.setValue (v < 0.0 ? 0.0 : std::min (v, duration), juce::sendNotificationSync);
        return true;
    }

    return false;
}

//==============================================================================
void PlayerPage::paint (juce::Graphics& g)
{
    g.fillAll (Palette::pageBackground);
}

void PlayerPage::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();

    // The player is placed first, because the icon buttons below take their height from its play
    // button.
    videoPlayer->setBounds (0, 0, w, h);
    blackOverlay->setBounds (0, 0, w, h);
    flashOverlay->setBounds (0, 0, w, h);

    // The two icon buttons sit at the right end of the Play/Pause row.
    const auto& play = videoPlayer->playPauseButton;
    // Centres the 25 px high buttons on the play button, in page coordinates. With the player at y
    // 0 and a play button at y 600, 40 high, this is 620 - 12.5 = 607.5, cut to 607.
    const auto cy = static_cast<int> (static_cast<float> (play.getHeight() / 2 + play.getY() + videoPlayer->getY()) - 12.5f);
    // Leaves 16 px at the right edge and 16 px between the buttons: in a page 1000 wide, history
    // spans 934 to 984 and snapshot 868 to 918.
    historyButton->setBounds (static_cast<int> (static_cast<float> (w) - 66.0f), cy, 50, 25);
    snapshotButton->setBounds (static_cast<int> (static_cast<float> (w) - 132.0f), cy, 50, 25);
    historyButton->setEdgeIndent (5);
    snapshotButton->setEdgeIndent (5);
}
