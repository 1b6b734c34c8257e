#pragma once

#include "services/assets/AssetManager.h"
#include "support/ArrangerCatalogue.h"

#include <juce_core/juce_core.h>

/**
    The packages of the generated test catalogue (tempos 90, 120 and 128)
    in an AssetManager, as the editor finds them after the onboarding: the
    list set, the first package selected, every preview's local file known.
    Message thread (the test's thread).
*/
struct CatalogueAssets
{
    CatalogueAssets();

    /** The package of that tempo; fails the test and returns the first
        package when there is none. */
    Package& packageWithTempo (int bpm);

    /** Makes the package of that tempo the selected one and returns it. */
    Package& selectTempo (int bpm);

    ArrangerCatalogue catalogue;
    AssetManager assets;

    JUCE_DECLARE_NON_COPYABLE (CatalogueAssets)
};
