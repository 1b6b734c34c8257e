#pragma once

#include <juce_core/juce_core.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

class AlertBase;
struct Sample;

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

/** Keeps a sample read from the catalogue for the whole run and adds it to a
    document's list, unless its file name could leave the asset store: such a
    record is refused with reportRefusedRecord and dropped. */
void keepSampleIfSafe (std::vector<Sample*>& samples, std::unique_ptr<Sample> sample, AlertBase* alert);

/** Which samples a download address goes to when several share an id. */
enum class UrlMerge
{
    everyMatch,
    firstMatch
};

/** Merges the {"id", "sampleUrl"} elements of a download text into the
    samples with that id; an empty or missing URL changes nothing.
    @throws nlohmann::json::parse_error, nlohmann::json::type_error */
void mergeSampleUrls (const std::vector<Sample*>& samples, const std::string& text, UrlMerge which);
