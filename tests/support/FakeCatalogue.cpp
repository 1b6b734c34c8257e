/*
 * Builds two packages with their samples in memory and hands the list to the AssetManager. The
 * samples vector owns the samples, while the packages hold raw pointers to them, filled in by add.
 * Both lookups throw std::out_of_range for an unknown id, so a mistyped id ends the test instead
 * of yielding a null.
 */
#include "FakeCatalogue.h"

#include <stdexcept>
#include <utility>

FakeCatalogue::FakeCatalogue()
{
    // Room for both packages up front keeps the reference alpha valid when beta is added.
    packages.reserve (2);

    auto& alpha = packages.emplace_back();
    alpha.id = 7;
    alpha.name = "Alpha";
    alpha.tempo = 120;
    alpha.sonicLogo->id = 500;
    add (alpha, 1, SampleType::loop, { "kick", "snare" }, { "A", "B" });
    add (alpha, 2, SampleType::loop, { "bass" }, { "B", "C" });
    add (alpha, 3, SampleType::loop, { "piano" }, { "A" })->isTheme = true;
    add (alpha, 12, SampleType::event, { "cymbal" }, {});

    auto& beta = packages.emplace_back();
    beta.id = 9;
    beta.name = "Beta";
    beta.tempo = 90;
    beta.sonicLogo->id = 900;
    add (beta, 1, SampleType::loop, { "kick" }, { "X" });
    add (beta, 40, SampleType::loop, { "synth" }, { "X", "Y" });
    add (beta, 41, SampleType::event, {}, {});

    assets.packages = &packages;
    assets.selectedPackage = &packages.front();
}

Package& FakeCatalogue::package (int id)
{
    for (auto& p : packages)
        if (p.id == id)
            return p;

    throw std::out_of_range ("no such test package");
}

Sample* FakeCatalogue::sample (int packageId, int sampleId)
{
    for (auto* s : package (packageId).samples)
        if (s->id == sampleId)
            return s;

    throw std::out_of_range ("no such test sample");
}

Sample* FakeCatalogue::add (Package& package, int id, SampleType type, std::vector<std::string> instruments,
                            std::vector<std::string> parts)
{
    // Each sample has its own heap allocation, so the raw pointers in the packages survive when
    // this vector grows. The reference to the unique_ptr itself holds only until the next add.
    auto& sample = samples.emplace_back (std::make_unique<Sample> ("s" + std::to_string (id) + ".wav"));
    sample->id = id;
    sample->packId = package.id;
    sample->sampleType = type;
    sample->instruments = std::move (instruments);
    sample->parts = std::move (parts);
    package.samples.push_back (sample.get());
    return sample.get();
}
