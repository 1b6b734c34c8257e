#pragma once

#include <string>

/** The kind of a problem found while reading the catalogue; it chooses the
    title of the box that shows it. */
enum class AlertType : int
{
    UnknownSampleType = 0,      ///< a sample's type or sub-type name is not in its table
    UnreferencedAudioFile = 1,
    JsonError = 2               ///< a catalogue record that cannot be used as it stands
};

/** The title shown for a kind of alert: "Unknow Sample Type",
    "Unreferenced Audio File" or "Json Error"; the empty text for a value
    outside the three. */
std::string alertTitle (AlertType type);

/**
    The error reporter handed to the catalogue documents.

    This base ignores every report; Alert shows them to the user. Callable
    from any thread, returns at once.
*/
class AlertBase
{
public:
    AlertBase() = default;
    virtual ~AlertBase() = default;

    /** Reports one problem. The base does nothing. */
    virtual void showAlert (AlertType type, std::string message);

    AlertBase (const AlertBase&) = default;
    AlertBase& operator= (const AlertBase&) = default;
};
