/*
 * Runs one list row: its buttons turn clicks into delegate calls, and the flags chosen, hovered,
 * highlighted and playing decide what is drawn and which children show. setPackage comes first and
 * the state setters after it, because it replaces the tag chips and clears playing. While playing,
 * a timer reads the progress and the end of the preview from the delegate. Setting playing or
 * highlighted through its setter reports to the delegate and clearing does not, so the delegate
 * can clear other rows without being called back.
 */
#include "AudioTrackItem.h"

#include "ui/look/AppFonts.h"
#include "ui/look/Icons.h"
#include "ui/look/Palette.h"

#include <BinaryData.h>

#include <cmath>

namespace
{
juce::Image playIcon()
{
    return icons::getImage (BinaryData::playIcon_png, BinaryData::playIcon_pngSize);
}

juce::Image pauseIcon()
{
    return icons::getImage (BinaryData::pauseIcon_png, BinaryData::pauseIcon_pngSize);
}

juce::Image defaultArtwork()
{
    return icons::getImage (BinaryData::defaultArtwork_png, BinaryData::defaultArtwork_pngSize);
}

// Only the normal image is given; the button falls back to it for the over and down states. The
// button keeps its own size and scales the image in proportion.
void setIcon (juce::ImageButton& button, const juce::Image& image)
{
    button.setImages (false, true, true, image, 1.0f, {}, {}, 1.0f, {}, {}, 1.0f, {});
}

// Distance from the row's right edge to the select group. The 99 wide button leaves 52 pixels on
// its right, where the 20 wide credits button sits at w - 36, 16 pixels clear of the group.
constexpr int selectGroupInset = 151;
const juce::Colour unchosenRow{ 0xff161827 };
const juce::Colour hoveredRow{ 0xff0c0d16 };
const juce::Colour separator{ 0xff262945 };
} // namespace

AudioTrackItem::AudioTrackItem (AudioTrackItemDelegate* delegateToUse)
    : selectButton (std::make_unique<juce::DrawableButton> ("Select", juce::DrawableButton::ImageFitted))
    , delegate (delegateToUse)
{
    nameLabel.setFont (getAppFont (3));
    nameLabel.setJustificationType (juce::Justification::left);

    selectedLabel.setText ("Selected", juce::dontSendNotification);
    selectedLabel.setFont (getAppFont (6));
    selectedLabel.setJustificationType (juce::Justification::right);

    tickImage.setImage (icons::getImage (BinaryData::tickIcon_png, BinaryData::tickIcon_pngSize),
                        juce::RectanglePlacement::centred);

    setIcon (creditsButton, icons::getImage (BinaryData::infoIcon_png, BinaryData::infoIcon_pngSize));
    creditsButton.onClick = [this]
    {
        if (delegate != nullptr && package != nullptr)
            delegate->showCredits (package);
    };

    artwork.setImagePlacement (juce::RectanglePlacement::centred);

    previewButton.setClickingTogglesState (true);

    rowButton.setLookAndFeel (&transparentLook);
    rowButton.onClick = [this]
    { rowClicked(); };

    selectButton->setToggleState (false, juce::dontSendNotification);
    selectButton->onClick = [this]
    { choose(); };

    for (juce::Button* button : { static_cast<juce::Button*> (&creditsButton), static_cast<juce::Button*> (&previewButton),
                                  static_cast<juce::Button*> (&rowButton), static_cast<juce::Button*> (selectButton.get()) })
        button->setWantsKeyboardFocus (false);

    // The order is the stacking order. rowButton covers the whole row and takes the clicks for
    // everything added before it; selectButton and creditsButton come after it, so they stay
    // clickable on top.
    for (juce::Component* child : { static_cast<juce::Component*> (&nameLabel), static_cast<juce::Component*> (&artwork),
                                    static_cast<juce::Component*> (&selectedLabel), static_cast<juce::Component*> (&tickImage),
                                    static_cast<juce::Component*> (&bpmChip), static_cast<juce::Component*> (&overlay),
                                    static_cast<juce::Component*> (&previewButton), static_cast<juce::Component*> (&rowButton),
                                    static_cast<juce::Component*> (selectButton.get()), static_cast<juce::Component*> (&creditsButton) })
        addAndMakeVisible (child);

    bpmChip.setInterceptsMouseClicks (false, false);

    tickImage.setVisible (false);
    selectedLabel.setVisible (false);
    selectButton->setVisible (false);
    previewButton.setVisible (false);
    overlay.setVisible (false);
    updatePreviewButton();

    // Listens to the children too, since rowButton lies over the whole row and the pointer enters
    // and leaves that instead of the row itself.
    addMouseListener (this, true);
    // The timer runs for the row's whole life; timerCallback returns at once unless the row is
    // playing.
    startTimer (25);
}

