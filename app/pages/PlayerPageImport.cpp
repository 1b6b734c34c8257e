// The editor page's video import: the chooser and the drop bring a video
// into the project; every (re)load of the project's video then extracts its
// sound into the private "source.wav" and rebuilds the song for it.

#include "PlayerPage.h"

#include "model/project/ProjectDataController.h"
#include "platform/files/SourceAudioFile.h"
#include "platform/files/UserFolders.h"
#include "services/files/ProjectFile.h"
#include "services/files/RememberingFileChooser.h"
#include "services/media/AudioExtraction.h"

#include <iostream>

namespace
{
/** What the extraction says of a video without any sound track. */
constexpr const char* noSoundTrackText = "No audio stream found.";
} // namespace

void PlayerPage::importVideoRequested()
{
    haltPlayback();

    videoFileChooser->launch ([this] (const juce::File& file, const juce::URL& url)
                              {
        // A cancelled dialog calls back with an empty file.
        if (file.getFileName().isEmpty())
            return;

        importVideo (url); },
                              {});
}

void PlayerPage::importVideo (const juce::URL& url)
{
    const auto previous = controller->getVideoUrl();
    controller->setVideoUrl (url);
    loadProjectVideo (false, true);

    // The load is synchronous: unless it failed, the player holds the video
    // now. A video that cannot be loaded leaves the project as it was; the
    // player closed the video it showed before trying, so that one comes
    // back (the sound and the music never changed).
    // juce::URL's == compares empty post data with a null memcmp.
    if (videoPlayer->getVideo().getVideoURL().toString (true) == url.toString (true))
        return;

    controller->setVideoUrl (previous);
    videoPlayer->mediaSelector.refreshVideoName();
    videoPlayer->loadVideo (previous, nullptr);
}

void PlayerPage::loadProjectVideo (bool isProjectLoad, bool recordHistory)
{
    const auto url = controller->getVideoUrl();
    videoPlayer->mediaSelector.refreshVideoName();

    // The project may have been replaced (undo, redo, a restored entry, an
    // opened file): the boxes are made again from it now, before the load,
    // so that a load that fails never leaves boxes on freed sections.
    videoPlayer->rebuildSectionViews();

    if (const auto tempo = selectedTempo(); tempo > 0.0)
        videoPlayer->setTempo (tempo);

    videoPlayer->loadVideo (url, [page = SafePointer<PlayerPage> (this), url, isProjectLoad, recordHistory]
                            {
        if (page != nullptr)
            page->extractSourceAudio (url, isProjectLoad, recordHistory); });
}

void PlayerPage::extractSourceAudio (const juce::URL& url, bool isProjectLoad, bool recordHistory)
{
    const auto target = sourceAudioFile();
    bool extracted = false;

    if (! url.isEmpty())
    {
        const auto video = localFileOf (url);

        if (video.getFullPathName().isNotEmpty() && platform::fileExists (video) && target != juce::File())
        {
            extracted = true;

            try
            {
                extractAudioToWav (video.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8());
                std::cout << "Audio extraction completed: " << target.getFullPathName() << std::endl;
            }
            catch (const std::exception& e)
            {
                std::cerr << "\u274c Error: " << e.what() << std::endl;

                // A video without a sound track loses nothing. Reloads of
                // the same video (undo, redo, a restored entry) were told
                // already when it came in.
                const auto cause = juce::String::fromUTF8 (e.what());

                if (recordHistory && cause != noSoundTrackText)
                    showSoundUnavailable (video, cause);
            }
        }
    }

    // Without an extraction the rebuild must not load the sound of an
    // earlier video (or a file left by another run).
    if (! extracted && target != juce::File())
        target.deleteFile();

    videoPlayer->rebuildSectionViews();

    auto event = HistoryActionType::LoadProject;

    if (! isProjectLoad)
    {
        // A new video gets a new arrangement of its parts.
        controller->getScore()->events.clear();
        event = url.isEmpty() ? HistoryActionType::NewProject : HistoryActionType::SelectVideo;
    }

    rebuildSong (! isProjectLoad, false, recordHistory ? static_cast<int> (event) : 0, isProjectLoad);
}

void PlayerPage::showSoundUnavailable (const juce::File& video, const juce::String& cause)
{
    const auto message = "\"" + video.getFileName() + "\" is shown, but its own sound could not be read: only the music will play under it.\n\n" + cause;

    juce::AlertWindow::showAsync (juce::MessageBoxOptions()
                                      .withIconType (juce::MessageBoxIconType::WarningIcon)
                                      .withTitle (soundUnavailableTitle)
                                      .withMessage (message)
                                      .withButton ("OK")
                                      .withAssociatedComponent (this),
                                  nullptr);
}
