#pragma once

#include "model/catalogue/AlertBase.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

/**
    The alert reporter the asset manager hands to the catalogue documents: each
    report becomes an asynchronous warning box with a single "OK" button.

    showAlert may be called from any thread; it posts the report to the
    message thread and returns at once. A posted report carries its type and
    message by value, so it stays valid when this object is gone. Reports are
    shown in posting order, each in a box of its own; none waits for an
    earlier box to close.
*/
class Alert : public AlertBase
{
public:
    Alert() = default;

    void showAlert (AlertType type, std::string message) override;

    /** Shows the box of one report. Message thread only. */
    static void showMessageBox (AlertType type, const std::string& message);

    /** What the box of a report shows: warning icon, the type's title, the
        message as its text and one "OK" button. */
    static juce::MessageBoxOptions messageBoxOptions (AlertType type, const std::string& message);

private:
    JUCE_LEAK_DETECTOR (Alert)
};
