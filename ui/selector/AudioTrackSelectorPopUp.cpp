/*
 * Turns the catalogue into a filtered list of rows and passes the user's choice and preview
 * requests to the opener through callbacks. Search text, ticked options and cleared chips all lead
 * to applyFilters, which rebuilds filtered, hands it to the list model and puts the highlight
 * back. A row number is an index into filtered, so rowOf translates packages to rows for
 * selection, keys and previews. The chips share one drop-down, and openChip remembers which chip
 * was last clicked. Keys from the pop-up and from the search box meet in handleKey.
 */
#include "AudioTrackSelectorPopUp.h"

#include "ui/look/AppFonts.h"
#include "ui/look/Icons.h"
#include "ui/look/Palette.h"

#include <BinaryData.h>

#include <algorithm>

namespace
{
constexpr int popUpWidth = 960;
constexpr int popUpHeight = 800;
constexpr int rowHeight = 88;
constexpr int chipHeight = 33;
constexpr int chipWidth = 120;
constexpr int statusChipWidth = 84;
constexpr int chipGap = 8;
constexpr int dropDownWidth = 250;

const juce::Colour plainChipColour{ 0xff161827 };
// The cast picks the 0..255 overload of withAlpha rather than the 0..1 float one. 0xe6 is 230 of
// 255, so the panel is about 90 % opaque.
const juce::Colour popUpFill = juce::Colour (0xff161827).withAlpha (static_cast<juce::uint8> (0xe6));

const char* const copyrightText = "Tessaline / Velmora";

// The plain juce::String constructor expects ASCII, so names with accents have to come through
// here.
juce::String fromUtf8 (const std::string& text)
{
    return juce::String::fromUTF8 (text.data(), static_cast<int> (text.size()));
}

juce::Image closeIconImage()
{
    return icons::getImage (BinaryData::closeIcon_png, BinaryData::closeIcon_pngSize);
}

// Shift counts as a modifier here, unlike in isTypingKey, which must let capitals through.
bool hasNoModifier (const juce::KeyPress& key)
{
    return ! key.getModifiers().isAnyModifierKeyDown();
}

/** A key that edits text in the search box: a printable character typed
    without Ctrl, Alt or Command, or a deletion. */
bool isTypingKey (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();

    if (mods.isCtrlDown() || mods.isAltDown() || mods.isCommandDown())
        return false;

    // Return carries character 13, below the 32 of a space, so it does not count as typing.
    return key.getTextCharacter() >= ' ' || key.isKeyCode (juce::KeyPress::backspaceKey) || key.isKeyCode (juce::KeyPress::deleteKey);
}
} // namespace

