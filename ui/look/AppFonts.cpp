#include "AppFonts.h"

#include "BinaryData.h"

namespace
{
/** The two embedded typefaces, made on first use. Deleted when JUCE shuts
    down, before the leak detectors of their glyph tables are gone. */
class AppTypefaces final : private juce::DeletedAtShutdown
{
public:
    AppTypefaces()
        : semiBold (juce::Typeface::createSystemTypefaceFor (BinaryData::InterDisplaySemiBold_otf,
                                                             (size_t) BinaryData::InterDisplaySemiBold_otfSize))
        , medium (juce::Typeface::createSystemTypefaceFor (BinaryData::InterDisplayMedium_otf,
                                                           (size_t) BinaryData::InterDisplayMedium_otfSize))
    {
    }

    ~AppTypefaces() override { clearSingletonInstance(); }

    const juce::Typeface::Ptr semiBold;
    const juce::Typeface::Ptr medium;

    JUCE_DECLARE_SINGLETON (AppTypefaces, false)
};

JUCE_IMPLEMENT_SINGLETON (AppTypefaces)
} // namespace

juce::Font getAppFont (int sizeIndex)
{
    jassert (sizeIndex >= 0 && sizeIndex < (int) textSizes.size());
    const auto index = juce::jlimit (0, (int) textSizes.size() - 1, sizeIndex);
    const auto* typefaces = AppTypefaces::getInstance();

    juce::Font font (index <= 4 ? typefaces->semiBold : typefaces->medium);
    font.setHeight ((float) textSizes[(size_t) index]);
    return font;
}
