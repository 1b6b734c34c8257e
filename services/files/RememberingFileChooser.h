#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class AppSettings;

/** The fixed look of one of the application's file dialogs. */
struct FileChooserKind
{
    const char* key;      // its folder is stored under "fileChooser_" + key
    const char* title;
    const char* wildcard; // e.g. "*.avi, *.mp4"
    int flags;            // juce::FileBrowserComponent::FileChooserFlags
};

/** The application's file dialogs. */
namespace fileChooserKinds
{
inline constexpr FileChooserKind openProject { "openProject", "Open Velmora file...", "*.zelq", 5 };
inline constexpr FileChooserKind saveFile { "saveFile", "Save Velmora file...", "*.zelq", 6 };
inline constexpr FileChooserKind missingVideo { "missingVideo", "Open video file...", "*.avi, *.mp4", 5 };
inline constexpr FileChooserKind exportAudio { "exportAudio", "Export audio", "*.wav", 130 };
inline constexpr FileChooserKind exportVideo { "exportVideo", "Export video", "*.mp4", 130 };
inline constexpr FileChooserKind videoFile { "videoFile", "Choose a video", "*.avi, *.mp4", 5 };
} // namespace fileChooserKinds

/**
    An asynchronous native file dialog that remembers its folder.

    Its first launch opens in the folder stored in the settings for its key
    (else the default folder); from then on it opens where its last accepted
    choice was, without asking the settings again. A choice is accepted when
    its path is not empty and the file exists, or in save mode whatever it
    names; an accepted choice's folder is stored for the key at once (so other
    instances with the same key find it at their first launch, even in a later
    run) and the callback gets the file and its URL. Anything else, a cancel
    included, calls back with an empty juce::File and an empty juce::URL and
    changes nothing.

    Each instance holds one dialog at a time: launching again replaces the
    previous dialog, whose callback then never runs. Destroying the instance
    closes its dialog the same way.

    Message thread only: construction, launch, the result and the callback.
*/
class RememberingFileChooser
{
public:
    /** Receives the chosen file and its URL, or empty ones. */
    using Callback = std::function<void (const juce::File&, const juce::URL&)>;

    /** flags are juce::FileBrowserComponent::FileChooserFlags (1 open mode,
        2 save mode, 4 can select files, 128 warn about overwriting). settings
        is not owned and must outlive the chooser. */
    RememberingFileChooser (juce::String title, int flags, juce::String key, juce::File defaultFolder,
                            AppSettings* settings, juce::String wildcard);

    /** One of the application's dialogs, starting on the user's desktop. */
    RememberingFileChooser (const FileChooserKind& kind, AppSettings* settings);

    virtual ~RememberingFileChooser();

    /** Opens the dialog and returns at once; callback (required) runs later.
        A non-empty proposedName is offered as the file name in the folder. */
    void launch (Callback callback, juce::String proposedName);

    /** Handles the dialog's outcome: result is its first chosen file (empty
        when cancelled), url its first URL (empty when there is none). */
    void onResult (const juce::File& result, const juce::URL& url, const Callback& callback);

    /** True when a dialog with these flags accepts result: a path that is
        not empty and names an existing file or folder, or any path in save
        mode. */
    static bool isAcceptedChoice (const juce::File& result, int flags);

    /** The folder the next launch opens in; empty before the first launch. */
    const juce::String& getLastFolder() const noexcept { return lastFolder; }

    /** The file last accepted; empty until then. */
    const juce::File& getLastFile() const noexcept { return lastFile; }

protected:
    //==============================================================================
    /** Shows the dialog at startFile and hands its first file and URL to
        onChosen later, on the message thread. The application's version shows
        a native juce::FileChooser; tests answer without a window. */
    virtual void openDialog (const juce::File& startFile, std::function<void (const juce::File&, const juce::URL&)> onChosen);

private:
    //==============================================================================
    /** lastFolder = lastFile's folder (when there is a last file), stored in
        the settings for the key. */
    void setLastFolder();

    AppSettings* settings;
    juce::String title;
    juce::String key;
    int flags;
    juce::String wildcard;
    juce::String lastFolder;
    juce::File lastFile;
    juce::File defaultFolder;
    std::unique_ptr<juce::FileChooser> chooser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RememberingFileChooser)
};