// chosen is declared before listModel, so it is already set when the model receives it. The body
// then has a fixed order: chips exist before they are added and wired, and the first filtering
// runs before the list gets its model.
AudioTrackSelectorPopUp::AudioTrackSelectorPopUp (AudioKernel* kernelToUse, AssetManager* assets, UserAccount* account)
    : PopUpBase ("Select a Vevir Azidavav")
    , chosen (assets != nullptr ? assets->selectedPackage : nullptr)
    , tagCatalogue (assets != nullptr ? assets->tagCollections : nullptr)
    , listModel (this, chosen, &packageList)
    , kernel (kernelToUse)
    , user (account)
{
    // packages holds the addresses of the catalogue's own elements, so those must stay where they
    // are while the pop-up lives.
    if (assets != nullptr)
    {
        if (assets->packages != nullptr)
            for (auto& package : *assets->packages)
                packages.push_back (&package);

        brands = assets->brands;
    }

    // The BPM chip is added first and stays visible, which lets resized measure the list's top
    // from chips.front().
    bpmChip = &addChip ("BPM", AudioTrackFilter::getBpmRangeTexts (bpmRanges), plainChipColour);

    if (tagCatalogue != nullptr)
        addCategoryChips (*tagCatalogue);

    if (user != nullptr && user->isSuperUser)
        addAccountChips (*user);

    addAndMakeVisible ({ &closeButton, &clearButton, &creditsOverlay, &searchBox, &packageList, &dropDown });

    for (auto& chip : chips)
        addAndMakeVisible ({ chip.get() });

    packageList.getViewport()->setScrollBarsShown (true, true);

    closeIcon.setImage (closeIconImage(), juce::RectanglePlacement::centred);
    // The icon lies over closeButton, so it lets clicks fall through to it.
    closeIcon.setInterceptsMouseClicks (false, false);
    addAndMakeVisible ({ &closeIcon });

    closeButton.onClick = [this]
    { close(); };

    // The button makes its own copy of the drawable, so this one may go at the end of the
    // constructor.
    const auto icon = std::make_unique<juce::DrawableImage>();
    icon->setImage (closeIconImage());
    clearButton.setImages (icon.get());
    clearButton.setLookAndFeel (&clearLook);
    clearButton.setInterceptsMouseClicks (true, false);
    clearButton.setColour (juce::DrawableButton::backgroundColourId, juce::Colours::transparentBlack);
    clearButton.onClick = [this]
    { clearSearch(); };
    // The button overlaps the right end of the search box and has to be in front to be seen and
    // clicked.
    clearButton.toFront (false);

    searchBox.setTextToShowWhenEmpty ("Search...", Palette::secondaryText);
    searchBox.setMultiLine (false);
    searchBox.setJustification (juce::Justification::verticallyCentred);
    searchBox.addListener (this);
    searchBox.setLookAndFeel (&searchLook);
    searchBox.setIndents (40, 0);
    searchBox.setFont (getAppFont (5));
    searchBox.setColour (juce::TextEditor::textColourId, Palette::secondaryText);
    // Escape goes on to the box (which closes), as it does when the pop-up
    // has the focus; Return never reaches the editor (see handleKey).
    searchBox.setEscapeAndReturnKeysConsumed (false);
    // A key listener is asked before the component's own keyPressed, so handleKey can take Up,
    // Down and Return before the editor acts on them.
    searchBox.addKeyListener (this);

    titleLabel->setFont (getAppFont (1));
    titleLabel->setJustificationType (juce::Justification::centred);

    resultsLabel.setFont (getAppFont (3));
    resultsLabel.setColour (juce::Label::textColourId, Palette::secondaryText);
    resultsLabel.setJustificationType (juce::Justification::left);
    addAndMakeVisible ({ &resultsLabel });

    creditsOverlay.setVisible (false);
    dropDown.setVisible (false);

    // The pop-up paints its own rounded panel; rows fill only their slots.
    packageList.setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);

    // Fills filtered and the model before the list can ask for rows. The list has no model yet, so
    // selectCurrentRow does nothing this time; the chosen row is selected after the layout below.
    applyFilters();
    packageList.setModel (&listModel);
    packageList.setRowHeight (rowHeight);
    packageList.getViewport()->setSingleStepSizes (20, rowHeight);
    packageList.updateContent();

    connectChips();

    // Keys belong to the pop-up and its search box only: nothing else may
    // take the focus away from them with a click.
    for (juce::Component* c : { static_cast<juce::Component*> (&closeButton), static_cast<juce::Component*> (&clearButton),
                                static_cast<juce::Component*> (&packageList), static_cast<juce::Component*> (&creditsOverlay.getCloseButton()) })
        c->setWantsKeyboardFocus (false);

    for (auto& chip : chips)
        chip->setWantsKeyboardFocus (false);

    // Ctrl+K shows them; their selections filter all the same.
    if (brandChip != nullptr)
        brandChip->setVisible (false);

    if (statusChip != nullptr)
        statusChip->setVisible (false);

    // Laid out at its own size at once, so the chosen row can be scrolled
    // into view before the opener shows the pop-up.
    setSize (popUpWidth, popUpHeight);

    // Scrolling to the row before the chosen one first leaves a neighbour in view above it: for
    // index 10, row 9 is brought in, then selectRow scrolls on just far enough for row 10. jmax
    // keeps index 0 from asking for row -1.
    if (const auto index = rowOf (chosen); index >= 0)
    {
        packageList.scrollToEnsureRowIsOnscreen (juce::jmax (0, index - 1));
        packageList.selectRow (index);
    }

    juce::Desktop::getInstance().addGlobalMouseListener (this);
    setWantsKeyboardFocus (true);
}

