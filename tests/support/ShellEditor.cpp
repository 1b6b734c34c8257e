/*
 * Builds a main component around a local service, scripted file dialogs and two packages, then
 * drives it as a user would. The constructor hands over the packages before it reports the
 * onboarding as finished, and the helpers then act on the project, key mappings and command
 * manager of that one component.
 */
#include "ShellEditor.h"

#include "support/MediaFixtures.h"
#include "support/MessageBoxes.h"

#include <gtest/gtest.h>

namespace
{
Package makePackage (int id, const char* name, int tempo)
{
    Package package;
    package.id = id;
    package.name = name;
    package.tempo = tempo;
    return package;
}

MainComponent::Options editorOptions (Server& server, ScriptedChoosers& choosers)
{
    MainComponent::Options options;
    options.server = &server;
    options.openAudioDevice = false;
    options.chooserFactory = choosers.factory();
    return options;
}
} // namespace

ShellEditor::ShellEditor()
    : folder (testmedia::makeScratchFolder())
    , server (service.getBaseUrl(), 3000)
{
    // Both packages go in before the address of the first is taken below, as a later push_back
    // could move it.
    packages.push_back (makePackage (1, "First Light", 90));
    packages.push_back (makePackage (2, "Second Wind", 120));

    main = std::make_unique<MainComponent> (editorOptions (server, choosers));
    main->quitApplication = [this]
    { ++quits; };

    auto& assets = main->getAssetManager();
    assets.packages = &packages;
    assets.selectedPackage = &packages.front();
    main->onBoardingFinished (&main->getProjectDataController());
}

// The main component goes while the packages, choosers and server it points to still exist.
ShellEditor::~ShellEditor()
{
    messageboxes::closeAll();
    main.reset();
}

void ShellEditor::importVideo (const juce::File& video)
{
    project().setVideoUrl (juce::URL (video));
    main->getPlayerPage().loadProjectVideo (false, true);
}

// The gain changes first, so the project holds the new value when the entry is added. Two edits
// from 0 leave it at -2.
void ShellEditor::edit (HistoryActionType type)
{
    project().getProject().scoreTrackSettings.gain -= 1.0f;
    project().addAction (type);
}

bool ShellEditor::pressKey (const juce::KeyPress& key)
{
    return main->getKeyMappings()->keyPressed (key, main.get());
}

void ShellEditor::invoke (MenuCommandId command)
{
    // False runs the command before this returns, not later from the message loop.
    main->getCommandManager().invokeDirectly (static_cast<juce::CommandID> (command), false);
}

void ShellEditor::answer (const FileChooserKind& kind, const juce::File& file)
{
    auto* chooser = dialog (kind);
    // A failed assertion leaves only this function; the calling test carries on.
    ASSERT_TRUE (chooser != nullptr && chooser->isOpen()) << "no " << kind.key << " dialog is open";
    chooser->answer (file);
}

std::vector<HistoryActionType> ShellEditor::historyTypes()
{
    std::vector<HistoryActionType> types;

    for (const auto& entry : project().getHistory())
        types.push_back (entry.getType());

    return types;
}

juce::File ShellEditor::makeVideo (const juce::String& name, double seconds)
{
    const auto file = folder.getChildFile (name);
    testmedia::MediaSpec spec;
    spec.seconds = seconds;
    spec.audioCodec = "aac";
    testmedia::makeMedia (file, spec);
    return file;
}
