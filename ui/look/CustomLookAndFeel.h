#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The application's own look: the framework's dark V4 scheme, with buttons,
    alert windows, popup menus and the menu bar, combo boxes, linear sliders
    and call-out boxes drawn flat and rounded in the palette's colours and the
    application fonts (ui/look/AppFonts.h). The main component makes one the
    framework's default look, and each page sets one on itself; the
    specialised looks of single widgets derive from it or from
    juce::LookAndFeel_V4 directly.

    Popup menus drawn with this look have a transparent background colour, so
    only the rounded body that drawPopupMenuBackground paints is seen; a
    call-out box on the desktop shows only its rounded outline. Where the
    system cannot show windows through (an X server without a compositing
    window manager), a menu's window is opaque and JUCE fills it white
    first, and a box's window shows black where nothing is painted: the
    corners outside the body are then painted in the page background colour
    instead, the colour that lies behind them.

    Text in the framework's default sans-serif font (a label or editor that
    was given no font of its own, the framework's own windows) is set in the
    embedded faces too: Semi Bold when bold, Medium otherwise. So the system's
    fonts are never looked up for it (on Linux that first lookup reads every
    installed font file).

    A button that holds the keyboard focus (a message box's buttons, the
    sign-in button) gets a 1-px ring in the focused text fields' outline
    colour, 0xff393c55; nothing else of its drawing changes.

    Message thread only, like all drawing.
*/
class CustomLookAndFeel : public juce::LookAndFeel_V4
{
public:
    /** The V4 dark scheme with a transparent popup-menu background. */
    CustomLookAndFeel();
    ~CustomLookAndFeel() override = default;

    //==============================================================================
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;

    //==============================================================================
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&,
                         bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&,
                           bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawDrawableButton (juce::Graphics&, juce::DrawableButton&,
                             bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    //==============================================================================
    /** The V4 box, placed as it shows over the middle of the program's main
        window and inside the work area (platform::placeDialog), whatever
        component it was made for. */
    juce::AlertWindow* createAlertWindow (const juce::String& title, const juce::String& message,
                                          const juce::String& button1, const juce::String& button2,
                                          const juce::String& button3, juce::MessageBoxIconType iconType,
                                          int numButtons, juce::Component* associatedComponent) override;
    void drawAlertBox (juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea,
                       juce::TextLayout&) override;
    int getAlertWindowButtonHeight() override;
    juce::Font getAlertWindowTitleFont() override;
    juce::Font getAlertWindowMessageFont() override;
    juce::Font getAlertWindowFont() override;

    //==============================================================================
    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    /** What a menu paints: drawPopupMenuBackground; in a window of its own,
        over the page background colour where windows cannot be seen
        through. */
    void drawPopupMenuBackgroundWithOptions (juce::Graphics&, int width, int height,
                                             const juce::PopupMenu::Options&) override;
    void drawPopupMenuItemWithOptions (juce::Graphics&, const juce::Rectangle<int>& area, bool isHighlighted,
                                       const juce::PopupMenu::Item& item, const juce::PopupMenu::Options&) override;
    /** Every item is 40 px high; the width stays as the framework gives it. */
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;

    void drawMenuBarBackground (juce::Graphics&, int width, int height, bool isMouseOverBar,
                                juce::MenuBarComponent&) override;
    int getDefaultMenuBarHeight() override;
    /** 60 px for every item, whatever its text. */
    int getMenuBarItemWidth (juce::MenuBarComponent&, int itemIndex, const juce::String& itemText) override;
    juce::Font getMenuBarFont (juce::MenuBarComponent&, int itemIndex, const juce::String& itemText) override;
    void drawMenuBarItem (juce::Graphics&, int width, int height, int itemIndex, const juce::String& itemText,
                          bool isMouseOverItem, bool isMenuOpen, bool isMouseOverBar,
                          juce::MenuBarComponent&) override;

    //==============================================================================
    /** Draws the frame, the chevron and the box's text itself (from x = height
        + 1): the box's own label is never positioned and keeps zero size. */
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown,
                       int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;

    //==============================================================================
    /** A thin track with a marker at the position and the times of the value
        and of the maximum (formatTime) under its two ends. */
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPos, float minSliderPos, float maxSliderPos,
                           juce::Slider::SliderStyle, juce::Slider&) override;
    /** The slider takes the whole component; there is no text box. */
    juce::Slider::SliderLayout getSliderLayout (juce::Slider&) override;

    //==============================================================================
    void drawCallOutBoxBackground (juce::CallOutBox&, juce::Graphics&, const juce::Path&, juce::Image&) override;
    int getCallOutBoxBorderSize (const juce::CallOutBox&) override;
    float getCallOutBoxCornerSize (const juce::CallOutBox&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CustomLookAndFeel)
};

/** A time in seconds as the text MM:SS:CC: whole minutes (two digits or more),
    seconds and hundredths, each truncated ("01:01:25" for 61.257 s). A
    negative or non-finite time gives "00:00:00". */
juce::String formatTime (double seconds);
