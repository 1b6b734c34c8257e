#include "ShellTestSupport.h"

#include "MessageLoop.h"

#include <cstdlib>

namespace shelltest
{
bool pressKey (juce::Component& inWindow, const juce::KeyPress& key)
{
    auto* peer = inWindow.getPeer();
    const auto used = peer != nullptr && peer->handleKeyPress (key);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    return used;
}

void type (juce::Component& inWindow, const juce::String& text)
{
    juce::Component::SafePointer<juce::Component> target (juce::Component::getCurrentlyFocusedComponent());

    for (const auto character : text)
    {
        if (target != nullptr)
            pumpUntil ([&] { return target == nullptr || target->hasKeyboardFocus (false); }, 10000);

        pressKey (inWindow, juce::KeyPress ((int) character, {}, character));
    }
}

bool pumpUntil (const std::function<bool()>& condition, int timeoutMs)
{
    return ::pumpUntil (condition, timeoutMs);
}

//==============================================================================
BrowserStub::BrowserStub()
    : folder (juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("browser-stub"))
    , record (folder.getChildFile ("opened.txt"))
    , previousPath (juce::SystemStats::getEnvironmentVariable ("PATH", {}))
{
    folder.createDirectory();
    const auto script = folder.getChildFile ("xdg-open");
    // Plain line feeds: with the default CR LF the interpreter line names
    // "/bin/sh\r", which does not exist, and the opener falls through to
    // the next browser of its list.
    // The record's path in single quotes, each quote in it closed, escaped
    // and opened again: the temporary folder may hold any letter.
    const auto quotedRecord = "'" + record.getFullPathName().replace ("'", "'\\''") + "'";
    script.replaceWithText ("#!/bin/sh\nprintf '%s\\n' \"$*\" >> " + quotedRecord + "\n", false, false, "\n");
    script.setExecutePermission (true);
    ::setenv ("PATH", (folder.getFullPathName() + ":" + previousPath).toRawUTF8(), 1);
}

BrowserStub::~BrowserStub()
{
    ::setenv ("PATH", previousPath.toRawUTF8(), 1);
}

juce::StringArray BrowserStub::openedAddresses() const
{
    juce::StringArray lines;
    lines.addLines (record.loadFileAsString());
    lines.removeEmptyStrings();
    return lines;
}

NoBrowser::NoBrowser()
    : folder (juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("no-browser"))
    , previousPath (juce::SystemStats::getEnvironmentVariable ("PATH", {}))
{
    folder.createDirectory();
    ::setenv ("PATH", folder.getFullPathName().toRawUTF8(), 1);
}

NoBrowser::~NoBrowser()
{
    ::setenv ("PATH", previousPath.toRawUTF8(), 1);
}

bool NoBrowser::isPossible()
{
    return ! juce::File ("/etc/alternatives/x-www-browser").exists();
}

juce::StringArray BrowserStub::waitForAddresses (int count, int timeoutMs) const
{
    pumpUntil ([this, count] { return openedAddresses().size() >= count; }, timeoutMs);
    return openedAddresses();
}
} // namespace shelltest