// The desktop outlives the pop-up, so its global listener must be removed here. The list lets go
// of its model because listModel is declared after packageList and is therefore destroyed first.
// The look-and-feels are detached while both they and their users still exist.
AudioTrackSelectorPopUp::~AudioTrackSelectorPopUp()
{
    juce::Desktop::getInstance().removeGlobalMouseListener (this);
    searchBox.removeKeyListener (this);
    searchBox.removeListener (this);
    searchBox.setLookAndFeel (nullptr);
    clearButton.setLookAndFeel (nullptr);
    packageList.setModel (nullptr);
}

//==============================================================================
AudioTrackTagButton& AudioTrackSelectorPopUp::addChip (const juce::String& name, const juce::StringArray& options, juce::Colour colour)
{
    // Each chip is allocated on its own, so this reference and the pointers kept in bpmChip,
    // brandChip and statusChip stay valid when the vector grows.
    return *chips.emplace_back (std::make_unique<AudioTrackTagButton> (name, options, colour));
}

void AudioTrackSelectorPopUp::addCategoryChips (const std::map<std::string, TagCollection>& collections)
{
    // Sorts pointers into the map instead of copying the collections. They are used only within
    // this call.
    std::vector<std::pair<const std::string*, const TagCollection*>> byId;

    for (const auto& [key, collection] : collections)
        byId.emplace_back (&key, &collection);

    // The map iterates by key, so equal ids stay in key order.
    std::stable_sort (byId.begin(), byId.end(), [] (const auto& a, const auto& b)
                      { return a.second->id < b.second->id; });

    for (const auto& [key, collection] : byId)
    {
        juce::StringArray options;

        // A tag listed twice becomes one option. The natural sort below compares digits as
        // numbers, so "Set 2" comes before "Set 10".
        for (const auto& tag : collection->tags)
            options.addIfNotAlreadyThere (fromUtf8 (tag));

        options.sortNatural();
        // A collection without a name is titled by its map key.
        const auto& displayName = collection->name.empty() ? *key : collection->name;
        addChip (AudioTrackFilter::toTitleCase (fromUtf8 (displayName)), options, collection->colour);
    }
}

// Restores the selections kept in the account. This runs before the constructor's first
// applyFilters, so the first list is already narrowed by them. setSelection leaves the chip's text
// alone, which is why updateText follows it.
void AudioTrackSelectorPopUp::addAccountChips (UserAccount& account)
{
    juce::StringArray brandNames;

    for (const auto& brand : brands)
        brandNames.add (fromUtf8 (brand));

    // brands is an unordered set, so without sorting the options would come in an arbitrary order.
    brandNames.sortNatural();

    brandChip = &addChip ("Brand", brandNames, plainChipColour);
    brandChip->setSelection (account.brandFilter);
    brandChip->updateText (account.brandFilter);

    statusChip = &addChip ("Status", { "Enabled", "Disabled" }, plainChipColour);
    statusChip->setSelection (account.statusFilter);
    statusChip->updateText (account.statusFilter);
}

// Runs after all chips have been added, since a chip added later would have no handlers. Capturing
// the raw pointer works because the pop-up owns the chips.
void AudioTrackSelectorPopUp::connectChips()
{
    for (auto& chip : chips)
    {
        auto* c = chip.get();
        c->onClick = [this, c]
        { chipClicked (c); };
        c->onClear = [this, c]
        { chipCleared (c); };
    }
}

