/*
 * Renders components into images and writes them as PNG files. The three component functions
 * differ in what they paint around the snapshot, then all go through save, which finds its place
 * through folder. They return the image even when writing it failed.
 */
#include "Gallery.h"

#include "ui/look/Palette.h"

namespace gallery
{
juce::File folder()
{
    const juce::File dir (juce::String::fromUTF8 (VELMORA_GALLERY_DIR));
    dir.createDirectory();
    return dir;
}

void save (const juce::String& name, const juce::Image& image)
{
    const auto file = folder().getChildFile (name + ".png");
    // A FileOutputStream on an existing file appends to it, so the picture of an earlier run has
    // to go first.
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
juce::Image saveComponentOnPage (const juce::String& name, juce::Component& component)
{
    // The size is at least 1 by 1, so a component without bounds still gives a valid image. The
    // pixels start uncleared because fillAll covers them all.
    juce::Image image (juce::Image::RGB, juce::jmax (1, component.getWidth()), juce::jmax (1, component.getHeight()), false);

    {
        // The inner block ends the Graphics object before the image is saved.
        juce::Graphics g (image);
        g.fillAll (Palette::pageBackground);
        g.drawImageAt (component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f), 0, 0);
    }

    save (name, image);
    return image;
}

juce::Image saveComponentWithWindows (const juce::String& name, juce::Component& component)
{
    auto image = component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);

    {
        juce::Graphics g (image);
        const auto origin = component.getScreenPosition();
        auto& desktop = juce::Desktop::getInstance();

        // The desktop lists its windows from the back to the front.
        for (int i = 0; i < desktop.getNumComponents(); ++i)
        {
            auto* window = desktop.getComponent (i);

            // The component's own top-level window is skipped: drawn here, it would cover the
            // snapshot already taken.
            if (window == nullptr || window == component.getTopLevelComponent() || ! window->isVisible())
                continue;

            // Screen position to image position: a window at (300, 200) over a component at (100,
            // 50) is drawn at (200, 150).
            const auto at = window->getScreenPosition() - origin;
            g.drawImageAt (window->createComponentSnapshot (window->getLocalBounds(), true, 1.0f), at.x, at.y);
        }
    }

    save (name, image);
    return image;
}
} // namespace gallery