AudioTrackItem::~AudioTrackItem()
{
    stopTimer();
    removeMouseListener (this);
    // Drops the button's reference to transparentLook before the members are destroyed.
    rowButton.setLookAndFeel (nullptr);
}

void AudioTrackItem::setPackage (Package* newPackage)
{
    package = newPackage;

    for (auto& chip : tagChips)
        removeChildComponent (chip.get());

    tagChips.clear();
    playing = false;

    if (package != nullptr)
    {
        nameLabel.setText (juce::String::fromUTF8 (package->name.c_str()), juce::dontSendNotification);
        artwork.setImage (package->image.isValid() ? package->image : defaultArtwork(), juce::RectanglePlacement::centred);

        // These chips are added after rowButton and so lie above it; they must let clicks through
        // or the row would not react there. They start without the chosen look, which setChosen
        // gives them afterwards.
        for (const auto& entry : package->sortedTags)
        {
            auto& chip = *tagChips.emplace_back (std::make_unique<TagLabel>());
            chip.setInterceptsMouseClicks (false, false);
            chip.setTag (entry);
            addAndMakeVisible (chip);
        }

        bpmChip.setText (juce::String (package->tempo) + " BPM");
    }

    // Refreshes visibility only; the icon and the overlay's own playing state follow with the next
    // setPlaying.
    showPreviewControls();
    resized();
}

void AudioTrackItem::setChosen (bool shouldBeChosen)
{
    chosen = shouldBeChosen;
    selectedLabel.setVisible (chosen);
    tickImage.setVisible (chosen);
    selectButton->setVisible (hovered && ! chosen);
    bpmChip.setSelected (chosen);

    for (auto& chip : tagChips)
        chip->setSelected (chosen);

    resized();
    repaint();
}

void AudioTrackItem::setPlaying (bool shouldBePlaying)
{
    playing = shouldBePlaying;

    if (playing && delegate != nullptr)
        delegate->previewStarted (this);

    updatePreviewButton();
    showPreviewControls();
    repaint();
}

void AudioTrackItem::setHighlighted (bool shouldBeHighlighted)
{
    highlighted = shouldBeHighlighted;

    if (highlighted && delegate != nullptr)
        delegate->itemSelected (this);

    repaint();
}

void AudioTrackItem::setHovered (bool shouldBeHovered)
{
    hovered = shouldBeHovered;
    selectButton->setVisible (hovered && ! chosen);
    showPreviewControls();
    resized();
    repaint();
}

// Leaves the visibility of previewButton to showPreviewControls, which setPlaying calls right
// after this.
void AudioTrackItem::updatePreviewButton()
{
    setIcon (previewButton, playing ? pauseIcon() : playIcon());
    overlay.setPlaying (playing);
    overlay.setVisible (playing || hovered);
}

void AudioTrackItem::rowClicked()
{
    rowClickedAt (juce::Time::getMillisecondCounter());
}

void AudioTrackItem::rowClickedAt (juce::uint32 nowMs)
{
    // Unsigned subtraction stays right when the millisecond counter wraps: a click at 4294967196
    // followed by one at 100 gives 200, still a double click.
    const auto sinceLast = nowMs - lastClickTime;
    lastClickTime = nowMs;

    if (package == nullptr || delegate == nullptr)
        return;

    // Each click restarts the interval, so clicks at 1000, 1300 and 1600 toggle once and then
    // choose twice. The toggle made by the first click is not undone here.
    if (sinceLast < doubleClickInterval)
    {
        choose();
        return;
    }

    delegate->togglePreview (package);
    setPlaying (! playing);
    // The flag is written directly and reported once below; setHighlighted would send the same
    // report itself.
    highlighted = true;
    delegate->itemSelected (this);
    repaint();
}

void AudioTrackItem::choose()
{
    if (delegate != nullptr && package != nullptr)
        delegate->choosePackage (package);
}

