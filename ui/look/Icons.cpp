#include "Icons.h"

#include "platform/images/ResidentPictures.h"

#include <future>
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

/** The decoded pictures, each decoded on its first request (or ahead, on a
    thread of its own) and kept until JUCE shuts down (the framework's image
    cache lets go of a picture that nobody holds for a few seconds, and
    would decode it again). Its going waits for a decoding still running. */
class PictureCache final : private juce::DeletedAtShutdown
{
public:
    ~PictureCache() override { clearSingletonInstance(); }

    juce::Image get (const char* data, int size)
    {
        const auto found = pictures.find (data);

        if (found != pictures.end())
            return found->second.get();

        std::promise<juce::Image> decoded;
        decoded.set_value (decode (data, size));
        return pictures.emplace (data, decoded.get_future().share()).first->second.get();
    }

    std::shared_future<juce::Image> decodeAhead (const char* data, int size)
    {
        const auto found = pictures.find (data);

        if (found != pictures.end())
            return found->second;

        auto decoding = std::async (std::launch::async, [data, size] { return decode (data, size); }).share();
        pictures.emplace (data, decoding);
        return decoding;
    }

    JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (PictureCache)

private:
    static juce::Image decode (const char* data, int size)
    {
        // A large opaque picture (a page's background) decodes without a
        // page fault for each page of its pixels.
        if (auto opaque = platform::decodeOpaquePng (data, (size_t) size); opaque.isValid())
            return opaque;

        return juce::ImageFileFormat::loadFrom (data, (size_t) size);
    }

    std::map<const char*, std::shared_future<juce::Image>> pictures;
};

JUCE_IMPLEMENT_SINGLETON (PictureCache)
} // namespace

namespace icons
{
namespace
{
const juce::RectanglePlacement fitting { juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize };
} // namespace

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

    return PictureCache::getInstance()->get (data, size);
}

std::shared_future<juce::Image> decodeImageAhead (const char* data, int size)
{
    if (data == nullptr || size <= 0)
    {
        std::promise<juce::Image> none;
        none.set_value ({});
        return none.get_future().share();
    }

    return PictureCache::getInstance()->decodeAhead (data, size);
}

void drawFitted (juce::Graphics& g, const juce::Drawable& drawable, juce::Rectangle<float> box, float opacity)
{
    drawable.drawWithin (g, box, fitting, opacity);
}

void fitInto (juce::Drawable& drawable, juce::Rectangle<float> box)
{
    const auto bounds = drawable.getDrawableBounds();
    drawable.setTransform (bounds.isEmpty() ? juce::AffineTransform() : fitting.getTransformToFit (bounds, box));
}
} // namespace icons
