/*
 * Turns command-line text into a project path and settles whether this process or an already
 * running one opens it. A later start resolves the path in its own folder and sends it; the
 * receiving process passes it through the same normalisation before asking its main component to
 * open it. An empty string stands for "no project" throughout.
 */
#include "CommandLine.h"

#include "app/shell/MainComponent.h"
#include "platform/instance/SingleInstance.h"

juce::String normaliseProjectArgument (const juce::String& commandLine, const juce::File& workingDirectory)
{
    auto text = commandLine.trim();

    if (text.startsWithChar ('"') && text.endsWithChar ('"'))
        text = text.substring (1, text.length() - 1);

    // Runs after the quotes are gone, so a quoted "song.xzq/" also ends in its extension for the
    // test below.
    while (text.endsWithChar ('\\') || text.endsWithChar ('/'))
        text = text.dropLastCharacters (1);

    for (const auto* extension : { ".xzq", ".zelq" })
        if (text.endsWithIgnoreCase (extension))
            return workingDirectory.getChildFile (text).getFullPathName();

    return {};
}

// An absolute path ignores the folder given here, so normalising it twice leaves it unchanged.
void openHandedOverProject (MainComponent& main, const juce::String& project)
{
    // The later start sent the path it resolved in its own working folder.
    const auto path = normaliseProjectArgument (project, juce::File::getCurrentWorkingDirectory());

    if (path.isNotEmpty())
        main.requestOpenProject (juce::URL (juce::File (path)));
}

bool handOverToRunningInstance (platform::SingleInstance& instance,
                                const juce::String& commandLine,
                                const juce::File& workingDirectory,
                                std::function<void (const juce::String&)> onLaterStart,
                                int timeoutMs)
{
    // Set before the claim below, so the handler is in place as soon as this process can receive
    // messages.
    instance.onMessage = [onLaterStart = std::move (onLaterStart)] (const juce::String& project)
    {
        juce::Logger::writeToLog (project.isEmpty() ? juce::String ("Velmora: started again, without a project")
                                                    : "Velmora: started again with the project " + project);

        if (onLaterStart != nullptr)
            onLaterStart (project);
    };

    if (instance.tryBecomePrimary() || ! instance.isUsable())
        return false;

    if (instance.sendToPrimary (normaliseProjectArgument (commandLine, workingDirectory), timeoutMs))
        return true;

    // The result is not needed: this start goes on either way, and success only lets later starts
    // reach it.
    instance.tryBecomePrimary();
    return false;
}
