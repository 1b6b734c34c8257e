#pragma once

#include "model/catalogue/Package.h"
#include "model/project/Section.h"

#include "support/ArrangerCatalogue.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

/**
    The generated test catalogue for the benchmarks, written once per process
    into a temporary folder that stays until the process ends (the renderer
    reads its sample files), with its 120 bpm package picked out.

    Its sounds are mono in stereo files (both channels alike). The stereo
    variant rewrites every sample file of the folder with a right channel of
    its own (the left at 3/4 of its level), as true stereo recordings are.
*/
struct BenchCatalogue
{
    enum class Channels
    {
        asGenerated,
        distinct
    };

    explicit BenchCatalogue (Channels channels = Channels::asGenerated);
    ~BenchCatalogue();

    std::unique_ptr<ArrangerCatalogue> catalogue;
    Package* package = nullptr;
    juce::File files;
};

/** The process's one bench catalogue, made on first use. */
BenchCatalogue& benchCatalogue();

/** The process's one bench catalogue of true stereo sounds, made on first use. */
BenchCatalogue& stereoBenchCatalogue();

/** Sections every 16 s (32 beats at 120 bpm) through the types, the last a
    Sonic Logo; the five sections of a new project for one minute. */
std::vector<Section> benchSections (const Package& package, double seconds);
