// The editor page's side of the package selector: opening it over the
// dimmed page, package previews on the kernel's preview song, and the
// change of the project's package.

#include "PlayerPage.h"

#include "model/project/ProjectDataController.h"
#include "services/assets/AssetManager.h"
#include "ui/selector/AudioTrackSelectorPopUp.h"

namespace
{
/** A generated preview lasts this many beats of its package's tempo. */
constexpr double previewBeats = 32.0;
} // namespace

void PlayerPage::vevirAzidavavRequested()
{
    // One selector at a time, and only over a page the user sees.
    if (selectorOpen || ! isShowing())
        return;

    // Nothing plays under the selector: a preview could not start over the
    // music anyway.
    haltPlayback();
    blackOverlay->setVisible (true);

    auto selector = std::make_unique<AudioTrackSelectorPopUp> (audioKernel, assetManager, userAccount);
    selector->setSize (selectorWidth, selectorHeight);

    // The pop-up may report once more between its dismissal and its
    // deletion, when the page can be gone.
    const juce::Component::SafePointer<PlayerPage> page (this);

    selector->onPreview = [page] (Package* package)
    {
        if (page != nullptr)
            page->previewPackage (package);
    };

    selector->onChoose = [page] (Package* package)
    {
        if (page == nullptr)
            return;

        page->stopPreview();
        page->selectPackage (package);
    };

    auto onClose = [page]
    {
        if (page != nullptr)
            page->selectorClosed();
    };

    auto* keys = delegate != nullptr ? delegate->getKeyMappings() : nullptr;
    auto* content = selector.get();
    auto& box = popUps.showFitted (std::move (selector), *this, *this, std::move (onClose), keys);

    // Centred on the page rather than beside it; an area of exactly the
    // box's size leaves the box no other place.
    const auto border = box.getBorderSize();
    const auto workArea = PopUpLauncher::visibleArea (*getTopLevelComponent());
    const auto bounds = selectorBoxBounds (getScreenBounds(), { content->getWidth(), content->getHeight() }, border, workArea);
    box.pointAt (bounds, bounds);

    selectorCallOut = &box;
    selectorOpen = true;
}

juce::Rectangle<int> PlayerPage::selectorBoxBounds (juce::Rectangle<int> pageOnScreen, juce::Point<int> contentSize,
                                                    int border, juce::Rectangle<int> workArea) noexcept
{
    const juce::Rectangle<int> content ((pageOnScreen.getWidth() - contentSize.x) / 2 + pageOnScreen.getX(),
                                        (pageOnScreen.getHeight() - contentSize.y) / 2 + pageOnScreen.getY() - 20,
                                        contentSize.x, contentSize.y);

    return content.expanded (border).constrainedWithin (workArea);
}

void PlayerPage::selectorClosed()
{
    blackOverlay->setVisible (false);
    stopPreview();
    selectorCallOut = nullptr;
    selectorOpen = false;

    // The keys go back to the editor, unless a box that replaced the
    // selector has them.
    if (popUps.getOpenBox() == nullptr && isShowing())
        grabKeyboardFocus();
}

void PlayerPage::stopPreview()
{
    if (audioKernel != nullptr)
        audioKernel->setPreviewPlaying (false);

    previewedPackage = nullptr;
}

void PlayerPage::dropPreview()
{
    stopPreview();

    if (audioKernel != nullptr)
        audioKernel->createPreviewSong();
}

void PlayerPage::previewPackage (Package* package)
{
    if (package == nullptr || audioKernel == nullptr)
        return;

    haltPlayback();

    // The same button stops its own preview.
    if (package == previewedPackage && audioKernel->isPreviewPlaying())
    {
        stopPreview();
        return;
    }

    previewedPackage = package;
    previewScore.events.clear();
    audioKernel->setPreviewPlaying (false);

    if (package->preview == nullptr || package->preview->localPath.empty())
    {
        // Without a preview file, a passage of the package's own samples.
        // A package without a tempo has no length to give it.
        if (package->tempo <= 0)
        {
            dropPreview();
            return;
        }

        audioKernel->generatePreview (*package, 60.0 / package->tempo * previewBeats, previewSections, &previewScore);
    }
    else
    {
        audioKernel->loadPreview (*package->preview);
    }

    audioKernel->setPreviewPlaying (! audioKernel->isMusicPlaying());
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