void AudioTrackItem::timerCallback()
{
    if (delegate == nullptr || ! playing)
        return;

    overlay.setProgress (juce::jlimit (0.0f, 1.0f, delegate->getPreviewProgress()));

    // Ends the playing state when the preview stops without a click on this row; the controls then
    // stay visible only while hovered.
    if (! delegate->isPreviewPlaying())
        setPlaying (false);
}

void AudioTrackItem::mouseEnter (const juce::MouseEvent&)
{
    setHovered (true);
}

void AudioTrackItem::mouseExit (const juce::MouseEvent& e)
{
    // Moving from one child to another sends an exit and an enter; only
    // leaving the row's area ends the hover, so the controls do not flicker.
    if (getLocalBounds().contains (e.getEventRelativeTo (this).getPosition()))
        return;

    hovered = false;
    selectButton->setVisible (false);
    showPreviewControls();
    resized();
    repaint();
}

void AudioTrackItem::paint (juce::Graphics& g)
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());

    g.fillAll (chosen ? FixedColours::accent : (hovered ? hoveredRow : unchosenRow));

    g.setColour (separator);
    g.fillRect (0.0f, 0.0f, w, 1.0f);

    if (chosen)
    {
        // The hidden "Select" button still has its bounds from resized, so they serve as the frame
        // around the tick and "Selected".
        const auto frame = selectButton->getBounds().toFloat();
        g.setColour (juce::Colours::white);
        g.drawRoundedRectangle (frame.getX() + 0.5f, frame.getY() + 0.5f, juce::jmax (0.0f, frame.getWidth() - 1.0f),
                                juce::jmax (0.0f, frame.getHeight() - 1.0f), 8.0f, 1.5f);
    }

    if (highlighted)
    {
        g.setColour (juce::Colours::white);
        g.drawRect (juce::Rectangle<float> (1.0f, 1.0f, w - 1.0f, h - 1.0f), 1.0f);
    }
}

void AudioTrackItem::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    // Both squares share one centre: for h = 100 the artwork is 84 wide from (16, 8) and the
    // button 40 wide from (38, 30), both centred on (58, 50). The limits keep low rows from
    // getting negative sizes.
    const auto side = juce::jmax (h - 16, 0);
    const auto buttonSide = juce::jmax (h - 60, 0);

    artwork.setBounds (16, 8, side, side);
    previewButton.setBounds (38, 30, buttonSide, buttonSide);
    overlay.setBounds (artwork.getBounds());

    // The name is centred in the upper half with the chips below it: h = 100 gives n = 40, c = 30
    // and t = 5, so the name spans 5 to 45 and the chips 55 to 85.
    const auto n = static_cast<int> (h * 0.4);
    const auto c = static_cast<int> (h * 0.3);
    const auto t = h / 4 - n / 2;
    const auto x0 = artwork.getRight() + 16;
    const auto chipY = t + n + 10;

    nameLabel.setBounds (x0, t, w / 2, n);
    bpmChip.setBounds (x0, chipY, 70, c);

    const auto s = w - selectGroupInset;
    const auto g = (h - 40) / 2;
    selectButton->setBounds (s, g, 99, 40);
    tickImage.setBounds (s + 7, g + 10, 20, 20);
    selectedLabel.setBounds (s + 35, g, 56, 40);
    selectButton->setVisible (hovered && ! chosen);

    const auto limit = selectButton->isVisible() ? selectButton->getX() : w - 16;
    const auto& font = tagLabelFont();
    auto x = bpmChip.getRight() + 8;

    for (auto& chip : tagChips)
    {
        // Rounded up so the text is not cut, plus 20 pixels of room: a text 33.2 wide gives a chip
        // of 54.
        const auto chipWidth = static_cast<int> (std::ceil (font.getStringWidthFloat (chip->getText()))) + 20;

        // A chip that would reach the select group is hidden without advancing x, so a later,
        // narrower one may still fit: with s = 449 and x = 400, a 60 wide chip is skipped and a 40
        // wide one is placed.
        if (x + chipWidth >= s)
        {
            chip->setVisible (false);
            continue;
        }

        const auto placed = juce::jmin (chipWidth, juce::jmax (0, limit - x));
        chip->setBounds (x, chipY, placed, c);
        chip->setVisible (true);
        x += placed + 8;
    }

    creditsButton.setBounds (w - 36, (h - 20) / 2, 20, 20);
    rowButton.setBounds (getLocalBounds());
}

void AudioTrackItem::showPreviewControls()
{
    previewButton.setVisible (hovered || playing);
    overlay.setVisible (hovered || playing);
}
