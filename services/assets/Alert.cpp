/*
 * Turns a report into JUCE message box options and shows the box asynchronously, so the reporting
 * thread never waits for the user.
 */
#include "Alert.h"

void Alert::showAlert (AlertType type, std::string message)
{
    juce::MessageManager::callAsync ([type, text = std::move (message)]
                                     {
                                         showMessageBox (type, text);
                                     });
}

void Alert::showMessageBox (AlertType type, const std::string& message)
{
    juce::AlertWindow::showAsync (messageBoxOptions (type, message), nullptr);
}

juce::MessageBoxOptions Alert::messageBoxOptions (AlertType type, const std::string& message)
{
    // Title and text are decoded explicitly as UTF-8; the message goes in with its byte count, so
    // no terminator is searched for.
    return juce::MessageBoxOptions()
        .withIconType (juce::MessageBoxIconType::WarningIcon)
        .withTitle (juce::String::fromUTF8 (alertTitle (type).c_str()))
        .withMessage (juce::String::fromUTF8 (message.data(), static_cast<int> (message.size())))
        .withButton (TRANS ("OK"));
}
