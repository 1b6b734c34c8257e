#pragma once

#include "ui/look/CustomLookAndFeel.h"
#include "ui/widgets/PictureComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

class AssetManager;
class AudioKernel;

/**
    The base of the three full-window pages (sign-in, onboarding, editor).

    It holds the two services a page works with (both owned by the main
    component, which outlives every page), gives the page its own
    application look, and provides the two pictures every page shows: the
    full-page background (stretched) and the wordmark logo (fitted, centred),
    each decoded only when first drawn.
    The background is the first child, so the logo and every child a page
    adds later draw above it. Each page places both pictures in its own
    resized(); until then they have empty bounds.

    Message thread only.
*/
class Page : public juce::Component
{
public:
    /** Neither pointer is owned; both may be null in tests. */
    Page (AssetManager* assetManagerToUse, AudioKernel* audioKernelToUse);

    /** Takes the page's look off the page before the look goes. Subclasses
        release their children's looks before this runs. */
    ~Page() override;

    /** Fills the page with the page background colour. */
    void paint (juce::Graphics&) override;

    /** Does nothing: each page lays out its own children. */
    void resized() override;

    /** Starts decoding the two pictures on threads of their own, before any
        page is made: the first page's first paint then finds them decoded
        (icons::decodeImageAhead). */
    static void decodePicturesAhead();

    /** Starts scaling the two pictures for their present sizes on threads
        of their own (PictureComponent::scaleAhead): for a page about to
        show. */
    void scalePicturesAhead();

protected:
    //==============================================================================
    AssetManager* const assetManager;
    AudioKernel* const audioKernel;

    /** The page's look; every child that sets no look of its own draws with it. */
    CustomLookAndFeel lookAndFeel;

    std::unique_ptr<PictureComponent> logo;
    std::unique_ptr<PictureComponent> background;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Page)
};
