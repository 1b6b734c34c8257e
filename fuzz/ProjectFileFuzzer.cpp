// Feeds arbitrary bytes to the project-file reader. A file that does not
// open must leave the controller exactly as it was; a file that opens must
// save to a text that opens again, unchanged from then on.

#include "model/project/ProjectDataController.h"
#include "services/files/ProjectFile.h"
#include "support/FakeCatalogue.h"

#include <cstdint>
#include <cstdlib>
#include <stdexcept>

namespace
{
bool tryRead (ProjectDataController& controller, const nlohmann::json& document)
{
    try
    {
        controller.fromJson (document);
        return true;
    }
    catch (const nlohmann::json::exception&)
    {
    }
    catch (const std::invalid_argument&)
    {
    }
    catch (const std::out_of_range&)
    {
    }

    return false;
}

void check (bool condition)
{
    if (! condition)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static FakeCatalogue catalogue;
    catalogue.assets.selectedPackage = &catalogue.packages.front();

    ProjectDataController controller (&catalogue.assets);
    const auto untouched = controller.toJson().dump();

    const auto document = parseProjectText (juce::MemoryBlock (data, size));

    if (! document.has_value())
        return 0;

    if (! tryRead (controller, *document))
    {
        check (controller.toJson().dump() == untouched);
        check (catalogue.assets.selectedPackage == &catalogue.packages.front());
        return 0;
    }

    const auto saved = controller.toJson().dump();
    const auto reopened = parseProjectText (juce::MemoryBlock (saved.data(), saved.size()));
    check (reopened.has_value() && tryRead (controller, *reopened));

    const auto savedAgain = controller.toJson().dump();
    check (tryRead (controller, nlohmann::json::parse (savedAgain)));
    check (controller.toJson().dump() == savedAgain);
    return 0;
}
