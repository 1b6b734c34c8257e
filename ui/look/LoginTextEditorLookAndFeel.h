#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The look of the sign-in page's two text fields: a dark rounded field
    (corner 8) with a 1-px outline that turns lighter (0xff393c55) while the
    field holds the keyboard focus. Message thread only.
*/
class LoginTextEditorLookAndFeel : public juce::LookAndFeel_V4
{
public:
    LoginTextEditorLookAndFeel() = default;

    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LoginTextEditorLookAndFeel)
};
