// The main component's project files, unsaved-changes and quit checks, and
// the handlers of the application's commands. Message thread only.

#include "MainComponent.h"

#include "app/commands/SaveChangesCheck.h"

#include <iostream>

namespace
{
using SafeMain = juce::Component::SafePointer<MainComponent>;
}

//==============================================================================
void MainComponent::openProjectInEditor (const juce::URL& projectUrl)
{
    // The leading :: picks the free function; without it the name would resolve to this class's
    // own openProject, which takes only a URL. That function works on the project data and the
    // settings, and everything the user sees of the outcome is left to handleOpenResult.
    handleOpenResult (::openProject (projectUrl, *projectDataController, settings), projectUrl);
}

// Takes the result by value so that the document in it can be moved into a member. Both a first
// open and a retrieved video end here, so a retrieval that again reports a missing video asks the
// question again.
void MainComponent::handleOpenResult (ProjectOpenResult result, const juce::URL& projectUrl)
{
    // Logged whatever the status is: an error text and the status are independent, and only the
    // status decides what happens next.
    if (result.error.isNotEmpty())
        std::cerr << "Project " << projectUrl.toString (true) << ": " << result.error << std::endl;

    switch (result.status)
    {
        case ProjectOpenStatus::opened:
            // Of all the outcomes, only this one changes the current project file; after a failed
            // open the previous one stays current.
            currentProjectUrl = juce::URL (projectUrl);
            editorPage().stopPlayback();
            editorPage().showPackageName();
            // The second argument asks for a history entry: opening a project makes one, while
            // undo and redo pass false.
            editorPage().loadProjectVideo (true, true);
            break;

        case ProjectOpenStatus::fileMissing:
        case ProjectOpenStatus::unreadable:
            juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Couldn't load the file!",
                                                    "The file may be corrupted or doesn't exist anymore.", {}, this);
            break;

        case ProjectOpenStatus::videoMissing:
        {
            // The box below only returns its answer later, when this result no longer exists, so
            // the document and its URL wait in members. The next project with a missing video
            // overwrites them.
            missingVideoDocument = std::move (result.document);
            missingVideoProjectUrl = juce::URL (projectUrl);

            auto onAnswer = [safe = SafeMain (this)] (int answer)
            {
                // JUCE reports 1 for the first button, "Retrieve video", and 0 for "Cancel" or a
                // dismissed box.
                if (safe != nullptr)
                    safe->chooseMissingVideo (answer == 1);
            };

            juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::WarningIcon, "Missing video URL.",
                                                "We couldn't find the video.", "Retrieve video", "Cancel", this,
                                                juce::ModalCallbackFunction::create (std::move (onAnswer)));
            break;
        }

        case ProjectOpenStatus::notRewritten:
            showSaveFailure (projectUrl);
            break;

        case ProjectOpenStatus::nothingDone:
            break;
    }
}

void MainComponent::chooseMissingVideo (bool retrieve)
{
    if (! retrieve)
        return;

    // Made on first use and then kept in a member, because the dialog's answer comes after this
    // method has returned.
    if (missingVideoChooser == nullptr)
        missingVideoChooser = makeChooser (fileChooserKinds::missingVideo);

    missingVideoChooser->launch ([this] (const juce::File&, const juce::URL& videoUrl)
                                 {
                                     // An empty URL means there is no video to write, so the
                                     // project file and the stored document stay as they are.
                                     if (! videoUrl.isEmpty())
                                         retrieveVideo (videoUrl);
                                 },
                                 {});
}

void MainComponent::retrieveVideo (const juce::URL& videoUrl)
{
    // The box and the dialog are asynchronous: the project to rewrite is the
    // one of the failed open, whatever happened since.
    const juce::URL projectUrl (missingVideoProjectUrl);
    // The local copy of the URL matters here: handleOpenResult may assign missingVideoProjectUrl
    // while it still reads its own projectUrl parameter, which would otherwise refer to that same
    // member.
    handleOpenResult (::retrieveVideo (missingVideoDocument, projectUrl, videoUrl, *projectDataController, settings),
                      projectUrl);
}

//==============================================================================
bool MainComponent::saveProject (const juce::URL& projectUrl)
{
    if (::saveProject (projectUrl, *projectDataController, settings))
        return true;

    // The failure is shown to the user here, so a caller that gets false needs no message of its
    // own.
    showSaveFailure (projectUrl);
    return false;
}

