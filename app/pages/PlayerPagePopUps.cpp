// The editor page's pop-ups, each in a call-out box pointing at the control
// that asked for it, one box at a time.

#include "PlayerPage.h"

void PlayerPage::showPopUp (std::unique_ptr<PopUpBase> content, juce::Component* anchor, int height, std::function<void()> onClose)
{
    if (content == nullptr || anchor == nullptr)
        return;

    auto* keys = delegate != nullptr ? delegate->getKeyMappings() : nullptr;
    popUps.show (std::move (content), *anchor, height, *this, std::move (onClose), keys);
}

void PlayerPage::sectionClicked (SectionView*)
{
}

void PlayerPage::removeSectionRequested (SectionView* view, bool askFirst)
{
    if (! askFirst)
        removeSection (view);
}

void PlayerPage::volumeButtonClicked (int, juce::Component*)
{
}

void PlayerPage::exportRequested()
{
}

void PlayerPage::openSnapshotPopUp()
{
    flashOverlay->flash (500.0f);
}

void PlayerPage::openHistoryPopUp (bool, bool)
{
}
