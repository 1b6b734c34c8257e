/*
 * Puts an editor page on a real desktop window and lets a test drive it through its dialogs and
 * keys. The constructor selects the package before the page exists, hands the page its replaceable
 * parts and keeps raw pointers to them; the destructor takes the page down before the window
 * leaves the desktop. An import goes through the page's own request and the scripted chooser, and
 * its outcome is read back from the project controller's history.
 */
#include "support/PlayerPageHarness.h"

#include "platform/video/LinuxVideoComponent.h"
#include "support/MessageLoop.h"
#include "support/PopUpHarness.h"

PlayerPageHarness::PlayerPageHarness()
    : PlayerPageHarness (Options())
{
}

PlayerPageHarness::PlayerPageHarness (Options options)
    : keyMappings (options.keyMappings)
{
    catalogue.selectTempo (options.tempo);
    controller.setPackageId (catalogue.assets.selectedPackage->id);

    PlayerPage::Parts parts;

    if (! options.realVideo)
    {
        auto fake = std::make_unique<FakeVideoBackend>();
        // The pointer is taken before ownership moves into parts. It stays null with the real
        // video component, which importVideo() checks for.
        backend = fake.get();
        parts.videoBackend = std::move (fake);
    }

    auto makeChooser = [this] (const FileChooserKind& kind, ScriptedFileChooser*& pointer)
    {
        auto chooser = std::make_unique<ScriptedFileChooser> (kind, &settings);
        // Written through the reference parameter before the chooser is handed over, so that the
        // test can still answer a dialog it no longer owns.
        pointer = chooser.get();
        return chooser;
    };

    parts.videoFileChooser = makeChooser (fileChooserKinds::videoFile, videoChooser);
    parts.exportAudioChooser = makeChooser (fileChooserKinds::exportAudio, audioExportChooser);
    parts.exportVideoChooser = makeChooser (fileChooserKinds::exportVideo, videoExportChooser);

    page = std::make_unique<PlayerPage> (this, &catalogue.assets, &kernel, &controller, options.server, &settings, &account, std::move (parts));

    page->showPackageName();
    window.setBounds (0, 0, 1280, 800);
    page->setBounds (window.getLocalBounds());
    window.addAndMakeVisible (*page);
    window.addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
    window.setVisible (true);
    waitUntil ([this]
               { return window.isShowing(); },
               60000);
}

PlayerPageHarness::~PlayerPageHarness()
{
    // Counting down keeps the remaining indices valid should a box leave the desktop as it is
    // dismissed.
    for (int i = juce::Desktop::getInstance().getNumComponents(); --i >= 0;)
        if (auto* box = dynamic_cast<juce::AlertWindow*> (juce::Desktop::getInstance().getComponent (i)))
            box->exitModalState (0);

    page.reset();

    // A box the page dismissed goes on a later turn of the message loop, and
    // it uses the test's look until then.
    waitUntil ([]
               { return PopUpHarness::countOpenBoxes() == 0; },
               3000);
    window.removeFromDesktop();
}

bool PlayerPageHarness::importVideo (const juce::File& file, double seconds)
{
    if (backend != nullptr)
        backend->nextDuration = seconds;

    // The baseline for the result: the import counts as done only when the history has grown, so
    // an answer that adds no entry gives false.
    const auto entries = controller.getHistory().size();
    page->importVideoRequested();

    if (! videoChooser->isOpen())
        return false;

    videoChooser->answer (file);
    return controller.getHistory().size() > entries;
}

std::vector<HistoryActionType> PlayerPageHarness::historyTypes() const
{
    std::vector<HistoryActionType> types;

    for (const auto& entry : controller.getHistory())
        types.push_back (entry.getType());

    return types;
}

HistoryActionType PlayerPageHarness::lastEntryType() const
{
    const auto& history = controller.getHistory();
    return history.empty() ? HistoryActionType::None : history.back().getType();
}

juce::StringArray PlayerPageHarness::sectionStarts() const
{
    juce::StringArray starts;

    // A section at bar 5, beat 1 becomes "5.1", with both numbers as the controller holds them.
    for (const auto& section : controller.getSections())
        starts.add (juce::String (section.scoreTime.bar) + "." + juce::String (section.scoreTime.beat));

    return starts;
}

bool PlayerPageHarness::press (const juce::KeyPress& key)
{
    // The peer is null when the window is not on the desktop; the press then counts as unused.
    auto* peer = window.getPeer();
    return peer != nullptr && peer->handleKeyPress (key);
}

bool PlayerPageHarness::waitUntil (const std::function<bool()>& condition, int timeoutMs)
{
    return pumpUntil (condition, timeoutMs);
}
