#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The look of a search field (the package selector's search box, and with
    `showIcon` false and `cornerSize` 8 the snapshot name field): a dark
    rounded field (corner 20 always) with a 1-px outline of corner
    `cornerSize` and, when `showIcon`, the magnifier in a square of half the
    field's height near its left end. Message thread only.
*/
class SearchBarLookAndFeel : public juce::LookAndFeel_V4
{
public:
    /** Loads the magnifier through the framework's image cache. */
    SearchBarLookAndFeel();

    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;

    /** Draws the magnifier; the owner repaints the field after a change. */
    bool showIcon = true;
    /** The outline's corner size in pixels (the background keeps 20). */
    float cornerSize = 20.0f;
    /** The magnifier (80 x 80). */
    juce::Image icon;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SearchBarLookAndFeel)
};
