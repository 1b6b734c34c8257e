// The editor page's side of the package selector: opening it over the
// dimmed page, package previews on the kernel's preview song, and the
// change of the project's package.

#include "PlayerPage.h"

#include "model/project/ProjectDataController.h"
#include "services/assets/AssetManager.h"

void PlayerPage::vevirAzidavavRequested()
{
}

void PlayerPage::stopPreview()
{
    if (audioKernel != nullptr)
        audioKernel->setPreviewPlaying (false);

    previewedPackage = nullptr;
}

void PlayerPage::previewPackage (Package*)
{
}

void PlayerPage::selectPackage (Package* package)
{
    if (package == nullptr || assetManager == nullptr || package == assetManager->selectedPackage)
        return;

    haltPlayback();
    assetManager->selectedPackage = package;
    showPackageName();

    controller->setPackageId (package->id);
    controller->getScore()->events.clear();

    // The sections keep their places in seconds, on even beats of the new
    // tempo, and the new package arranges them afresh.
    rebuildSong (false, true, static_cast<int> (HistoryActionType::SelectAudioTrack), true);
}
