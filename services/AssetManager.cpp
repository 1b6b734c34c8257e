#include "AssetManager.h"

AssetManager::AssetManager() = default;

AssetManager::~AssetManager() = default;

std::vector<Sample*> AssetManager::getShuffledSamples() const
{
    if (selectedPackage == nullptr)
        return {};

    auto samples = selectedPackage->samples;
    shuffleSamples (samples);
    return samples;
}

Sample* AssetManager::findSampleById (int id) const
{
    // Ids are unique within a package, so the package's own order gives the
    // same answer as a shuffled copy, without a random_device read for every
    // event the score reader resolves.
    if (selectedPackage == nullptr)
        return nullptr;

    for (auto* sample : selectedPackage->samples)
        if (sample != nullptr && sample->id == id)
            return sample;

    return nullptr;
}
