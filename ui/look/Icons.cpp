#include "Icons.h"

#include <map>
#include <tuple>

namespace
{
/** The parsed icons and their recoloured variants. Deleted when JUCE shuts
    down, while the drawables' leak detectors still count them. */
class DrawableCache final : private juce::DeletedAtShutdown
{
public:
    ~DrawableCache() override { clearSingletonInstance(); }

    const juce::Drawable* get (const char* data, int size, juce::Colour from, juce::Colour to)
    {
        const Key key { data, from.getARGB(), to.getARGB() };
        const auto found = drawables.find (key);

        if (found != drawables.end())
            return found->second.get();

        auto drawable = icons::createDrawable (data, size);

        if (drawable != nullptr && from != to)
            drawable->replaceColour (from, to);

        return drawables.emplace (key, std::move (drawable)).first->second.get();
    }

    JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (DrawableCache)

private:
    using Key = std::tuple<const char*, juce::uint32, juce::uint32>;
    std::map<Key, std::unique_ptr<juce::Drawable>> drawables;
};

JUCE_IMPLEMENT_SINGLETON (DrawableCache)
} // namespace

namespace icons
{
const juce::Drawable* getDrawable (const char* data, int size)
{
    return DrawableCache::getInstance()->get (data, size, {}, {});
}

const juce::Drawable* getRecolouredDrawable (const char* data, int size, juce::Colour from, juce::Colour to)
{
    return DrawableCache::getInstance()->get (data, size, from, to);
}

std::unique_ptr<juce::Drawable> createDrawable (const char* data, int size)
{
    if (data == nullptr || size <= 0)
        return {};

    return juce::Drawable::createFromImageData (data, (size_t) size);
}

juce::Image getImage (const char* data, int size)
{
    if (data == nullptr || size <= 0)
        return {};

    return juce::ImageCache::getFromMemory (data, size);
}

void drawFitted (juce::Graphics& g, const juce::Drawable& drawable, juce::Rectangle<float> box, float opacity)
{
    drawable.drawWithin (g, box, juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, opacity);
}
} // namespace icons