//==============================================================================
AudioTrackFilter AudioTrackSelectorPopUp::makeFilter (const AudioTrackTagButton* without) const
{
    AudioTrackFilter filter;
    filter.search = searchBox.getText();
    filter.bpmRanges = bpmRanges;

    // An absent chip and the left-out chip both give an empty list, the same as a chip with
    // nothing ticked.
    const auto selectionOf = [without] (const AudioTrackTagButton* chip)
    {
        return chip != nullptr && chip != without ? chip->getSelection() : juce::StringArray();
    };

    filter.bpm = selectionOf (bpmChip);
    filter.brand = selectionOf (brandChip);
    filter.status = selectionOf (statusChip);

    // Each category chip adds a list of its own, even an empty one, so ticks from different
    // collections are not merged.
    for (const auto& chip : chips)
        if (chip.get() != bpmChip && chip.get() != brandChip && chip.get() != statusChip)
            filter.categories.push_back (selectionOf (chip.get()));

    return filter;
}

std::vector<Package*> AudioTrackSelectorPopUp::filterPackages (const AudioTrackTagButton* without) const
{
    return makeFilter (without).apply (packages);
}

// The order matters: filtered is rebuilt before the model and the list look at it, and the
// highlight is put back last, when the row numbers are final.
void AudioTrackSelectorPopUp::applyFilters()
{
    filtered = filterPackages (nullptr);
    resultsLabel.setText (AudioTrackFilter::getResultsText (filtered.size()), juce::dontSendNotification);
    listModel.setPackages (&filtered);
    packageList.updateContent();
    selectCurrentRow();
}

void AudioTrackSelectorPopUp::selectCurrentRow()
{
    // This is the case in the constructor's first filtering, before setModel.
    if (packageList.getModel() == nullptr)
        return;

    // The list selects by row number: after filtering, the highlighted
    // package may sit on another row, or on none.
    const auto index = rowOf (listModel.getCurrent());

    if (index < 0)
        packageList.deselectAllRows();
    else if (! packageList.isRowSelected (index))
        packageList.selectRow (index);
}

void AudioTrackSelectorPopUp::openTagList (AudioTrackTagButton* chip)
{
    if (chip == nullptr)
        return;

    // The chip's own ticks are left out so that they do not narrow its own choices. With "120-130"
    // ticked, say, the other BPM ranges are still offered if packages in them pass the remaining
    // filters.
    const auto candidates = filterPackages (chip);

    // collectTags gets no chip, and setAvailableOptions keeps just the tags among this chip's own
    // options. Brand and Status skip this step and go on offering their full lists.
    if (chip == bpmChip)
        chip->setAvailableOptions (AudioTrackFilter::collectBpmOptions (candidates, bpmRanges));
    else if (chip != brandChip && chip != statusChip)
        chip->setAvailableOptions (AudioTrackFilter::collectTags (candidates));

    dropDown.setOptions (chip->getAvailableOptions());
    // Replacing the callback at each opening sends later ticks to this chip instead of the one
    // served before.
    dropDown.setOnChange ([this, chip]
                          { tagListChanged (chip); });
    dropDown.setSelected (chip->getSelection());

    chip->setActive (! chip->getSelection().isEmpty());
    chip->updateText (chip->getSelection());

    // Placement works from openChip, not from the argument, so chipClicked sets openChip before it
    // calls this method.
    placeDropDown();
    dropDown.setVisible (true);
}

// At a width of 960 the largest x is 960 - 250 - 8 = 702: a chip at 310 keeps its drop-down at
// 310, while one at 800 gets it at 702. Nothing moves until a chip has been clicked.
void AudioTrackSelectorPopUp::placeDropDown()
{
    if (openChip == nullptr)
        return;

    // Under its chip, kept inside the pop-up for a chip near the right edge.
    const auto x = juce::jmax (0, juce::jmin (openChip->getX(), getWidth() - dropDownWidth - chipGap));
    dropDown.setBounds (x, openChip->getBottom() + 6, dropDownWidth, static_cast<int> (dropDown.getIdealHeight()));
}

void AudioTrackSelectorPopUp::chipClicked (AudioTrackTagButton* chip)
{
    if (chip == openChip)
    {
        // A second click hides the drop-down and a third shows it again. It is refilled on
        // showing, because the search text or other chips may have changed while it was hidden.
        dropDown.setVisible (! dropDown.isVisible());

        if (dropDown.isVisible())
            openTagList (chip);

        return;
    }

    openChip = chip;
    openTagList (chip);
}

