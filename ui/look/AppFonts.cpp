#include "AppFonts.h"

#include "platform/fonts/EmbeddedTypeface.h"

#include "BinaryData.h"

namespace
{
juce::Typeface::Ptr makeTypeface (const void* data, int size)
{
    if (auto typeface = platform::createEmbeddedTypeface (data, (size_t) size))
        return typeface;

    // Not expected with the embedded files; the framework's way still works.
    return juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
}

/** The two embedded typefaces, made on first use. Deleted when JUCE shuts
    down, before the leak detectors of their glyph tables are gone. */
class AppTypefaces final : private juce::DeletedAtShutdown
{
public:
    AppTypefaces()
        : semiBold (makeTypeface (BinaryData::InterDisplaySemiBold_otf, BinaryData::InterDisplaySemiBold_otfSize))
        , medium (makeTypeface (BinaryData::InterDisplayMedium_otf, BinaryData::InterDisplayMedium_otfSize))
    {
    }

    ~AppTypefaces() override { clearSingletonInstance(); }

    const juce::Typeface::Ptr semiBold;
    const juce::Typeface::Ptr medium;

    JUCE_DECLARE_SINGLETON (AppTypefaces, false)
};

JUCE_IMPLEMENT_SINGLETON (AppTypefaces)
} // namespace

juce::Typeface::Ptr getAppTypeface (bool semiBold)
{
    const auto* typefaces = AppTypefaces::getInstance();
    return semiBold ? typefaces->semiBold : typefaces->medium;
}

juce::Font getAppFont (int sizeIndex)
{
    jassert (sizeIndex >= 0 && sizeIndex < (int) textSizes.size());
    const auto index = juce::jlimit (0, (int) textSizes.size() - 1, sizeIndex);
    const auto* typefaces = AppTypefaces::getInstance();

    juce::Font font (index <= 4 ? typefaces->semiBold : typefaces->medium);
    font.setHeight ((float) textSizes[(size_t) index]);
    return font;
}
