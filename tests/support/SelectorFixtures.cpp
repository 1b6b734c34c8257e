/*
 * Supplies what selector tests need without files or a real pointer: packages and tag collections
 * built in memory, a delegate that logs its calls, made-up mouse events and a watcher for text
 * changes. The catalogue fills its collections first, because the packages sort their tags by
 * them, and points the asset manager at both last.
 */
#include "SelectorFixtures.h"

#include "support/AssetTestSupport.h"

#include <stdexcept>

namespace
{
// A null package is logged as "(null)", so a wrong call shows up in the record instead of crashing
// the test.
std::string nameOf (const Package* package)
{
    return package != nullptr ? package->name : std::string ("(null)");
}
} // namespace

void RecordingItemDelegate::choosePackage (Package* package)
{
    calls.push_back ("choose " + nameOf (package));
}

void RecordingItemDelegate::togglePreview (Package* package)
{
    calls.push_back ("toggle " + nameOf (package));
}

void RecordingItemDelegate::showCredits (Package* package)
{
    calls.push_back ("credits " + nameOf (package));
}

// The text carries no name; the row itself goes to startedRows, where the nth entry belongs to the
// nth "started" in calls. The pointer is stored without being followed.
void RecordingItemDelegate::previewStarted (AudioTrackItem* row)
{
    calls.push_back ("started");
    startedRows.push_back (row);
}

void RecordingItemDelegate::itemSelected (AudioTrackItem* row)
{
    calls.push_back ("selected");
    selectedRows.push_back (row);
}

Package& addTestPackage (std::vector<Package>& packages, const TestPackageSpec& spec,
                         const std::map<std::string, TagCollection>* collections)
{
    auto& p = packages.emplace_back();
    p.id = spec.id;
    p.name = spec.name;
    p.tempo = spec.tempo;
    p.brand = spec.brand;
    p.state = spec.enabled;
    // Id 7 gives "QZ-VLM-24-10007"; the number keeps five digits for ids from 0 to 89999.
    p.isrc = "QZ-VLM-24-" + std::to_string (10000 + spec.id);
    p.tags = spec.tags;
    p.tagSet.insert (spec.tags.begin(), spec.tags.end());
    // Comes last, when the tags and the tag set are already filled in.
    p.updateSortedTags (collections);
    return p;
}

SelectorCatalogue::SelectorCatalogue()
{
    const auto addCollection = [this] (const char* name, int id, juce::uint32 colour, std::vector<std::string> tags)
    {
        auto& c = collections[name];
        c.name = name;
        c.id = id;
        c.colour = juce::Colour (colour);
        c.tags = std::move (tags);
    };

    addCollection ("mood", 1, 0xff4e2bde, { "Calm", "Dark", "Upbeat" });
    addCollection ("genre", 2, 0xff1d9965, { "Pop Rock", "Rock", "Ambient", "Hip Hop" });
    addCollection ("instruments", 3, 0xffd66f24, { "Piano", "Guitar" });
    addCollection ("extra", 9, 0x00000000, { "Cinematic" });

    const TestPackageSpec specs[] = {
        { 1, "Nightfall", 90, "Tessaline", true, { "Dark", "Ambient", "Night", "Piano" } },
        { 2, "Rockabilly Nights", 128, "Orbis", true, { "Upbeat", "Pop Rock", "Guitar" } },
        { 3, "Morning Calm", 72, "Tessaline", true, { "Calm", "Piano" } },
        { 4, "City Lights", 120, "Orbis", true, { "Upbeat", "Hip Hop" } },
        { 5, "Stormfront", 140, "Tessaline", false, { "Dark", "Rock", "Cinematic" } },
        { 6, "Paper Boats", 100, "Orbis", true, { "Calm" } },
        { 7, "Iron Bridge", 150, "Tessaline", true, { "Rock", "Guitar" } },
        { 8, "Slow Tide", 60, "Orbis", true, { "Ambient" } },
        { 9, "Neon Run", 132, "Tessaline", true, { "Upbeat", "Hip Hop", "Piano" } },
        { 10, "Glass Garden", 95, "Orbis", false, { "Calm", "Ambient" } },
        { 11, "Last Light", 110, "Tessaline", true, { "Dark", "Piano", "Cinematic" } },
        { 12, "Open Road", 125, "Orbis", true, { "Upbeat", "Rock", "Guitar" } },
    };

    // Room for all twelve, so the list does not move its packages while it is filled. A package
    // added later may reallocate it and leave selectedPackage dangling.
    packages.reserve (std::size (specs));

    for (const auto& spec : specs)
    {
        addTestPackage (packages, spec, &collections);
        assets.brands.insert (spec.brand);
    }

    // These point into this object's own members, so the asset manager is only valid while the
    // catalogue stays where it is.
    assets.packages = &packages;
    assets.selectedPackage = &packages.front();
    assets.tagCollections = &collections;
}

Package& SelectorCatalogue::package (const std::string& name)
{
    for (auto& p : packages)
        if (p.name == name)
            return p;

    // A misspelt name ends the test here, since a reference cannot stand for "not found".
    throw std::out_of_range ("no such test package");
}

bool interceptsClicks (const juce::Component& component)
{
    // The framework reports both flags together; the one for child components is dropped.
    bool self = false, children = false;
    component.getInterceptsMouseClicks (self, children);
    return self;
}

// The same point and time serve for the event and for its mouse-down, with one click and no drag,
// so the event looks like a click that never moved. No modifier keys or buttons are set.
juce::MouseEvent mouseEventOn (juce::Component& component, juce::Point<float> position)
{
    const auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (source, position, {}, juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                             &component, &component, now, position, now, 1, false);
}

TextChangeWatcher::TextChangeWatcher (juce::TextEditor& editorToWatch)
    : editor (&editorToWatch)
{
    editor->addListener (this);
}

// The safe pointer turns null when the editor is deleted first, and there is then no listener to
// remove.
TextChangeWatcher::~TextChangeWatcher()
{
    if (editor != nullptr)
        editor->removeListener (this);
}

// Only reports that arrive after this call count: with 2 so far, it needs a third whose text
// equals the editor's. Call it after changing the text but before the message loop runs, or the
// awaited report is already counted and the wait runs out.
bool TextChangeWatcher::waitForCurrentText()
{
    const auto before = reports;
    return pumpUntil ([this, before]
                      { return editor != nullptr && reports > before && lastText == editor->getText(); });
}

void TextChangeWatcher::textEditorTextChanged (juce::TextEditor&)
{
    ++reports;
    // Read on delivery, so it is the text at that moment, which may be newer than the change that
    // caused the report.
    lastText = editor->getText();
}
