/*
 * Finds JUCE alert windows among the top-level windows and answers them from the test's own
 * thread. The lookups build on openBoxes, which reads the desktop afresh at each call, so no list
 * goes stale here. Boxes open, react and close through messages, so waitFor, press and closeAll
 * run the message loop themselves.
 */
#include "MessageBoxes.h"

namespace messageboxes
{
std::vector<juce::AlertWindow*> openBoxes()
{
    std::vector<juce::AlertWindow*> boxes;

    for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
        if (auto* box = dynamic_cast<juce::AlertWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)))
            boxes.push_back (box);

    return boxes;
}

juce::StringArray openTitles()
{
    juce::StringArray titles;

    for (auto* box : openBoxes())
        titles.add (box->getName());

    return titles;
}

juce::AlertWindow* find (const juce::String& title)
{
    for (auto* box : openBoxes())
        if (box->getName() == title)
            return box;

    return nullptr;
}

juce::AlertWindow* waitFor (const juce::String& title, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (juce::Time::getMillisecondCounter() < end)
    {
        if (auto* box = find (title))
            return box;

        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    }

    // One last look, for a box opened in the final turn of the loop or a timeout of 0.
    return find (title);
}

namespace
{
std::vector<juce::Button*> buttonsOf (juce::AlertWindow& box)
{
    std::vector<juce::Button*> buttons;

    for (auto* child : box.getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
            buttons.push_back (button);

    return buttons;
}
} // namespace

bool press (juce::AlertWindow& box, const juce::String& buttonText)
{
    for (auto* button : buttonsOf (box))
    {
        if (button->getButtonText() == buttonText)
        {
            button->triggerClick();
            // triggerClick only posts the click, so the loop has to run for it to arrive. The box
            // may be gone afterwards; do not use it after a true result.
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
            return true;
        }
    }

    return false;
}

juce::String message (juce::AlertWindow& box)
{
    const auto description = box.getDescription();
    // JUCE puts the title before the text: "Velmora. Save changes?" gives "Save changes?".
    const auto prefix = box.getName() + ". ";
    return description.startsWith (prefix) ? description.substring (prefix.length()) : description;
}

bool pressKey (juce::AlertWindow& box, const juce::KeyPress& key)
{
    // keyPressed is public in Component, and the virtual call still reaches the box's own handler.
    return static_cast<juce::Component&> (box).keyPressed (key);
}

juce::StringArray buttonTexts (juce::AlertWindow& box)
{
    juce::StringArray texts;

    for (auto* button : buttonsOf (box))
        texts.add (button->getButtonText());

    return texts;
}

juce::Image snapshotWithBoxes (juce::Component& component)
{
    auto& window = *component.getTopLevelComponent();
    auto image = window.createComponentSnapshot (window.getLocalBounds());
    juce::Graphics g (image);

    // Boxes are windows of their own and missing from the snapshot. Screen positions give the
    // offset: a window at (100, 100) and a box at (150, 180) put it at (50, 80).
    for (auto* box : openBoxes())
        g.drawImageAt (box->createComponentSnapshot (box->getLocalBounds()),
                       box->getScreenX() - window.getScreenX(), box->getScreenY() - window.getScreenY());

    return image;
}

void closeAll()
{
    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();

    // Cancelled boxes close through later messages; the limit of 100 turns, about a second, keeps
    // a stuck box from hanging the test.
    for (int i = 0; i < 100 && ! openBoxes().empty(); ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
}
} // namespace messageboxes
