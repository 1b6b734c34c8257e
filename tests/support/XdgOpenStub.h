#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

/**
    Web pages open through `xdg-open` (the framework's way to the default
    browser on Linux). While this object lives, a stub of that name comes
    first on PATH: it records the address it is given, one per line, and
    opens nothing. The test's own thread.
*/
class XdgOpenStub final
{
public:
    XdgOpenStub();
    ~XdgOpenStub();

    /** The addresses opened so far, oldest first. */
    std::vector<std::string> getOpenedAddresses() const;

    /** Pumps the message loop (on the message thread) until count addresses
        were opened or timeoutMs passed; returns them. */
    std::vector<std::string> waitForAddresses (size_t count, int timeoutMs = 5000) const;

private:
    juce::File folder;
    juce::File record;
    juce::String previousPath;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XdgOpenStub)
};