// The chip has already emptied its selection when this runs, so getSelection returns an empty list
// for the drop-down, the account and the filters.
void AudioTrackSelectorPopUp::chipCleared (AudioTrackTagButton* chip)
{
    if (chip == openChip)
        dropDown.setSelected (chip->getSelection());

    keepAccountSelection (chip);
    applyFilters();

    // Removing a filter can bring options back for the chip that was last clicked, so they are
    // collected again.
    if (openChip != nullptr)
        openTagList (openChip);
}

// Carries the ticks from the drop-down to the chip and then into the filters. The options need no
// new collection, as they do not depend on this chip's own selection.
void AudioTrackSelectorPopUp::tagListChanged (AudioTrackTagButton* chip)
{
    const auto selection = dropDown.getSelected();
    chip->setSelection (selection);
    chip->setActive (! selection.isEmpty());
    chip->updateText (selection);
    applyFilters();
    keepAccountSelection (chip);
}

// Copies the selection for Brand and Status only; for other chips, or when there are no account
// chips, it does nothing.
void AudioTrackSelectorPopUp::keepAccountSelection (AudioTrackTagButton* chip)
{
    if (user == nullptr || brandChip == nullptr || statusChip == nullptr)
        return;

    if (chip == brandChip)
        user->brandFilter = chip->getSelection();
    else if (chip == statusChip)
        user->statusFilter = chip->getSelection();
}

void AudioTrackSelectorPopUp::clearSearch()
{
    // false suppresses the change message, so textEditorTextChanged does not run and the explicit
    // applyFilters does the work once.
    searchBox.setText ({}, false);
    applyFilters();
}

//==============================================================================
int AudioTrackSelectorPopUp::rowOf (const Package* package) const
{
    if (package == nullptr)
        return -1;

    // The list shows filtered in order, so the position found here is the row number. The result
    // holds until the next applyFilters.
    const auto found = std::find (filtered.begin(), filtered.end(), package);
    return found != filtered.end() ? static_cast<int> (found - filtered.begin()) : -1;
}

AudioTrackItem* AudioTrackSelectorPopUp::findRowFor (const Package* package) const
{
    // Row components past the last row hold stale packages: only rows below
    // the row count are looked at.
    const auto index = rowOf (package);
    return index >= 0 ? dynamic_cast<AudioTrackItem*> (packageList.getComponentForRowNumber (index)) : nullptr;
}

Package* AudioTrackSelectorPopUp::packageForKeys() const
{
    if (auto* current = listModel.getCurrent(); rowOf (current) >= 0)
        return current;

    // The chosen package may be hidden by the filters. Return still takes it, whereas Space finds
    // no row for it and starts nothing.
    return chosen;
}

// With null, which Return passes when nothing is highlighted or chosen, the pop-up stays open.
void AudioTrackSelectorPopUp::choosePackage (Package* package)
{
    if (package == nullptr)
        return;

    chosen = package;

    if (onChoose)
        onChoose (package);

    // Closing comes last, so no member is used after it.
    close();
}

// Records the package and reports the request. It does not change the row's playing state; for
// Space, handleKey does that itself.
void AudioTrackSelectorPopUp::togglePreview (Package* package)
{
    if (package == nullptr)
        return;

    listModel.setPreviewing (package);

    if (onPreview)
        onPreview (package);
}

void AudioTrackSelectorPopUp::showCredits (Package* package)
{
    if (package == nullptr)
        return;

    creditsOverlay.setValues (fromUtf8 (package->name), copyrightText, fromUtf8 (package->isrc));
    creditsOverlay.setVisible (true);
    // The overlay spans the whole pop-up and must cover the clear button, which the constructor
    // brought to the front.
    creditsOverlay.toFront (true);
}

void AudioTrackSelectorPopUp::previewStarted (AudioTrackItem* row)
{
    // Keeps at most one row shown as playing. Rows scrolled out of view have no component, so the
    // cast gives null and they are skipped.
    for (int i = 0; i < listModel.getNumRows(); ++i)
        if (auto* other = dynamic_cast<AudioTrackItem*> (packageList.getComponentForRowNumber (i)); other != nullptr && other != row)
            other->setPlaying (false);
}

