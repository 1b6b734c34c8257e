#include "RememberingFileChooser.h"

#include "platform/desktop/WindowPlacement.h"
#include "platform/files/UserFolders.h"
#include "services/files/AppSettings.h"

namespace
{
/** The first component under parent (parent included) of type T for which
    accept holds. */
template <typename T, typename Accept>
T* findComponent (juce::Component& parent, Accept accept)
{
    if (auto* found = dynamic_cast<T*> (&parent); found != nullptr && accept (*found))
        return found;

    for (auto* child : parent.getChildren())
        if (auto* found = findComponent<T> (*child, accept))
            return found;

    return nullptr;
}

/** The framework's own dialog, shown where no native one is installed,
    takes the keyboard focus for its window itself, where no key but Escape
    and Return does anything: a keyboard user could neither type a name nor
    Tab anywhere without first clicking into the dialog. From now on its file
    name field takes the keys whenever the dialog's window has the focus (at
    once if it has it already), Escape in the field cancels the dialog as it
    does elsewhere in it, and Return after a path typed whole takes that
    file at once. */
void giveKeysToFileNameField (juce::FileChooserDialogBox& box)
{
    auto* browser = findComponent<juce::FileBrowserComponent> (box, [] (auto&) { return true; });

    if (browser == nullptr)
        return;

    auto* field = findComponent<juce::TextEditor> (*browser, [browser] (juce::TextEditor& editor)
                                                   { return editor.getParentComponent() == browser; });
    auto* cancel = findComponent<juce::Button> (box, [] (juce::Button& button)
                                                { return button.isRegisteredForShortcut (juce::KeyPress (juce::KeyPress::escapeKey)); });

    if (field == nullptr)
        return;

    // The window passes the focus on to the first of its parts in the
    // keyboard's order, which is now the field.
    box.setWantsKeyboardFocus (false);
    field->setExplicitFocusOrder (1);

    if (cancel != nullptr)
        field->onEscapeKey = [cancel = juce::Component::SafePointer<juce::Button> (cancel)]
        {
            if (cancel != nullptr)
                cancel->triggerClick();
        };

    // A path typed whole opens its file (or, saving, names it) with one
    // Return, as the desktop's own dialogs do: the framework's Return only
    // goes to the file's folder and waits for another.
    field->onReturnKey = [browser = juce::Component::SafePointer<juce::FileBrowserComponent> (browser),
                          field = juce::Component::SafePointer<juce::TextEditor> (field),
                          frameworkReturn = field->onReturnKey]
    {
        const auto wholePath = field != nullptr && field->getText().containsChar (juce::File::getSeparatorChar());

        if (frameworkReturn != nullptr)
            frameworkReturn();

        if (! wholePath || browser == nullptr)
            return;

        const auto chosen = browser->getSelectedFile (0);

        if (chosen.existsAsFile() || (browser->isSaveMode() && ! chosen.isDirectory() && chosen.getParentDirectory().isDirectory()))
            browser->fileDoubleClicked (chosen);
    };

    if (box.hasKeyboardFocus (false))
        box.grabKeyboardFocus();
}
} // namespace

RememberingFileChooser::RememberingFileChooser (juce::String dialogTitle, int dialogFlags, juce::String dialogKey,
                                                juce::File folderWhenNoneStored, AppSettings* settingsToUse,
                                                juce::String patterns)
    : settings (settingsToUse)
    , title (std::move (dialogTitle))
    , key (std::move (dialogKey))
    , flags (dialogFlags)
    , wildcard (std::move (patterns))
    , defaultFolder (std::move (folderWhenNoneStored))
{
}

RememberingFileChooser::RememberingFileChooser (const FileChooserKind& kind, AppSettings* settingsToUse)
    : RememberingFileChooser (kind.title, kind.flags, kind.key, platform::desktopFolder(), settingsToUse, kind.wildcard)
{
}

RememberingFileChooser::~RememberingFileChooser() = default;

void RememberingFileChooser::launch (Callback callback, juce::String proposedName)
{
    jassert (callback != nullptr);

    if (lastFolder.isEmpty())
    {
        const auto fallback = defaultFolder.getFullPathName();
        lastFolder = settings != nullptr ? settings->getLastFolder (key, fallback) : fallback;
    }

    // A stored folder is used as it is, even one deleted since: where the
    // dialog then opens is the dialog's business.
    auto start = juce::File::isAbsolutePath (lastFolder) ? juce::File (lastFolder) : juce::File();
    if (proposedName.isNotEmpty() && start != juce::File())
        start = start.getChildFile (proposedName);

    openDialog (start, [this, callback = std::move (callback)] (const juce::File& result, const juce::URL& url)
                { onResult (result, url, callback); });
}

void RememberingFileChooser::onResult (const juce::File& result, const juce::URL& url, const Callback& callback)
{
    if (! isAcceptedChoice (result, flags))
    {
        callback (juce::File(), juce::URL());
        return;
    }

    lastFile = result;
    setLastFolder();
    callback (result, url);
}

bool RememberingFileChooser::isAcceptedChoice (const juce::File& result, int dialogFlags)
{
    return result.getFullPathName().isNotEmpty()
           && (result.exists() || (dialogFlags & juce::FileBrowserComponent::saveMode) != 0);
}

void RememberingFileChooser::openDialog (const juce::File& startFile,
                                         std::function<void (const juce::File&, const juce::URL&)> onChosen)
{
    chooser = std::make_unique<juce::FileChooser> (title, startFile, wildcard, true, false, nullptr);

    // Without a selection flag the framework's own dialog (used when no
    // native one is installed) lists no files at all; the export dialogs
    // pick files, so they say so.
    auto launchFlags = flags;
    if ((launchFlags & (juce::FileBrowserComponent::canSelectFiles | juce::FileBrowserComponent::canSelectDirectories)) == 0)
        launchFlags |= juce::FileBrowserComponent::canSelectFiles;

    // The dialog belongs to this object and is destroyed with it (or by the
    // next launch), which also drops this continuation unrun.
    chooser->launchAsync (launchFlags, [onChosen = std::move (onChosen)] (const juce::FileChooser& dialog)
                          {
                              const auto urls = dialog.getURLResults();
                              onChosen (dialog.getResult(), urls.isEmpty() ? juce::URL() : urls.getReference (0));
                          });

    // The framework's own dialog is modal from its launch on; a native one
    // is another program's window.
    if (auto* box = dynamic_cast<juce::FileChooserDialogBox*> (juce::Component::getCurrentlyModalComponent()))
    {
        giveKeysToFileNameField (*box);
        platform::placeDialog (*box);
    }
}

void RememberingFileChooser::setLastFolder()
{
    if (lastFile != juce::File())
        lastFolder = lastFile.getParentDirectory().getFullPathName();

    if (settings != nullptr)
        settings->setLastFolder (key, lastFolder);
}
