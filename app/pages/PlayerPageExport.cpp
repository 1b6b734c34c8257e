// The editor page's exports: the music as a WAV file, or the video with the
// music as its sound track as an MP4 file (on the export task's worker).
// Each finished export is reported to the service.

#include "PlayerPage.h"

#include "model/project/ProjectDataController.h"
#include "platform/files/SameFile.h"
#include "platform/files/UserFolders.h"
#include "services/assets/AssetManager.h"
#include "services/files/ChosenFileName.h"
#include "services/files/ProjectFile.h"
#include "services/files/RememberingFileChooser.h"
#include "services/media/ExportFileName.h"
#include "services/web/Server.h"

namespace
{
void showMessage (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message)
{
    juce::AlertWindow::showAsync (juce::MessageBoxOptions()
                                      .withIconType (icon)
                                      .withTitle (title)
                                      .withMessage (message)
                                      .withButton ("OK"),
                                  nullptr);
}
} // namespace

void PlayerPage::chooseAudioExportFile()
{
    const auto url = controller->getVideoUrl();

    if (url.isEmpty())
        return;

    haltPlayback();
    const auto* package = assetManager != nullptr ? assetManager->selectedPackage : nullptr;
    const auto name = proposedExportFileName (localFileOf (url), package != nullptr ? juce::String (package->name) : juce::String(), "wav");
    exportAudioChooser->launch ([this] (const juce::File& file, const juce::URL& chosen)
                                { exportAudio (file, chosen); },
                                name);
}

void PlayerPage::chooseVideoExportFile()
{
    const auto url = controller->getVideoUrl();

    if (url.isEmpty())
        return;

    // Said before the dialog: a destination chosen now could not be used.
    if (exportTask->isRunning())
    {
        showMessage (juce::MessageBoxIconType::WarningIcon, "Export failure", exportRunningText);
        return;
    }

    haltPlayback();
    const auto* package = assetManager != nullptr ? assetManager->selectedPackage : nullptr;
    const auto name = proposedExportFileName (localFileOf (url), package != nullptr ? juce::String (package->name) : juce::String(), "mp4");
    exportVideoChooser->launch ([this] (const juce::File& file, const juce::URL& chosen)
                                { startVideoExport (file, chosen); },
                                name);
}

bool PlayerPage::writeWav (const juce::File& file)
{
    return audioKernel != nullptr && audioKernel->writeMusicWav (file);
}

void PlayerPage::withExportFile (const juce::File& chosen, const char* extension, std::function<void (const juce::File&)> write)
{
    const auto file = withFileExtension (chosen, extension);

    // The dialog asked about replacing the name as typed, not this one.
    if (file == chosen || ! file.exists())
    {
        write (file);
        return;
    }

    juce::AlertWindow::showAsync (juce::MessageBoxOptions()
                                      .withIconType (juce::MessageBoxIconType::QuestionIcon)
                                      .withTitle (replaceFileTitle)
                                      .withMessage ("\"" + file.getFileName() + "\" already exists. Do you want to replace it?")
                                      .withButton ("Replace")
                                      .withButton ("Cancel")
                                      .withAssociatedComponent (this),
                                  [page = SafePointer<PlayerPage> (this), file, write = std::move (write)] (int answer)
                                  {
                                      // "Replace" answers 1; "Cancel" and Escape 0.
                                      if (page != nullptr && answer == 1)
                                          write (file);
                                  });
}

void PlayerPage::exportAudio (const juce::File& chosen, const juce::URL&)
{
    if (chosen.getFileName().isEmpty())
        return;

    withExportFile (chosen, ".wav", [this] (const juce::File& file)
                    { writeAudioExport (file); });
}

void PlayerPage::writeAudioExport (const juce::File& file)
{
    bool ok = false;

    // The dialog's overwrite question does not protect the project's own
    // video: a WAV written over it (by its path or another one, through a
    // link) would destroy the user's video.
    if (platform::isSameFile (file, localFileOf (controller->getVideoUrl())))
    {
        showMessage (juce::MessageBoxIconType::WarningIcon, "Export failure", VideoExportTask::sourceIsDestination);
    }
    else
    {
        // The user confirmed the overwrite in the dialog. A link is removed
        // first, so that it is replaced instead of written through; a plain
        // file stays until the new one is complete, so that a failed write
        // (a full disk) leaves it as it was.
        const auto earlierFileKept = file.existsAsFile() && ! file.isSymbolicLink();

        if (file.isSymbolicLink())
            file.deleteFile();

        ok = writeWav (file);

        if (ok)
            showMessage (juce::MessageBoxIconType::InfoIcon, {}, "Your audio file has been successfully exported.");
        else
            showMessage (juce::MessageBoxIconType::WarningIcon, {}, exportFailureText ("Audio", file, earlierFileKept, {}));
    }

    juce::MessageManager::callAsync ([server = server,
                                      packageId = controller->getPackageId(),
                                      length = static_cast<int> (controller->getVideoDuration()),
                                      ok]
                                     {
        if (server != nullptr)
            server->logExport (packageId, length, "audio", ok ? 0 : 1); });
}

void PlayerPage::startVideoExport (const juce::File& chosen, const juce::URL&)
{
    if (chosen.getFileName().isEmpty())
        return;

    withExportFile (chosen, ".mp4", [this] (const juce::File& file)
                    { beginVideoExport (file); });
}

void PlayerPage::beginVideoExport (const juce::File& file)
{
    // Two exports would share the progress bar and the busy display.
    if (exportTask->isRunning())
    {
        showMessage (juce::MessageBoxIconType::WarningIcon, "Export failure", exportRunningText);
        return;
    }

    VideoExportTask::Job job;
    job.source = localFileOf (controller->getVideoUrl());
    job.destination = file;
    job.replacesFile = job.destination.existsAsFile();
    job.packageId = controller->getPackageId();
    job.durationSeconds = static_cast<int> (controller->getVideoDuration());

    videoPlayer->progress.store (0.0);
    exportTask->start (std::move (job), &videoPlayer->progress);
}

void PlayerPage::reportVideoExport (const VideoExportTask::Outcome& outcome)
{
    videoPlayer->setBusy (false);

    if (outcome.success)
        showMessage (juce::MessageBoxIconType::InfoIcon, {}, "Your video file has been successfully exported.");
    else if (outcome.refused)
        showMessage (juce::MessageBoxIconType::WarningIcon, "Export failure", outcome.message);
    else
        showMessage (juce::MessageBoxIconType::WarningIcon, "Export failure",
                     exportFailureText ("Video", outcome.job.destination, outcome.job.replacesFile, outcome.message));

    if (server != nullptr)
        server->logExport (outcome.job.packageId, outcome.job.durationSeconds, "video", outcome.success ? 0 : 1);
}
