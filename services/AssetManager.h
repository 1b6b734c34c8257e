#pragma once

#include "model/Package.h"
#include "model/Sample.h"
#include "model/SampleShuffle.h"
#include "services/AudioFormats.h"

#include <juce_core/juce_core.h>

#include <vector>

/**
    The application's view of the downloadable catalogue: the packages, the
    package the user has selected, and the selected package's samples for the
    music model.

    packages points at the package document's list (catalogue order; after
    validation only packages whose files are all valid); selectedPackage is an
    element of that list. Both are null until the catalogue has been read and
    validated. Whoever changes the selection writes selectedPackage; the
    manager keeps no other record of the choice.

    Threads: packages and selectedPackage are written on the catalogue worker
    while the catalogue is checked and validated, and on the message thread
    afterwards; the model reads them on the message thread after the assets
    are reported ready. No lock.
*/
class AssetManager
{
public:
    AssetManager();
    virtual ~AssetManager();

    //==============================================================================
    // Package selection and sample lookup

    /** A new list of the selected package's samples in random order (see
        shuffleSamples); empty when no package is selected. The package's own
        list keeps its order. */
    std::vector<Sample*> getShuffledSamples() const;

    /** The selected package's sample with that id, or null (also when no
        package is selected). Its sonic-logo and preview samples are not among
        its samples and are never found. */
    Sample* findSampleById (int id) const;

    /** The package list; null before the first catalogue check. Not owned. */
    std::vector<Package>* packages = nullptr;

    /** The package the music is made from; an element of *packages or null. */
    Package* selectedPackage = nullptr;

private:
    //==============================================================================
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AssetManager)
};
