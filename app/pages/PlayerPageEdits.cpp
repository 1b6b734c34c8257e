// The editor page's section edits and the song rebuild: each edit halts
// playback, changes the project and has the kernel arrange and render the
// music again; the history entry comes with the kernel's report
// (trackChanged).

#include "PlayerPage.h"

#include "model/project/ProjectDataController.h"
#include "model/project/SectionTiming.h"
#include "services/assets/AssetManager.h"

namespace
{
/** The history event a kernel call carries. */
constexpr int event (HistoryActionType type) noexcept
{
    return static_cast<int> (type);
}

constexpr int sectionTypeCount = static_cast<int> (Silence) + 1;
} // namespace

void PlayerPage::playbackStateChanged (bool playing, float seconds)
{
    if (audioKernel == nullptr)
        return;

    audioKernel->setPlayPosition (seconds);

    // Starting the music also ends a package preview.
    audioKernel->setMusicPlaying (playing);
}

void PlayerPage::sectionsChanged (bool moved)
{
    controller->getProject().sections.sort();
    haltPlayback();
    audioKernel->updateParts (assetManager, controller->getSections(), true,
                              event (moved ? HistoryActionType::MoveSection : HistoryActionType::ChangeSectionLength));
}

void PlayerPage::sectionCountChanged (bool added)
{
    audioKernel->updateParts (assetManager, controller->getSections(), true,
                              event (added ? HistoryActionType::AddSection : HistoryActionType::RemoveSection));

    if (const auto tempo = selectedTempo(); tempo > 0.0)
        videoPlayer->setTempo (tempo);
}

void PlayerPage::removeSection (SectionView* view)
{
    if (view == nullptr)
        return;

    if (videoPlayer->getVideo().isPlaying())
        videoPlayer->togglePlayPause();

    // A view whose section is no longer in the project (a stale view) names
    // nothing to remove: the controller would answer true for it and an
    // entry would be recorded for no change.
    const auto index = controller->indexOfSection (view->section);

    if (index < 0)
        return;

    if (controller->removeSection (index))
    {
        videoPlayer->rebuildSectionViews();
        sectionCountChanged (false);
    }
}

void PlayerPage::reshuffleSection (Section* section)
{
    if (section == nullptr)
        return;

    haltPlayback();
    const auto index = controller->indexOfSection (section);

    // A section of no part (one not in the project) has nothing to fill.
    if (index < 0)
        return;

    const auto copy = *section;
    audioKernel->reshufflePart (assetManager, controller->getSections(), index, event (HistoryActionType::Reshuffle));
    seekToSection (copy);
}

void PlayerPage::setSectionUsesTheme (bool usesTheme, Section* section)
{
    if (section == nullptr || section->usesTheme == usesTheme)
        return;

    haltPlayback();
    section->usesTheme = usesTheme;
    const auto copy = *section;
    audioKernel->updateParts (assetManager, controller->getSections(), true, event (HistoryActionType::ChangeUseTheme));

    // Posted: by then an undo may have replaced the project, so the section
    // is looked up again by its id rather than by its old address.
    juce::MessageManager::callAsync ([page = SafePointer<PlayerPage> (this), id = copy.id]
                                     {
        if (page != nullptr)
            if (auto* current = page->findSection (id))
                page->videoPlayer->refreshSectionView (current); });

    seekToSection (copy);
}

void PlayerPage::setSectionType (int type, Section* section)
{
    if (section == nullptr || static_cast<int> (section->type) == type || type < 0 || type >= sectionTypeCount)
        return;

    section->type = static_cast<ScorePartType> (type);
    haltPlayback();
    const auto index = controller->indexOfSection (section);

    audioKernel->updateParts (assetManager, controller->getSections(), false, event (HistoryActionType::None));

    if (index >= 0)
        audioKernel->reshufflePart (assetManager, controller->getSections(), index, event (HistoryActionType::ChangeSectionType));

    juce::MessageManager::callAsync ([page = SafePointer<PlayerPage> (this)]
                                     {
        if (page != nullptr)
            page->videoPlayer->refreshSectionViews(); });
}

void PlayerPage::seekToSection (const Section& section)
{
    const auto tempo = selectedTempo();

    if (! (tempo > 0.0))
        return;

    const auto seconds = 60.0 / tempo * section.scoreTime.toBeats();

    juce::MessageManager::callAsync ([page = SafePointer<PlayerPage> (this), seconds]
                                     {
        if (page != nullptr && page->videoPlayer->hasVideo())
            page->videoPlayer->getVideo().setPlayPosition (seconds); });
}

//==============================================================================
void PlayerPage::rebuildSong (bool retime, bool rescale, int historyEvent, bool newSong)
{
    if (audioKernel == nullptr)
        return;

    // The tempo comes from the selected package: without one (or with a
    // tempo of 0) there is nothing to place the sections by, and they stay
    // where they are; the song is then made empty, and the edit recorded.
    const auto length = videoPlayer->getVideoLength();
    const auto tempo = selectedTempo();
    const auto hasPackage = assetManager != nullptr && assetManager->selectedPackage != nullptr && tempo > 0.0;
    auto& sections = controller->getProject().sections;

    if (length != 0.0 && hasPackage)
    {
        const auto oldTempo = controller->getBpm();
        const auto oldLength = controller->getVideoDuration() != 0.0 ? controller->getVideoDuration() : length;
        controller->setBpm (tempo);
        controller->setVideoDuration (length);

        std::vector<ScoreTime> starts;

        for (const auto& section : sections)
            starts.push_back (section->scoreTime);

        const auto placement = retime ? SectionPlacement::keepShares
                                      : (rescale ? SectionPlacement::keepSeconds : SectionPlacement::keepBeats);
        const auto retiming = retimeSections (starts, placement, length, tempo, oldTempo, oldLength);

        if (retiming.removeFourth)
        {
            controller->removeSection (3);
            videoPlayer->rebuildSectionViews();
        }

        for (size_t i = 0; i < retiming.starts.size() && i < sections.size(); ++i)
            sections.at (i)->scoreTime = retiming.starts[i];

        if (retiming.brandMelodySection >= 0 && static_cast<size_t> (retiming.brandMelodySection) < sections.size())
            sections.at (static_cast<size_t> (retiming.brandMelodySection))->usesTheme = true;

        sections.sort();
    }

    sourceSoundLoaded = false;

    if (hasPackage && ! newSong && audioKernel->getMusicSong() != nullptr && audioKernel->getMusicLength() != 0 && length != 0.0)
    {
        audioKernel->setDuration (length);
        audioKernel->updateParts (assetManager, controller->getSections(), true, historyEvent);
    }
    else
    {
        audioKernel->generateSong (assetManager, length, controller->getProject(), historyEvent);
    }

    // The kernel reports the video's sound only when it loaded one: without
    // it the strip would keep an earlier video's waveform and caption.
    if (! sourceSoundLoaded)
        videoPlayer->setTrackSamples (1, nullptr, 0);

    if (tempo > 0.0)
        videoPlayer->setTempo (tempo);
}