void MainComponent::showSaveFailure (const juce::URL& projectUrl)
{
    // A URL without a local file yields an empty File; the message then names the URL itself,
    // without its parameters.
    const auto file = localFileOf (projectUrl);
    const auto name = file != juce::File() ? file.getFullPathName() : projectUrl.toString (false);

    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Couldn't save the file!",
                                            "Velmora could not write the project to \"" + name
                                                + "\". The folder may be read-only or full, or a folder may have "
                                                  "the same name.",
                                            {}, this);
}

void MainComponent::saveProjectAs (SaveCallback callback, bool makeCurrent)
{
    saveWithDialog (projectDataController->getVideoUrl(), std::move (callback), makeCurrent);
}

void MainComponent::requestOpenProject (const juce::URL& projectUrl)
{
    // The URL is captured by copy, since the answer may come after the caller's reference has
    // ended. Going through openProject keeps the rule that a project waits as pending until the
    // editor is ready.
    confirmSaveChanges ([safe = SafeMain (this), projectUrl] (bool goOn)
                        {
                            if (goOn && safe != nullptr)
                                safe->openProject (projectUrl);
                        });
}

//==============================================================================
bool MainComponent::isVideoLoaded() const
{
    // The page can exist before it is shown, because finishStart makes it ahead of the
    // onboarding's end; hence the parent check. It reads playerPage directly, as editorPage()
    // would create the page just to answer.
    return playerPage != nullptr && playerPage->getParentComponent() == this && playerPage->hasVideo();
}

void MainComponent::confirmSaveChanges (std::function<void (bool)> callback)
{
    // One question at a time: a second request while the box is up (the
    // close button pressed again, a shortcut) leaves the open box to answer.
    if (saveQuestionOpen)
        return;

    auto ask = [safe = SafeMain (this)] (std::function<void (int)> answer)
    {
        if (safe == nullptr)
            return;

        // Set before the box is launched and cleared as soon as it answers, so the flag covers
        // exactly the time the question is open.
        safe->saveQuestionOpen = true;

        auto onAnswer = [safe, answer = std::move (answer)] (int result)
        {
            // If the component has gone meanwhile, the answer is dropped and the caller's callback
            // is not called from here.
            if (safe == nullptr)
                return;

            // Cleared before the answer is passed on, so that whatever the answer starts can ask a
            // new question.
            safe->saveQuestionOpen = false;
            // The number is JUCE's own: 1 for "Save", 2 for "Don't Save", 0 for "Cancel".
            answer (result);
        };

        juce::AlertWindow::showYesNoCancelBox (juce::MessageBoxIconType::WarningIcon, {}, "Save changes before closing?",
                                               "Save", "Don't Save", "Cancel", safe.getComponent(),
                                               juce::ModalCallbackFunction::create (std::move (onAnswer)));
    };

    auto saveFirst = [this] (saveChangesCheck::Answer saved) { save (std::move (saved), false); };

    // Whether to ask is decided now, from the project's present state, and not again when the box
    // is answered.
    saveChangesCheck::confirm (::shouldAskToSaveChanges (*projectDataController), ask, saveFirst, std::move (callback));
}

void MainComponent::confirmQuit (std::function<void (bool)> callback)
{
    auto confirmChanges = [this] (saveChangesCheck::Answer answer) { confirmSaveChanges (std::move (answer)); };

    auto post = [safe = SafeMain (this)] (std::function<void()> call)
    {
        juce::MessageManager::callAsync ([safe, call = std::move (call)]
                                         {
                                             if (safe != nullptr)
                                                 call();
                                         });
    };

    // Whether a video is loaded is read at the time of the call. An answer sent through post
    // arrives in a later message-loop turn, and is dropped if the component has been deleted by
    // then.
    saveChangesCheck::confirmQuit (isVideoLoaded(), confirmChanges, post, std::move (callback));
}

void MainComponent::quit()
{
    confirmQuit ([safe = SafeMain (this)] (bool mayQuit)
                 {
                     // quitApplication is a public, replaceable function; calling it while empty
                     // would throw, hence the check.
                     if (mayQuit && safe != nullptr && safe->quitApplication != nullptr)
                         safe->quitApplication();
                 });
}

