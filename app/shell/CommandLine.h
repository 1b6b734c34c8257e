#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/**
    The project a command line names, as the application opens it at start
    and when a second start hands its command line over.

    The text is trimmed; surrounding double quotes are removed (the framework
    quotes an argument holding a space when it joins the arguments); trailing
    slashes and backslashes are dropped; then only a text ending in ".xzq" or
    ".zelq" (tested in that order, in any case) names a project. A relative
    path is resolved against workingDirectory, the working folder of the
    process whose command line it is.

    Returns the project's absolute path, or an empty string when the command
    line names no project. The file is not looked at: whether it exists or
    can be read is the opener's matter. Any thread.
*/
juce::String normaliseProjectArgument (const juce::String& commandLine, const juce::File& workingDirectory);

namespace platform
{
class SingleInstance;
}

class MainComponent;

/**
    What the running program does with the project a later start hands over
    (an absolute path, or empty when that start named none): it opens as a
    project chosen in the program does, after the question about unsaved
    changes ("Save", "Don't Save", "Cancel"), so that the open project's
    changes are never dropped; "Cancel" keeps the open project as it is.
    Before the editor is ready it only becomes the pending project. A text
    that names no project does nothing. Message thread.
*/
void openHandedOverProject (MainComponent& main, const juce::String& project);

/**
    The start-up decision between this process and the user's running
    instance of the application.

    When instance becomes the primary instance, each later start's project
    path reaches onLaterStart on the message thread (an empty one when that
    start named no project) and this returns false: go on starting. Else the
    project this command line names, resolved against workingDirectory, is
    sent to the running instance; when it takes it within timeoutMs this
    returns true: quit at once, before making a window. When there is no
    running instance after all (it ended meanwhile) this start takes over as
    the primary; when the running instance does not answer, or the
    per-user folder cannot be used, this start goes on alone, so that the
    project is not lost. Message thread.
*/
bool handOverToRunningInstance (platform::SingleInstance& instance,
                                const juce::String& commandLine,
                                const juce::File& workingDirectory,
                                std::function<void (const juce::String&)> onLaterStart,
                                int timeoutMs = 5000);
