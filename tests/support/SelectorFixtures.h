#pragma once

#include "model/catalogue/Package.h"
#include "model/catalogue/TagCollection.h"
#include "services/assets/AssetManager.h"
#include "support/AssetTestSupport.h"
#include "ui/selector/AudioTrackItem.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

/** A package row's delegate that records every call as text ("choose Alpha",
    "toggle Alpha", "credits Alpha", "started", "selected") and answers the
    preview questions from its two fields. */
class RecordingItemDelegate final : public AudioTrackItemDelegate
{
public:
    void choosePackage (Package* package) override;
    void togglePreview (Package* package) override;
    void showCredits (Package* package) override;
    void previewStarted (AudioTrackItem* row) override;
    void itemSelected (AudioTrackItem* row) override;
    float getPreviewProgress() override { return progress; }
    bool isPreviewPlaying() override { return playing; }

    std::vector<std::string> calls;
    std::vector<AudioTrackItem*> startedRows;
    std::vector<AudioTrackItem*> selectedRows;
    float progress = 0.0f;
    bool playing = false;
};

/** The fields of a package that the selector reads. */
struct TestPackageSpec
{
    int id;
    const char* name;
    int tempo;
    const char* brand;
    bool enabled;
    std::vector<std::string> tags;
};

/** Appends a package made from spec, with its tag set, the ISRC
    "QZ-VLM-24-" + (10000 + id) and, when collections are given, its sorted
    tags. The list must have room (no reallocation) while its packages are
    pointed at. */
Package& addTestPackage (std::vector<Package>& packages, const TestPackageSpec& spec,
                         const std::map<std::string, TagCollection>* collections = nullptr);

/**
    Packages held in memory for the selector's tests: twelve packages with
    names, tempos, brands, states and tags, three coloured tag collections
    ("mood", "genre", "instruments", ids 1 to 3) and one transparent one
    ("extra", id 9), and an asset manager that lists them with "Nightfall"
    selected. Tags no collection lists ("Night") sort last.
*/
struct SelectorCatalogue
{
    SelectorCatalogue();

    Package& package (const std::string& name);

    std::vector<Package> packages;
    std::map<std::string, TagCollection> collections;
    AssetManager assets;
};

/** Whether the component takes mouse clicks itself. */
bool interceptsClicks (const juce::Component& component);

/** A mouse event at the component's origin, from the main mouse source, as
    the framework hands to mouseEnter, mouseExit and mouseUp. */
juce::MouseEvent mouseEventOn (juce::Component& component, juce::Point<float> position = {});

/** Waits for a text editor's change reports, which the editor posts to the
    message loop rather than sending them at once. The editor may go first. */
class TextChangeWatcher final : private juce::TextEditor::Listener
{
public:
    explicit TextChangeWatcher (juce::TextEditor& editor);
    ~TextChangeWatcher() override;

    /** Pumps until a report carrying the editor's current text has arrived
        (every listener has then had it); true when it came. */
    bool waitForCurrentText();

private:
    void textEditorTextChanged (juce::TextEditor&) override;

    juce::Component::SafePointer<juce::TextEditor> editor;
    int reports = 0;
    juce::String lastText;
};
