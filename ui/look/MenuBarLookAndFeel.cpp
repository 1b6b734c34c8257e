#include "MenuBarLookAndFeel.h"

#include "ui/look/AppFonts.h"
#include "ui/look/LookDrawing.h"
#include "ui/look/Palette.h"

#include <cmath>

namespace
{
/** Menus are this wide at least. */
constexpr int minimumMenuWidth = 200;

/** The shortcut text ends this far inside the text area's right edge, as
    far as the name starts inside its left. */
constexpr float shortcutInset = 6.0f;

/** Room beside an item's measured text: the 3 px inset of its highlight and
    the 6 px before the name and after the shortcut on either side, and a
    gap between name and shortcut beyond the three spaces measured. */
constexpr int textMargins = 2 * (3 + 6) + 24;
} // namespace

void MenuBarLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    lookDrawing::fillRounded (g, lookDrawing::box (2.0f, 2.0f, (float) width - 4.0f, (float) height - 4.0f), 8.0f,
                              Palette::outline.withAlpha ((juce::uint8) 0xf2));
}

void MenuBarLookAndFeel::drawPopupMenuItemWithOptions (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                       bool isHighlighted, const juce::PopupMenu::Item& item,
                                                       const juce::PopupMenu::Options&)
{
    const auto r = area.toFloat().reduced (3.0f);

    if (item.isSeparator)
    {
        g.setColour (Palette::background);
        g.drawLine (r.getX() + 3.0f, r.getCentreY(), r.getRight() - 3.0f, r.getCentreY(), 1.0f);
    }
    else if (isHighlighted && item.isEnabled)
    {
        lookDrawing::fillRounded (g, r, 8.0f, FixedColours::accent);
    }

    const auto textColour = item.isEnabled ? Palette::text : Palette::secondaryText;

    if (item.subMenu != nullptr)
        lookDrawing::strokeChevron (g, { r.getRight() - 12.0f, r.getCentreY() - 4.0f },
                                    { r.getRight() - 8.0f, r.getCentreY() },
                                    { r.getRight() - 12.0f, r.getCentreY() + 4.0f }, 2.0f, textColour);

    g.setFont (getAppFont (7));
    g.setColour (textColour);
    g.drawFittedText (item.isSeparator ? juce::String() : item.text, (int) (r.getX() + 6.0f), (int) r.getY(),
                      (int) r.getWidth(), (int) r.getHeight(), juce::Justification::left, 1, 0.0f);

    if (item.isSeparator || item.shortcutKeyDescription.isEmpty())
        return;

    // The shortcut sits at the right, dimmer than the name except on the
    // highlight.
    g.setColour (isHighlighted && item.isEnabled ? Palette::text : Palette::secondaryText);
    g.drawFittedText (item.shortcutKeyDescription, (int) (r.getX() + 6.0f), (int) r.getY(),
                      (int) (r.getWidth() - 2.0f * shortcutInset), (int) r.getHeight(), juce::Justification::right,
                      1, 1.0f);
}

void MenuBarLookAndFeel::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int, int& idealWidth,
                                                    int& idealHeight)
{
    // The text is the item's name, and its shortcut after three spaces when
    // it has one: wider than the usual width, the menu widens to keep the
    // two apart.
    const auto needed = (int) std::ceil (getAppFont (7).getStringWidthFloat (text)) + textMargins;
    idealWidth = isSeparator ? minimumMenuWidth : juce::jmax (minimumMenuWidth, needed);
    idealHeight = isSeparator ? 6 : 30;
}

juce::Component* MenuBarLookAndFeel::getParentComponentForMenuOptions (const juce::PopupMenu::Options& options)
{
    if (auto* parent = options.getParentComponent())
        return parent;

    if (auto* target = options.getTargetComponent())
        return target->getTopLevelComponent();

    return nullptr;
}

void MenuBarLookAndFeel::preparePopupMenuWindow (juce::Component& menu)
{
    if (menu.getParentComponent() != nullptr)
        menu.setOpaque (false);
}

void MenuBarLookAndFeel::drawResizableFrame (juce::Graphics&, int, int, const juce::BorderSize<int>&)
{
}
