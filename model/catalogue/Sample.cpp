/*
 * Reads a sample from its catalogue element, translates its type names and gives accepted samples
 * a home for the whole run. A constructor that throws leaves nothing behind, since storing is a
 * separate, later step. The three name functions share lookUpOrAlert, which reports an unlisted
 * text and still returns the enum's 0, so an unknown type does not stop the reading.
 */
#include "Sample.h"

#include "model/catalogue/CatalogueJson.h"
#include "model/catalogue/AlertBase.h"

#include <mutex>

Sample::Sample (std::string fileName)
    : name (std::move (fileName))
{
}

Sample::Sample (nlohmann::json element, AlertBase* alert)
{
    // The order of the steps is the order of the alerts one element raises.
    name = getJsonString (element, "name");
    // The name is already read, so the alert can tell which file is meant.
    sampleType = sampleTypeFromName (getJsonString (element, "type"), alert, name);

    const auto subType = getJsonString (element, "subType");

    // The sub-type is looked up in the table its type selects; with an unknown type it is ignored
    // and raises no second alert.
    if (sampleType == SampleType::loop)
        loopType = loopTypeFromName (subType, alert, name);
    else if (sampleType == SampleType::event)
        eventType = eventTypeFromName (subType, alert, name);

    id = getJsonInt (element, "id");
    packId = getJsonInt (element, "package");
    loopIn = parseScoreTime (getJsonString (element, "loopIn"));
    loopOut = parseScoreTime (getJsonString (element, "loopOut"));
    gain = static_cast<float> (getJsonInt (element, "gain"));
    parts = splitString (getJsonString (element, "parts"), ';');
    instruments = splitString (getJsonString (element, "instruments"), ';');
    riserPoint = parseScoreTime (getJsonString (element, "riserPoint"));
    isTheme = getJsonBool (element, "isTheme");

    transients.clear();

    // "0;480;960" gives 0, 480, 960. std::stoi throws std::invalid_argument for a token without a
    // leading number and std::out_of_range beyond int, and either one ends the construction.
    for (const auto& token : splitString (getJsonString (element, "transients"), ';'))
        transients.push_back (static_cast<int64_t> (std::stoi (token)));
}

Sample* keepCatalogueSample (std::unique_ptr<Sample> sample)
{
    // Never freed: catalogue samples must outlive every pointer to them, and
    // the store stays reachable so that leak checkers do not report them.
    static auto* const store = new std::vector<std::unique_ptr<Sample>>();
    static std::mutex storeLock;

    // Held until the pointer has been read, since another thread's push_back could otherwise
    // change what back() refers to.
    const std::lock_guard<std::mutex> lock (storeLock);
    // When the vector grows it moves the unique_ptrs, not the samples, so pointers handed out
    // earlier stay valid.
    store->push_back (std::move (sample));
    return store->back().get();
}

namespace
{
template <typename Enum>
Enum lookUpOrAlert (const std::map<std::string, Enum>& table, const std::string& name,
                    AlertBase* alert, const std::string& fileName)
{
    const auto found = table.find (name);

    if (found != table.end())
        return found->second;

    // The alert target is optional; without one an unlisted text gives 0 silently.
    if (alert != nullptr)
        alert->showAlert (AlertType::UnknownSampleType, "File : " + fileName + " / type : " + name);

    // Value-initialising the enum gives 0, which is unknown in each of the tables used here.
    return Enum {};
}
} // namespace

SampleType sampleTypeFromName (std::string name, AlertBase* alert, std::string fileName)
{
    return lookUpOrAlert (sampleTypeNames, name, alert, fileName);
}

LoopType loopTypeFromName (std::string name, AlertBase* alert, std::string fileName)
{
    return lookUpOrAlert (loopTypeNames, name, alert, fileName);
}

EventType eventTypeFromName (std::string name, AlertBase* alert, std::string fileName)
{
    return lookUpOrAlert (eventTypeNames, name, alert, fileName);
}
