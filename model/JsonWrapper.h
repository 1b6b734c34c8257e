#pragma once

#include <juce_core/juce_core.h>
#include <nlohmann/json.hpp>

#include <string>

class AlertBase;

/**
    Base of the catalogue documents: each is built from one JSON text of the
    web service and owns the records read from it.

    The text is parsed by the constructor. Derived documents visit the parsed
    value the way the JSON library iterates it: the elements of an array in
    order, the member values of an object in byte order of their names, any
    other value once, null not at all.

    Built, linked and merged on the asset manager's worker thread, never two
    operations at once on one document. No lock.
*/
class JsonWrapper
{
public:
    /** Parses the text and keeps the alert target (not owned).
        @throws nlohmann::json::parse_error when the text is not one JSON value */
    JsonWrapper (std::string text, AlertBase* alertTarget);
    virtual ~JsonWrapper() = default;

    /** Merges a text of download information into the records. The base
        ignores it. */
    virtual void updateFromJson (std::string text);

    nlohmann::json json;            ///< the parsed text, kept for the document's life
    AlertBase* alert = nullptr;     ///< where problems of the records are reported

private:
    JUCE_DECLARE_NON_COPYABLE (JsonWrapper)
};

/** Reports a record that the documents refuse because using it would be
    unsafe (a file name leaving its folder, a tempo that is not positive):
    one AlertType::JsonError alert with the message. */
void reportRefusedRecord (AlertBase* alert, const std::string& message);
