/*
 * Writes a small shell script named xdg-open into a fresh temporary folder and puts that folder
 * first on PATH, so the script is found before any other program of that name. Each run appends
 * its first argument to a text file, which the reading methods load again on every call.
 */
#include "XdgOpenStub.h"

#include "support/AssetTestSupport.h"

#include <cstdlib>

XdgOpenStub::XdgOpenStub()
{
    folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("xdg-open-stub", {}, false);
    folder.createDirectory();
    record = folder.getChildFile ("opened.txt");

    const auto stub = folder.getChildFile ("xdg-open");
    stub.replaceWithText ("#!/bin/sh\nprintf '%s\\n' \"$1\" >> " + record.getFullPathName().quoted ('\'') + "\n",
                          false, false, "\n");
    stub.setExecutePermission (true);

    // Read before PATH changes: the destructor writes this value back, and the old folders stay
    // reachable behind the stub's.
    previousPath = juce::SystemStats::getEnvironmentVariable ("PATH", {});
    ::setenv ("PATH", (folder.getFullPathName() + ":" + previousPath).toRawUTF8(), 1);
}

XdgOpenStub::~XdgOpenStub()
{
    ::setenv ("PATH", previousPath.toRawUTF8(), 1);

    if (std::getenv ("VELMORA_KEEP_TEST_FILES") == nullptr)
        folder.deleteRecursively();
}

std::vector<std::string> XdgOpenStub::getOpenedAddresses() const
{
    juce::StringArray lines;
    lines.addLines (record.loadFileAsString());
    lines.removeEmptyStrings();

    std::vector<std::string> addresses;

    for (const auto& line : lines)
        addresses.push_back (line.toStdString());

    return addresses;
}

std::vector<std::string> XdgOpenStub::waitForAddresses (size_t count, int timeoutMs) const
{
    pumpUntil ([&]
               { return getOpenedAddresses().size() >= count; },
               timeoutMs);
    // Read once more after the wait, so a timeout still returns the addresses that did arrive.
    return getOpenedAddresses();
}