void AudioTrackSelectorPopUp::itemSelected (AudioTrackItem* row)
{
    if (row == nullptr)
        return;

    // The model learns the new current package first, so a later applyFilters can find it again
    // even if its row number has changed.
    listModel.setCurrent (row->getPackage());

    // While the list refreshes its rows, selecting (and scrolling) would
    // refresh them again from inside the refresh; applyFilters selects the
    // row once the refresh is done.
    if (! listModel.isRefreshing())
        if (const auto index = rowOf (row->getPackage()); index >= 0)
            packageList.selectRow (index);

    // Each row component keeps its own highlight flag, so the old one has to be cleared here.
    for (int i = 0; i < listModel.getNumRows(); ++i)
    {
        if (auto* other = dynamic_cast<AudioTrackItem*> (packageList.getComponentForRowNumber (i)); other != nullptr && other != row)
        {
            other->setHighlighted (false);
            other->repaint();
        }
    }
}

void AudioTrackSelectorPopUp::openerGone()
{
    kernel = nullptr;
}

float AudioTrackSelectorPopUp::getPreviewProgress()
{
    return kernel != nullptr ? kernel->getPlayProgress() : 0.0f;
}

bool AudioTrackSelectorPopUp::isPreviewPlaying()
{
    return kernel != nullptr && kernel->isPreviewPlaying();
}

//==============================================================================
void AudioTrackSelectorPopUp::textEditorTextChanged (juce::TextEditor&)
{
    applyFilters();
    resized();
}

// Called when the pop-up has the focus, and also for a key that the focused search box and its
// listener both left unused, such as Escape.
bool AudioTrackSelectorPopUp::keyPressed (const juce::KeyPress& key)
{
    return handleKey (key, KeySource::popUp);
}

// Runs before the editor sees the key: true keeps the key from it, false lets it type or edit.
bool AudioTrackSelectorPopUp::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    return handleKey (key, KeySource::searchBox);
}

// Tests the keys shared by both sources first, then leaves the rest to the editor if the search
// box has the focus, and last handles what applies only to the pop-up. Moving a test across that
// middle check changes what the key does while typing.
bool AudioTrackSelectorPopUp::handleKey (const juce::KeyPress& key, KeySource source)
{
    if (key == juce::KeyPress ('u', juce::ModifierKeys::ctrlModifier, 0))
    {
        close();
        return true;
    }

    if (key == juce::KeyPress ('k', juce::ModifierKeys::ctrlModifier, 0))
    {
        if (brandChip != nullptr && statusChip != nullptr)
        {
            brandChip->setVisible (! brandChip->isVisible());
            statusChip->setVisible (! statusChip->isVisible());

            // The drop-down must not stay open under a chip that has just disappeared. The layout
            // below then centres the chips that remain.
            if (openChip != nullptr && ! openChip->isVisible())
                dropDown.setVisible (false);

            resized();
        }

        // Consumed even without the account chips, so Ctrl+K does not travel on to the surrounding
        // box.
        return true;
    }

    // With a modifier these keys fall through, so Shift+Up and Shift+Down still reach the editor
    // when it has the focus.
    if (hasNoModifier (key) && (key.isKeyCode (juce::KeyPress::upKey) || key.isKeyCode (juce::KeyPress::downKey)))
    {
        moveHighlight (key.isKeyCode (juce::KeyPress::upKey) ? -1 : 1);
        return true;
    }

    if (hasNoModifier (key) && key.isKeyCode (juce::KeyPress::returnKey))
    {
        choosePackage (packageForKeys());
        return true;
    }

    if (source == KeySource::searchBox)
        return false;

    if (hasNoModifier (key) && key.isKeyCode (juce::KeyPress::spaceKey))
    {
        auto* package = packageForKeys();

        // A preview is toggled only if the package has a row component now; the key is consumed
        // either way. Shift+Space is not caught here and counts as typing below.
        if (auto* row = findRowFor (package))
        {
            togglePreview (package);
            row->setPlaying (! row->isPlaying());
        }

        return true;
    }

    // A letter must never reach the command keys of the box around the
    // pop-up ("R" would reshuffle the music): typing goes to the search box,
    // which keeps the focus for the rest of the word.
    if (isTypingKey (key))
    {
        searchBox.grabKeyboardFocus();
        // Moving the focus affects only later keys, so this one is handed over directly. Otherwise
        // the first letter of a word would be lost.
        searchBox.keyPressed (key);
        return true;
    }

    return false;
}

