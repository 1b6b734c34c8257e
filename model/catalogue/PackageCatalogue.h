#pragma once

#include "model/catalogue/Package.h"

#include <vector>

/**
    The catalogue's packages and the user's choice among them, as the model
    needs them: reading a project finds its package and samples here, and the
    audio kernel makes the music from the selected package.

    The asset manager is one (it fills both members when it reads and
    validates the catalogue); tests may fill one directly. Read and written on
    the message thread, like the asset manager's selection.
*/
class PackageCatalogue
{
public:
    PackageCatalogue() = default;
    virtual ~PackageCatalogue() = default;

    /** The package list in catalogue order; null before a catalogue was read.
        Not owned. */
    std::vector<Package>* packages = nullptr;

    /** The package the music is made from; an element of *packages or null.
        Whoever changes the selection writes it; nothing else is told. */
    Package* selectedPackage = nullptr;

    PackageCatalogue (const PackageCatalogue&) = default;
    PackageCatalogue& operator= (const PackageCatalogue&) = default;
};
