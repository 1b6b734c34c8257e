// The editor page's pop-ups, each in a call-out box pointing at the control
// that asked for it, one box at a time.
//
// A pop-up can report once more after its box was dismissed (and its close
// hook runs a turn of the message loop later), so every callback holds the
// page, and whatever view it acts on, through a safe pointer, and finds its
// section again by id: a restore or an undo in between replaces the
// project's sections.

#include "PlayerPage.h"

#include "model/project/ProjectDataController.h"
#include "ui/popups/ExportPopUp.h"
#include "ui/popups/HistoryPopUp.h"
#include "ui/popups/RemoveSectionPopUp.h"
#include "ui/popups/SectionSettingsPopUp.h"
#include "ui/popups/SnapshotPopUp.h"
#include "ui/popups/VolumePopUp.h"

namespace
{
// The pop-ups' heights; every one is PopUpLauncher::popUpWidth wide.
constexpr int sectionSettingsHeight = 248;
constexpr int removeSectionHeight = 104;
constexpr int volumeHeight = 104;
constexpr int exportHeight = 104;
constexpr int snapshotHeight = 150;
constexpr int historyHeight = 450;
} // namespace

void PlayerPage::showPopUp (std::unique_ptr<PopUpBase> content, juce::Component* anchor, int height, std::function<void()> onClose)
{
    if (content == nullptr || anchor == nullptr)
        return;

    auto* keys = delegate != nullptr ? delegate->getKeyMappings() : nullptr;

    // The keyboard focus went with the box; the page's keys work again once
    // it gets it back. Not while another box or a message box is up, nor
    // when something else took the focus meanwhile.
    auto hook = [page = SafePointer<PlayerPage> (this), onClose = std::move (onClose)]
    {
        if (onClose)
            onClose();

        juce::MessageManager::callAsync ([page]
                                         {
            if (page != nullptr && ! page->popUps.isOpen() && page->isShowing()
                && ! page->isCurrentlyBlockedByAnotherModalComponent()
                && juce::Component::getCurrentlyFocusedComponent() == nullptr)
                page->grabKeyboardFocus(); });
    };

    popUps.show (std::move (content), *anchor, height, *this, std::move (hook), keys);
}

void PlayerPage::dismissPopUp()
{
    popUps.dismiss();
}

void PlayerPage::closePopUp (juce::Component* popUp)
{
    auto* box = popUps.getOpenBox();

    if (popUp != nullptr && box != nullptr && box->isParentOf (popUp))
        popUps.dismiss();
}

void PlayerPage::takeSnapshot (const juce::String& name, juce::Colour colour)
{
    // The controller copies the entry at the history index and throws
    // without one; this runs from a pop-up's destructor, where a throw
    // would end the program.
    const auto index = controller->getHistoryIndex();

    if (index < 1 || index > static_cast<int> (controller->getHistory().size()))
        return;

    controller->takeSnapshot (name.trim(), colour);
}

//==============================================================================
void PlayerPage::sectionClicked (SectionView* view)
{
    if (view == nullptr || view->section == nullptr)
        return;

    auto popUp = std::make_unique<SectionSettingsPopUp> (*view->section);
    const SafePointer<PlayerPage> page (this);
    const SafePointer<juce::Component> self (popUp.get());
    const SafePointer<SectionView> safeView (view);
    const auto id = view->section->id;

    popUp->onReshuffle = [page, self, id]
    {
        if (page == nullptr)
            return;

        page->reshuffleSection (page->findSection (id));
        page->closePopUp (self.getComponent());
    };

    popUp->onBrandMelodyChanged = [page, id] (bool on)
    {
        if (page != nullptr)
            page->setSectionUsesTheme (on, page->findSection (id));
    };

    popUp->onSectionTypeChanged = [page, id] (ScorePartType type)
    {
        if (page != nullptr)
            page->setSectionType (static_cast<int> (type), page->findSection (id));
    };

    showPopUp (std::move (popUp), view, sectionSettingsHeight, [safeView]
               {
        if (safeView != nullptr)
            safeView->hideEraseButton(); });
}

