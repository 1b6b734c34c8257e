/*
 * Runs one catalogue input through the five documents in stages: build, check names and tempos,
 * link samples to packs, merge addresses. A document whose text is refused becomes null, and the
 * stages that need it are skipped while the others still run. The samples live outside the
 * documents, in one static list that the redirected keepCatalogueSample fills, so the order of
 * cleanup matters.
 */
#include "CatalogueReading.h"

#include "model/catalogue/AlertBase.h"
#include "model/catalogue/AudioDataWrapper.h"
#include "model/catalogue/CatalogueJson.h"
#include "model/catalogue/FxPacksWrapper.h"
#include "model/catalogue/FxSampleWrapper.h"
#include "model/catalogue/PackagesWrapper.h"
#include "model/catalogue/Sample.h"
#include "model/catalogue/TagsWrapper.h"

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <vector>

namespace
{
/** The samples of the current input. The program keeps every catalogue
    sample until it ends; over a million inputs that would be millions, so
    the fuzz targets are linked with keepCatalogueSample redirected here
    (see fuzz/CMakeLists.txt), and the samples go when the input is done. */
std::vector<std::unique_ptr<Sample>>& samplesOfThisInput()
{
    // Static because the redirected function receives nothing but the sample, yet must reach the
    // same list as the cleanup.
    static std::vector<std::unique_ptr<Sample>> samples;
    return samples;
}

// Null stands for a text refused with one of the three handled exception types; callers test for
// it before use. Other exceptions pass through to the fuzzer.
template <typename Document>
std::unique_ptr<Document> readDocument (const std::string& text, AlertBase& alert)
{
    try
    {
        return std::make_unique<Document> (text, &alert);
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

    return nullptr;
}

// Accepts null so that callers can pass a readDocument result untested. A refused address text
// ends this merge but not the run.
void merge (JsonWrapper* document, const std::string& text)
{
    if (document == nullptr)
        return;

    try
    {
        document->updateFromJson (text);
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
}

void readAndCheck (const CatalogueTexts& texts)
{
    AlertBase alert;
    auto packages = readDocument<PackagesWrapper> (texts.packages, alert);
    auto samples = readDocument<AudioDataWrapper> (texts.samples, alert);
    auto tags = readDocument<TagsWrapper> (texts.tagCollections, alert);
    auto fxPacks = readDocument<FxPacksWrapper> (texts.fxPacks, alert);
    auto fxSamples = readDocument<FxSampleWrapper> (texts.fxSamples, alert);

    if (samples != nullptr)
        for (const auto* sample : samples->samples)
            check (isSafeAssetFileName (sample->name));

    if (fxSamples != nullptr)
        for (const auto* sample : fxSamples->samples)
            check (isSafeAssetFileName (sample->name));

    if (packages != nullptr)
    {
        for (auto& package : packages->packages)
        {
            check (package.tempo > 0);
            check (isSafeAssetFileName (package.sonicLogo->name) && isSafeAssetFileName (package.preview->name)
                   && isSafeAssetFileName (package.imageName));

            if (samples != nullptr)
                samples->linkSamplesToPackage (package);

            for (const auto* sample : package.samples)
                check (sample->packId == package.id);

            if (tags != nullptr)
                package.updateSortedTags (&tags->collections);
        }
    }

    if (fxPacks != nullptr && fxSamples != nullptr)
    {
        for (auto& pack : fxPacks->fxPacks)
        {
            fxSamples->linkSamplesToFxPack (pack);

            for (const auto* sample : pack.samples)
                check (sample->packId == pack.id);
        }
    }

    // Each merge has its own handlers, so a refused package text does not keep the sample
    // addresses from being read.
    merge (packages.get(), texts.packageUrls);
    merge (samples.get(), texts.sampleUrls);
    merge (fxSamples.get(), texts.fxSampleUrls);
}
} // namespace

// The redirected keepCatalogueSample (linked with --wrap).
Sample* keptForThisInput (std::unique_ptr<Sample> sample) __asm__ ("__wrap__Z19keepCatalogueSampleSt10unique_ptrI6SampleSt14default_deleteIS0_EE");

Sample* keptForThisInput (std::unique_ptr<Sample> sample)
{
    // The list owns the sample. The returned pointer survives growth of the vector, because only
    // the unique_ptr moves, not the Sample.
    auto& samples = samplesOfThisInput();
    samples.push_back (std::move (sample));
    return samples.back().get();
}

void readCatalogueAsTheAssetManagerDoes (const CatalogueTexts& texts)
{
    // The documents are locals of readAndCheck and are gone when it returns, so clearing the
    // samples afterwards leaves no document with dangling pointers.
    readAndCheck (texts);
    samplesOfThisInput().clear();
}

void check (bool condition)
{
    // Unlike assert, this still runs when NDEBUG is defined.
    if (! condition)
        std::abort();
}
