#include "Gallery.h"

namespace gallery
{
juce::File folder()
{
    const juce::File dir (VELMORA_GALLERY_DIR);
    dir.createDirectory();
    return dir;
}

void save (const juce::String& name, const juce::Image& image)
{
    const auto file = folder().getChildFile (name + ".png");
    file.deleteFile();
    juce::FileOutputStream stream (file);

    if (stream.openedOk())
        juce::PNGImageFormat().writeImageToStream (image, stream);
}

juce::Image saveComponent (const juce::String& name, juce::Component& component)
{
    auto image = component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
    save (name, image);
    return image;
}
} // namespace gallery