void PlayerPage::removeSectionRequested (SectionView* view, bool askFirst)
{
    if (! askFirst)
    {
        removeSection (view);
        return;
    }

    if (view == nullptr)
        return;

    auto popUp = std::make_unique<RemoveSectionPopUp>();
    const SafePointer<PlayerPage> page (this);
    const SafePointer<juce::Component> self (popUp.get());
    const SafePointer<SectionView> safeView (view);

    popUp->onCancel = [page, self, safeView]
    {
        if (page != nullptr)
            page->closePopUp (self.getComponent());

        if (safeView != nullptr)
            safeView->hideEraseButton();
    };

    popUp->onConfirm = [page, self, safeView]
    {
        if (page == nullptr)
            return;

        // The removal rebuilds the section views: the view is gone after it.
        if (safeView != nullptr)
            page->removeSection (safeView.getComponent());

        page->closePopUp (self.getComponent());
    };

    // A click outside keeps the section and its erase button.
    showPopUp (std::move (popUp), view, removeSectionHeight, {});
}

void PlayerPage::volumeButtonClicked (int track, juce::Component* button)
{
    if (button == nullptr)
        return;

    const auto music = track == 0;
    auto& gain = *controller->getTrackGainPointer (! music);
    auto popUp = std::make_unique<VolumePopUp> (music ? "Sound Track Volume" : "Original Audio Volume", gain);
    const SafePointer<PlayerPage> page (this);

    // The pop-up writes the project's gain itself; the kernel plays a copy
    // of it, taken again here after every change.
    popUp->onVolumeChanged = [page, music] (float)
    {
        if (page == nullptr)
            return;

        if (page->audioKernel != nullptr)
            page->audioKernel->gainsChanged();

        page->videoPlayer->transport.timelineSlider.updateSpeakerIcon (music ? 0 : 1);
    };

    popUp->onVolumeDragEnded = [page]
    {
        if (page != nullptr)
            page->controller->addAction (HistoryActionType::VolumeChange);
    };

    showPopUp (std::move (popUp), button, volumeHeight, {});
}

void PlayerPage::exportRequested()
{
    auto popUp = std::make_unique<ExportPopUp>();
    const SafePointer<PlayerPage> page (this);
    const SafePointer<juce::Component> self (popUp.get());

    popUp->onExportAudio = [page, self]
    {
        if (page == nullptr)
            return;

        page->chooseAudioExportFile();
        page->closePopUp (self.getComponent());
    };

    popUp->onExportVideo = [page, self]
    {
        if (page == nullptr)
            return;

        page->chooseVideoExportFile();
        page->closePopUp (self.getComponent());
    };

    showPopUp (std::move (popUp), &videoPlayer->exportButton, exportHeight, {});
}

void PlayerPage::openSnapshotPopUp()
{
    flashOverlay->flash (500.0f);

    auto popUp = std::make_unique<SnapshotPopUp>();

    // The pop-up's fields are gone by the time its close hook runs: the hook
    // takes what the pop-up reported last.
    struct Choice
    {
        juce::String name;
        juce::Colour colour;
    };

    auto choice = std::make_shared<Choice> (Choice { popUp->getName(), popUp->getColour() });

    popUp->onNameChanged = [choice] (const juce::String& name)
    { choice->name = name; };
    popUp->onColourChanged = [choice] (const juce::Colour& colour)
    { choice->colour = colour; };

    // Every closing stores the snapshot, whatever closed the box.
    showPopUp (std::move (popUp), snapshotButton.get(), snapshotHeight, [page = SafePointer<PlayerPage> (this), choice]
               {
        if (page != nullptr)
            page->takeSnapshot (choice->name, choice->colour); });
}

void PlayerPage::openHistoryPopUp (bool keepTab, bool snapshotsTab)
{
    auto popUp = std::make_unique<HistoryPopUp> (controller);

    // The restored project's video, sound and song, without a new entry.
    popUp->onProjectRestored = [page = SafePointer<PlayerPage> (this)]
    {
        if (page == nullptr)
            return;

        page->stopPlayback();
        page->showPackageName();
        page->loadProjectVideo (true, false);
    };

    if (! keepTab)
    {
        if (snapshotsTab)
            popUp->showSnapshotsTab();
        else
            popUp->showHistoryTab();
    }

    showPopUp (std::move (popUp), historyButton.get(), historyHeight, {});
}
