#include "MenuBarLookAndFeel.h"

#include "ui/look/AppFonts.h"
#include "ui/look/LookDrawing.h"
#include "ui/look/Palette.h"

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
}

void MenuBarLookAndFeel::getIdealPopupMenuItemSize (const juce::String&, bool isSeparator, int, int& idealWidth,
                                                    int& idealHeight)
{
    idealWidth = 200;
    idealHeight = isSeparator ? 6 : 30;
}
