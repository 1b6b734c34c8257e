#pragma once

#include "model/audio/AudioKernel.h"
#include "model/catalogue/Package.h"
#include "services/assets/AssetManager.h"
#include "services/web/UserAccount.h"
#include "ui/look/SearchBarLookAndFeel.h"
#include "ui/selector/AudioTrackCreditsOverlay.h"
#include "ui/selector/AudioTrackFilter.h"
#include "ui/selector/AudioTrackItem.h"
#include "ui/selector/AudioTrackListModel.h"
#include "ui/selector/AudioTrackTagButton.h"
#include "ui/selector/AudioTrackTagList.h"
#include "ui/widgets/PopUpBase.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <unordered_set>
#include <vector>

/**
    The pop-up in which the user picks the Vevir Azidavav (the package) that
    the project's music is made from.

    Every catalogue package is a row (AudioTrackItem) of a scrolling list,
    narrowed by a search box and a row of filter chips ("BPM", one per tag
    collection, and "Brand" and "Status" for a super user, shown with Ctrl+K)
    that share one drop-down of options. A row previews its package, shows
    its credits, and chooses it.

    The pop-up never changes the project or plays audio: a choice leaves it
    through onChoose (then it closes), a preview request through onPreview.
    The opener sets both, plus onClose, and shows the pop-up in a call-out
    box; it is 960 x 800 unless the opener sizes it otherwise. Whether a
    preview plays and how far it has got are read from the kernel
    (getPlayProgress, isPreviewPlaying), so the opener only starts and stops
    previews on the kernel.

    Keyboard: the pop-up takes the focus when shown. Ctrl+U closes it; Up and
    Down move the highlight; Return chooses the highlighted package (the
    chosen one when none is highlighted); Space toggles its preview; Ctrl+K
    shows or hides the Brand and Status chips. Typing goes to the search box,
    which then keeps the focus (Space types a space there) while Up, Down,
    Return, Ctrl+U and Ctrl+K keep their meaning; no key that the search box
    or the pop-up uses reaches the command keys of the box around it.

    A super user's Brand and Status selections are kept in the UserAccount,
    so they apply to the next opening while the program runs.

    Message thread only. The packages, the selected package and the tag
    collections belong to the asset manager and must not change while the
    pop-up is open; the kernel's preview state is read through its atomics.
*/
class AudioTrackSelectorPopUp final : public PopUpBase
    , public AudioTrackItemDelegate
    , private juce::TextEditor::Listener
    , private juce::KeyListener
{
public:
    /** kernel, assets and user may be null: no progress, no packages, no
        Brand or Status chips. */
    AudioTrackSelectorPopUp (AudioKernel* kernel, AssetManager* assets, UserAccount* user);
    ~AudioTrackSelectorPopUp() override;

    /** Run for every preview toggle with the row's package: the opener
        starts its preview, or stops it when it already plays. */
    std::function<void (Package*)> onPreview;

    /** Run when a package is chosen; the pop-up closes right after. */
    std::function<void (Package*)> onChoose;

    /** Recomputes the rows from the search text and the chips' selections,
        the results text and the list. */
    void applyFilters();

    /** The rows: the packages that pass the filters, in catalogue order. */
    const std::vector<Package*>& getFilteredPackages() const noexcept { return filtered; }

    /** The chips in display order; the BPM, Brand and Status chips (null
        when absent). */
    const std::vector<std::unique_ptr<AudioTrackTagButton>>& getChips() const noexcept { return chips; }
    AudioTrackTagButton* getBpmChip() const noexcept { return bpmChip; }
    AudioTrackTagButton* getBrandChip() const noexcept { return brandChip; }
    AudioTrackTagButton* getStatusChip() const noexcept { return statusChip; }

    /** A chip's click: opens its drop-down, or flips the drop-down when the
        chip is the one it was last opened for. */
    void chipClicked (AudioTrackTagButton* chip);

    /** Fills the drop-down with the chip's options that occur among the
        packages the other filters keep, ticks its selection and shows it
        under the chip. */
    void openTagList (AudioTrackTagButton* chip);

    /** Empties the search box and filters again. */
    void clearSearch();

    juce::TextEditor& getSearchBox() noexcept { return searchBox; }
    juce::ListBox& getPackageList() noexcept { return packageList; }
    AudioTrackTagList& getDropDown() noexcept { return dropDown; }
    AudioTrackCreditsOverlay& getCreditsOverlay() noexcept { return creditsOverlay; }
    AudioTrackListModel& getListModel() noexcept { return listModel; }
    const juce::Label& getResultsLabel() const noexcept { return resultsLabel; }
    juce::Button& getCloseButton() noexcept { return closeButton; }
    juce::Button& getClearButton() noexcept { return clearButton; }

    /** The existing row component that shows package, or null (rows
        scrolled out of view have none). */
    AudioTrackItem* findRowFor (const Package* package) const;

    //==============================================================================
    // AudioTrackItemDelegate
    void choosePackage (Package* package) override;
    void togglePreview (Package* package) override;
    void showCredits (Package* package) override;
    void previewStarted (AudioTrackItem* row) override;
    void itemSelected (AudioTrackItem* row) override;
    float getPreviewProgress() override;
    bool isPreviewPlaying() override;

    //==============================================================================
    /** Forgets the kernel: the rows' timers then read no preview. */
    void openerGone() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress&) override;

    /** Also receives every mouse-down on the desktop: outside the chips and
        the drop-down it hides the drop-down. */
    void mouseDown (const juce::MouseEvent&) override;

