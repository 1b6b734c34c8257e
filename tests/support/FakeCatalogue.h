#pragma once

#include "model/catalogue/Package.h"
#include "model/catalogue/Sample.h"
#include "services/assets/AssetManager.h"

#include <memory>
#include <string>
#include <vector>

/**
    Two small packages for the project model's tests, with an asset manager
    that lists them and has the first one selected. No files, no network.

    Package 7 "Alpha" (120 bpm): loops 1 (drums: kick, snare; parts A, B),
    2 (bass: bass; parts B, C), 3 (theme melody: piano; part A), event 12
    (crash), sonic logo 500.
    Package 9 "Beta" (90 bpm): loop 1, loop 40, event 41, sonic logo 900.
    Ids 1 exist in both packages, so a test sees which package resolved them.
*/
struct FakeCatalogue
{
    FakeCatalogue();

    Package& package (int id);
    Sample* sample (int packageId, int sampleId);
    Sample* sonicLogo (int packageId)   { return package (packageId).sonicLogo.get(); }

    std::vector<std::unique_ptr<Sample>> samples;
    std::vector<Package> packages;
    AssetManager assets;

private:
    Sample* add (Package& package, int id, SampleType type, std::vector<std::string> instruments,
                 std::vector<std::string> parts);
};