//==============================================================================
void MainComponent::newProject()
{
    confirmSaveChanges ([safe = SafeMain (this)] (bool goOn)
                        {
                            if (goOn && safe != nullptr)
                                safe->resetToNewProject();
                        });
}

void MainComponent::resetToNewProject()
{
    currentProjectUrl = juce::URL();
    editorPage().stopPlayback();
    projectDataController->reset();

    // With an empty list the selection stays: there is nothing better to
    // make music from. The project names the package it is made with, so
    // that an undo or a reopened file finds it again.
    if (assetManager->packages != nullptr && ! assetManager->packages->empty())
        assetManager->selectedPackage = &assetManager->packages->front();

    // Set after the reset and before the video load at the end, so that the history entry made
    // there already holds the package's id.
    if (assetManager->selectedPackage != nullptr)
        projectDataController->setPackageId (assetManager->selectedPackage->id);

    editorPage().showPackageName();
    editorPage().loadProjectVideo (false, true);
}

void MainComponent::undo()
{
    // False means the history did not move; playback then goes on and the page is left alone.
    if (projectDataController->undo())
        showRestoredProject();
}

void MainComponent::redo()
{
    if (projectDataController->redo())
        showRestoredProject();
}

void MainComponent::showRestoredProject()
{
    editorPage().stopPlayback();
    editorPage().showPackageName();
    // No history entry here: the state shown comes from the history itself, and recording it again
    // would add a step to the list being walked.
    editorPage().loadProjectVideo (true, false);
}

//==============================================================================
// The editor page's own commands: each acts as the page's control for it
// does. Those of a section act on the section under the playhead, and do
// nothing when there is none (no video, or the playhead past the end).
void MainComponent::dismissPopUp()
{
    // editorPage() makes the page when it does not exist yet, so these handlers need no null check
    // for it, even before the editor is shown.
    editorPage().dismissPopUp();
}

void MainComponent::showExportPopUp()
{
    editorPage().exportRequested();
}

void MainComponent::exportAudio()
{
    editorPage().chooseAudioExportFile();
}

void MainComponent::exportVideo()
{
    editorPage().chooseVideoExportFile();
}

void MainComponent::addSection()
{
    editorPage().getVideoPlayer().transport.addSectionAtPlayhead();
}

void MainComponent::removeSection()
{
    auto& player = editorPage().getVideoPlayer();

    if (auto* view = player.findSectionAt())
        player.transport.removeSectionRequested (view, true);
}

void MainComponent::reshuffleSection()
{
    if (auto* view = editorPage().getVideoPlayer().findSectionAt())
        editorPage().reshuffleSection (view->section);
}

void MainComponent::toggleBrandMelody()
{
    // Passes the opposite of the section's present setting: a section with usesTheme false is set
    // to true, and the next call sets it back.
    if (auto* view = editorPage().getVideoPlayer().findSectionAt())
        editorPage().setSectionUsesTheme (! view->section->usesTheme, view->section);
}

void MainComponent::importVideo()
{
    editorPage().importVideoRequested();
}

void MainComponent::selectVevirAzidavav()
{
    editorPage().vevirAzidavavRequested();
}

void MainComponent::openSnapshots()
{
    // The second argument chooses the view: true for the snapshots, false for the history as in
    // openHistory.
    editorPage().openHistoryPopUp (false, true);
}

void MainComponent::openHistory()
{
    editorPage().openHistoryPopUp (false, false);
}

void MainComponent::takeSnapshot()
{
    editorPage().openSnapshotPopUp();
}

void MainComponent::openVolume (int track)
{
    // As a click on the timeline's speaker button of the track: the pop-up
    // points at that button.
    auto& slider = editorPage().getVideoPlayer().transport.timelineSlider;

    // Track 0 is the volume button and track 1 the source volume button; any other number does
    // nothing. JUCE's triggerClick posts the click, so the pop-up is not open yet when this method
    // returns.
    if (track == 0)
        slider.volumeButton.triggerClick();
    else if (track == 1)
        slider.sourceVolumeButton.triggerClick();
}

void MainComponent::playPause()
{
    editorPage().getVideoPlayer().togglePlayPause();
}

void MainComponent::stop()
{
    editorPage().getVideoPlayer().stop();
}