private:
    //==============================================================================
    enum class KeySource
    {
        popUp,
        searchBox
    };

    void textEditorTextChanged (juce::TextEditor&) override;
    bool keyPressed (const juce::KeyPress&, juce::Component* originator) override;
    bool handleKey (const juce::KeyPress&, KeySource source);

    AudioTrackTagButton& addChip (const juce::String& name, const juce::StringArray& options, juce::Colour colour);
    void addCategoryChips (const std::map<std::string, TagCollection>& collections);
    void addAccountChips (UserAccount& account);
    void connectChips();
    void chipCleared (AudioTrackTagButton* chip);
    void tagListChanged (AudioTrackTagButton* chip);
    void keepAccountSelection (AudioTrackTagButton* chip);

    /** The filter of the current search text and chip selections, leaving
        out the selection of one chip (none when null). */
    AudioTrackFilter makeFilter (const AudioTrackTagButton* without) const;

    /** The packages that pass that filter, in catalogue order. */
    std::vector<Package*> filterPackages (const AudioTrackTagButton* without) const;

    /** The package that Return and Space act on: the highlighted one while
        it is among the rows, else the chosen one; may be null. */
    Package* packageForKeys() const;

    void moveHighlight (int step);
    void selectCurrentRow();
    void placeDropDown();
    int rowOf (const Package* package) const;

    //==============================================================================
    SearchBarLookAndFeel searchLook;
    juce::LookAndFeel_V4 clearLook;

    juce::TextButton closeButton;
    juce::ImageComponent closeIcon;
    juce::TextEditor searchBox;
    juce::DrawableButton clearButton{ {}, juce::DrawableButton::ImageFitted };
    std::vector<std::unique_ptr<AudioTrackTagButton>> chips;
    AudioTrackTagButton* bpmChip = nullptr;
    AudioTrackTagButton* brandChip = nullptr;
    AudioTrackTagButton* statusChip = nullptr;
    juce::ListBox packageList;
    AudioTrackTagList dropDown;
    AudioTrackTagButton* openChip = nullptr;
    AudioTrackCreditsOverlay creditsOverlay;

    std::vector<Package*> packages;
    Package* chosen = nullptr;
    std::map<std::string, TagCollection>* tagCatalogue = nullptr;
    AudioTrackListModel listModel;
    std::unordered_set<std::string> brands;
    juce::Label resultsLabel;
    std::vector<Package*> filtered;
    AudioKernel* kernel = nullptr;
    std::vector<BpmRange> bpmRanges = AudioTrackFilter::defaultBpmRanges();
    UserAccount* user = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioTrackSelectorPopUp)
};
