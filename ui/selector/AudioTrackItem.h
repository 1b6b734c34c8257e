#pragma once

#include "model/catalogue/Package.h"
#include "ui/look/TransparentButtonLookAndFeel.h"
#include "ui/selector/AudioTrackOverlay.h"
#include "ui/widgets/TagLabel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class AudioTrackItem;

/**
    What a package row reports to the list that holds it, and what it asks
    about the preview. Implemented by the package selector. Message thread.
*/
class AudioTrackItemDelegate
{
public:
    virtual ~AudioTrackItemDelegate() = default;

    /** The user chose this package for the project. */
    virtual void choosePackage (Package* package) = 0;

    /** The user asked to start or stop this package's preview. */
    virtual void togglePreview (Package* package) = 0;

    /** The user asked for this package's credits. */
    virtual void showCredits (Package* package) = 0;

    /** This row has just set its playing state; the other rows lose theirs. */
    virtual void previewStarted (AudioTrackItem* row) = 0;

    /** This row has just become the highlighted row: select it in the list
        and clear the highlight of the others. */
    virtual void itemSelected (AudioTrackItem* row) = 0;

    /** The fraction of the preview played, expected in 0..1 (the row
        clamps it). */
    virtual float getPreviewProgress() = 0;

    /** Whether a preview is still playing. */
    virtual bool isPreviewPlaying() = 0;
};

/**
    One row of the package list: the package's artwork with a play or pause
    icon and a progress ring over it, its name, a tempo chip and its tag
    chips, a credits button, and a "Select" button (the chosen package shows a
    tick and "Selected" instead).

    A click on the row toggles the package's preview and highlights the row;
    a second click within 400 ms, or the "Select" button, chooses the package.
    Whether a preview plays and how far it has got come from the delegate,
    polled by the row's 25 ms timer; the row knows nothing about audio.

    States: chosen (set by the list), hovered (the pointer is over the row or
    one of its children), highlighted (clicked, or set by the list) and
    playing (clicked, set by the list, cleared by the timer when the preview
    ended). A row without a package (a slot past the end of the list) shows
    nothing useful and reports nothing.

    Message thread only.
*/
class AudioTrackItem final : public juce::Component
    , private juce::Timer
{
public:
    /** Interval under which a second click chooses the package, in ms. */
    static constexpr juce::uint32 doubleClickInterval = 400;

    explicit AudioTrackItem (AudioTrackItemDelegate* delegate);
    ~AudioTrackItem() override;

    /** Shows package (may be null: the texts and artwork stay, the tag chips
        go). Clears the playing state without telling the delegate. */
    void setPackage (Package* package);
    Package* getPackage() const noexcept { return package; }

    /** The chosen look: accent background, tick and "Selected", white
        filled chips. */
    void setChosen (bool shouldBeChosen);

    /** Stores the playing state; when it becomes set, tells the delegate
        previewStarted. Updates the icon and overlay. */
    void setPlaying (bool shouldBePlaying);

    /** Stores the highlight; when set, tells the delegate itemSelected. */
    void setHighlighted (bool shouldBeHighlighted);

    /** Stores the hover state and shows the controls that go with it. */
    void setHovered (bool shouldBeHovered);

    /** The pause icon while playing, else the play icon; passes the state to
        the overlay and shows it while playing or hovered. */
    void updatePreviewButton();

    /** The row's click, at the framework's millisecond counter. */
    void rowClicked();

    /** The row's click at a given millisecond count: within 400 ms of the
        previous click it chooses; otherwise it toggles the preview and
        highlights the row. */
    void rowClickedAt (juce::uint32 nowMs);

    /** Reports the choice of this row's package. It does not touch the
        preview: the owner stops any preview when a package is chosen. */
    void choose();

    bool isChosen() const noexcept { return chosen; }
    bool isHovered() const noexcept { return hovered; }
    bool isHighlighted() const noexcept { return highlighted; }
    bool isPlaying() const noexcept { return playing; }

    /** The children whose state and place the owner and tests look at. */
    const AudioTrackOverlay& getOverlay() const noexcept { return overlay; }
    const juce::Component& getArtwork() const noexcept { return artwork; }
    const juce::Component& getNameLabel() const noexcept { return nameLabel; }
    const juce::Component& getPreviewButton() const noexcept { return previewButton; }
    juce::Button& getSelectButton() noexcept { return *selectButton; }
    juce::Button& getCreditsButton() noexcept { return creditsButton; }
    const TagLabel& getBpmChip() const noexcept { return bpmChip; }
    const std::vector<std::unique_ptr<TagLabel>>& getTagChips() const noexcept { return tagChips; }

    /** The timer's work: follows the delegate's progress and turns the row
        back to play when the preview no longer plays. */
    void timerCallback() override;

    //==============================================================================
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

private:
    //==============================================================================
    void showPreviewControls();

    Package* package = nullptr;
    TransparentButtonLookAndFeel transparentLook;

    juce::Label nameLabel;
    juce::Label selectedLabel;
    juce::ImageComponent tickImage;
    juce::ImageButton creditsButton;
    juce::ImageComponent artwork;
    AudioTrackOverlay overlay;
    juce::ImageButton previewButton;
    juce::TextButton rowButton;

    bool chosen = false;
    bool hovered = false;
    bool highlighted = false;
    bool playing = false;

    TagLabel bpmChip;
    std::vector<std::unique_ptr<TagLabel>> tagChips;
    std::unique_ptr<juce::DrawableButton> selectButton;

    AudioTrackItemDelegate* delegate = nullptr;
    juce::uint32 lastClickTime = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioTrackItem)
};
