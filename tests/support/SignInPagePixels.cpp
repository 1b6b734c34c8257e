/*
 * Draws a main component into an image once, in the constructor, and picks from that image a
 * spread of points whose colours identify the page. A grid scan gathers candidates, and a
 * farthest-point selection then thins them to the number asked for. The component lives only
 * during construction; countShown compares the stored colours with pixels its caller reads later.
 */
#include "SignInPagePixels.h"

#include "app/shell/MainComponent.h"
#include "ui/look/Palette.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace
{
// The distinctness threshold of 10 has to stay above the tolerance of 3 in sameColour; otherwise a
// window showing only its background could count as a match.
constexpr int gridStep = 8, patchRadius = 3, distinctFromBackground = 10;

// The largest difference in a single channel, ignoring alpha: (10, 20, 30) against (12, 15, 30)
// gives 5.
int channelDistance (juce::Colour a, juce::Colour b)
{
    return std::max ({ std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                       std::abs (a.getBlue() - b.getBlue()) });
}

/** Whether the pixel is the middle of a patch of one colour. */
bool inPlainPatch (const juce::Image& image, int x, int y)
{
    const auto middle = image.getPixelAt (x, y);

    for (int dy = -patchRadius; dy <= patchRadius; ++dy)
        for (int dx = -patchRadius; dx <= patchRadius; ++dx)
            if (channelDistance (image.getPixelAt (x + dx, y + dy), middle) > 1)
                return false;

    return true;
}

/** Whether the point lies on a control or a text, whose look changes. */
bool onChangingPart (juce::Component& main, juce::Point<int> position)
{
    // The walk goes upwards because the deepest component at the point may be a child inside a
    // button or field.
    for (auto* part = main.getComponentAt (position); part != nullptr && part != &main; part = part->getParentComponent())
        if (dynamic_cast<juce::TextEditor*> (part) != nullptr || dynamic_cast<juce::Button*> (part) != nullptr
            || dynamic_cast<juce::Label*> (part) != nullptr)
            return true;

    return false;
}
} // namespace

SignInPagePixels::SignInPagePixels (Server& server, juce::Point<int> contentSize, int probeCount)
    : size (contentSize), probesAskedFor (probeCount)
{
    MainComponent::Options options;
    options.server = &server;
    options.openAudioDevice = false;
    MainComponent main (options);
    main.setSize (size.x, size.y);
    // Scale 1.0 makes one image pixel one content unit, so probe positions need no conversion.
    page = main.createComponentSnapshot (main.getLocalBounds(), true, 1.0f);

    std::vector<Probe> candidates;
    const auto margin = patchRadius + gridStep;

    for (int y = margin; y < size.y - margin; y += gridStep)
        for (int x = margin; x < size.x - margin; x += gridStep)
        {
            const auto colour = page.getPixelAt (x, y);

            if (channelDistance (colour, Palette::windowBackground) >= distinctFromBackground && inPlainPatch (page, x, y)
                && ! onChangingPart (main, { x, y }))
                candidates.push_back ({ { x, y }, colour });
        }

    // The one nearest the middle first, then each time the one farthest
    // from all taken.
    const auto middle = juce::Point<int> (size.x / 2, size.y / 2);
    // For each candidate, the distance to its nearest taken probe.
    std::vector<double> nearestTaken (candidates.size(), std::numeric_limits<double>::max());
    auto next = std::min_element (candidates.begin(), candidates.end(), [&] (const Probe& a, const Probe& b)
                                  { return a.position.getDistanceFrom (middle) < b.position.getDistanceFrom (middle); });

    while (next != candidates.end() && (int) probes.size() < probeCount)
    {
        probes.push_back (*next);
        auto farthest = candidates.end();

        for (size_t i = 0; i < candidates.size(); ++i)
        {
            nearestTaken[i] = std::min (nearestTaken[i], candidates[i].position.toDouble().getDistanceFrom (next->position.toDouble()));

            // A taken candidate has distance 0 and is passed over. With points at x = 11, 19 and
            // 91 in one row and 19 taken, the distances are 8, 0 and 72, so 91 comes next. Once
            // all are taken, farthest stays at the end and the loop stops short of probeCount.
            if (nearestTaken[i] > 0.0 && (farthest == candidates.end() || nearestTaken[i] > nearestTaken[(size_t) (farthest - candidates.begin())]))
                farthest = candidates.begin() + (std::ptrdiff_t) i;
        }

        next = farthest;
    }
}

int SignInPagePixels::countShown (const std::function<juce::Colour (juce::Point<int>)>& pixelAt) const
{
    return (int) std::count_if (probes.begin(), probes.end(),
                                [&] (const Probe& probe) { return sameColour (pixelAt (probe.position), probe.colour); });
}

bool SignInPagePixels::sameColour (juce::Colour a, juce::Colour b)
{
    return channelDistance (a, b) <= 3;
}
