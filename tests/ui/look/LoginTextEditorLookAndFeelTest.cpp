/*
 * Draws a sign-in field's background and outline into an image and samples the centre, two edges
 * and a corner. The second test needs a real window, because the outline depends on keyboard
 * focus; it draws the same field before and after focusing it and compares the two edge colours.
 */
#include "ui/look/LoginTextEditorLookAndFeel.h"

#include "support/BareXServer.h"
#include "support/LookTestSupport.h"
#include "ui/look/Palette.h"

#include <gtest/gtest.h>

using looktest::colourNear;
using looktest::paint;

namespace
{
juce::Image drawField (LoginTextEditorLookAndFeel& look, juce::TextEditor& editor)
{
    return paint (300, 40, [&] (juce::Graphics& g)
    {
        look.fillTextEditorBackground (g, 300, 40, editor);
        look.drawTextEditorOutline (g, 300, 40, editor);
    });
}
} // namespace

TEST (LoginTextEditorLookAndFeel, DarkFieldWithOutline)
{
    LoginTextEditorLookAndFeel look;
    juce::TextEditor editor;
    editor.setSize (300, 40);

    const auto image = drawField (look, editor);
    EXPECT_TRUE (colourNear (image.getPixelAt (150, 20), Palette::background, 0));
    EXPECT_TRUE (colourNear (image.getPixelAt (150, 0), Palette::outline, 0x30));
    EXPECT_TRUE (colourNear (image.getPixelAt (0, 20), Palette::outline, 0x30));
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);
}

TEST (LoginTextEditorLookAndFeelDisplay, FocusedFieldOutlineTurnsLighter)
{
    // Focus needs a display; without one the test is skipped, not failed.
    if (! prepareBareXServer())
        GTEST_SKIP() << "needs an X display (run under xvfb-run)";

    LoginTextEditorLookAndFeel look;
    looktest::DesktopWindow window (320, 60);
    juce::TextEditor editor;
    window.content().addAndMakeVisible (editor);
    editor.setBounds (10, 10, 300, 40);

    // The edge pixel is only partly covered by the line, so its alpha is forced to opaque and the
    // colour channels alone are compared.
    const auto outlineAt = [&] { return drawField (look, editor).getPixelAt (150, 0).withAlpha ((juce::uint8) 0xff); };
    // Focus is first put on the window's content, so the editor surely lacks it when the first
    // colour is taken.
    ASSERT_TRUE (looktest::DesktopWindow::focus (window.content()));
    const auto before = outlineAt();

    ASSERT_TRUE (looktest::DesktopWindow::focus (editor));
    const auto focused = outlineAt();

    // 0xff393c55 against 0xff262945, as far as the half-pixel line shows it.
    EXPECT_GT (focused.getRed(), before.getRed() + 4);
    // The full colours are 16 apart in blue (0x45 to 0x55) and 19 in red; a rise of more than 4 is
    // enough.
    EXPECT_GT (focused.getBlue(), before.getBlue() + 4);
}
