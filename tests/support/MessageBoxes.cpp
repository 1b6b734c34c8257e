#include "MessageBoxes.h"

#include "support/AssetTestSupport.h"

namespace messageBoxes
{
namespace
{
juce::TextButton* findButton (juce::AlertWindow& box, const juce::String& text)
{
    for (auto* child : box.getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
            if (button->getButtonText() == text)
                return button;

    return nullptr;
}

bool isShowing (const juce::AlertWindow* box)
{
    const auto boxes = findAll();
    return std::find (boxes.begin(), boxes.end(), box) != boxes.end();
}
} // namespace

juce::String messageOf (const juce::AlertWindow& box)
{
    // The window keeps its message private; it describes itself to
    // accessibility clients as "<title>. <message>".
    const auto prefix = box.getName() + ". ";
    const auto description = box.getDescription();
    return description.startsWith (prefix) ? description.substring (prefix.length()) : description;
}

std::vector<juce::AlertWindow*> findAll()
{
    std::vector<juce::AlertWindow*> boxes;
    auto& desktop = juce::Desktop::getInstance();

    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* box = dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i)))
            if (box->isVisible())
                boxes.push_back (box);

    return boxes;
}

juce::StringArray buttonTexts (const juce::AlertWindow& box)
{
    std::vector<juce::TextButton*> buttons;

    for (auto* child : box.getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
            buttons.push_back (button);

    std::sort (buttons.begin(), buttons.end(), [] (auto* a, auto* b)
               { return a->getX() < b->getX(); });

    juce::StringArray texts;

    for (auto* button : buttons)
        texts.add (button->getButtonText());

    return texts;
}

juce::AlertWindow* waitFor (const juce::String& message, int timeoutMs)
{
    juce::AlertWindow* found = nullptr;

    pumpUntil (
        [&]
        {
            for (auto* box : findAll())
                if (messageOf (*box) == message)
                    found = box;

            return found != nullptr;
        },
        timeoutMs);

    return found;
}

bool press (juce::AlertWindow& box, const juce::String& buttonText, int timeoutMs)
{
    auto* button = findButton (box, buttonText);

    if (button == nullptr)
        return false;

    const juce::Component::SafePointer<juce::AlertWindow> watched (&box);
    button->triggerClick();
    return pumpUntil ([&]
                      { return watched == nullptr || ! isShowing (watched.getComponent()); },
                      timeoutMs);
}

bool answer (const juce::String& message, const juce::String& buttonText, int timeoutMs)
{
    auto* box = waitFor (message, timeoutMs);
    return box != nullptr && press (*box, buttonText, timeoutMs);
}

juce::StringArray showingMessages()
{
    juce::StringArray messages;

    for (auto* box : findAll())
        messages.add (messageOf (*box));

    return messages;
}
} // namespace messageBoxes