// With ten rows, Down from row 9 gives 10, which is out of range and clears the selection; the
// next Down starts at row 0. Up from row 0 also clears it. With no selection getSelectedRow
// returns -1, so Up gives -2 and selects nothing, and in an empty list even row 0 is out of range.
void AudioTrackSelectorPopUp::moveHighlight (int step)
{
    const auto numRows = listModel.getNumRows();
    const auto first = packageList.getSelectedRow (0);
    const auto target = (first < 0 && step > 0) ? 0 : first + step;

    if (juce::isPositiveAndBelow (target, numRows))
        packageList.selectRow (target);
    else
        packageList.deselectAllRows();
}

//==============================================================================
void AudioTrackSelectorPopUp::mouseDown (const juce::MouseEvent& e)
{
    // The event may come from any component on the desktop, so its own coordinates are of no use
    // here; the screen position is converted instead.
    const auto position = getLocalPoint (nullptr, e.getScreenPosition());

    // A press on a chip leaves the drop-down alone. Hiding it here would make chipClicked, which
    // runs on release, find it hidden and show it again instead of closing it.
    for (const auto& chip : chips)
        if (chip->getBounds().contains (position))
            return;

    if (dropDown.getBounds().contains (position))
        return;

    dropDown.setVisible (false);
}

void AudioTrackSelectorPopUp::paint (juce::Graphics& g)
{
    g.setColour (popUpFill);
    g.fillRoundedRectangle (getLocalBounds().toFloat().reduced (0.5f), 8.0f);
}

void AudioTrackSelectorPopUp::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();

    closeButton.setBounds (w - 56, 16, 40, 40);
    closeIcon.setBounds (w - 48, 24, 24, 24);
    titleLabel->setBounds (0, 40, w, 40);

    const auto sw = static_cast<int> (w * 0.5);
    searchBox.setBounds ((w - sw) / 2, 100, sw, 44);
    clearButton.setBounds (searchBox.getRight() - 40, 107, 30, 30);

    const auto chipY = searchBox.getBottom() + 12;
    int shown = 0;
    int total = 0;

    // The first pass measures the visible chips and the second places them, since the row's start
    // depends on its total width.
    for (const auto& chip : chips)
    {
        if (chip->isVisible())
        {
            ++shown;
            total += chip.get() == statusChip ? statusChipWidth : chipWidth;
        }
    }

    // Each chip counts one gap, and the last one is given back. BPM, Brand and Status take 120 +
    // 120 + 84 = 324, so at a width of 960 x is (960 - 24 - 324 + 8) / 2 = 310.
    auto x = (w - shown * chipGap - total + chipGap) / 2;

    for (const auto& chip : chips)
    {
        if (! chip->isVisible())
            continue;

        const auto width = chip.get() == statusChip ? statusChipWidth : chipWidth;
        chip->setBounds (x, chipY, width, chipHeight);
        x += width + chipGap;
    }

    resultsLabel.setBounds (w - 120, chipY, 100, 44);

    // In the default size the chips start at 156 and end at 189, so the list starts at 201 and
    // gets 599 of the 800 pixels, enough for six whole rows. jmax avoids a negative height in a
    // very short pop-up.
    const auto listY = (chips.empty() ? chipY + chipHeight : chips.front()->getBottom()) + 12;
    packageList.setBounds (0, listY, w, juce::jmax (0, h - listY));
    creditsOverlay.setBounds (getLocalBounds());

    // The chip may have moved in this layout, so an open drop-down follows it.
    if (dropDown.isVisible())
        placeDropDown();
}
