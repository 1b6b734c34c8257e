#include "support/BrowserStub.h"

#include "support/AssetTestSupport.h"

#include <cstdlib>

BrowserStub::BrowserStub()
    : record (folder.getFile().getChildFile ("opened.txt"))
{
    const auto bin = folder.getFile();
    bin.createDirectory();

    const auto script = bin.getChildFile ("xdg-open");
    script.replaceWithText ("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + record.getFullPathName() + "'\nexit 0\n",
                            false, false, "\n");
    script.setExecutePermission (true);

    if (const char* path = std::getenv ("PATH"))
    {
        // Remembered separately so that the destructor can tell an unset PATH from an empty one.
        hadPath = true;
        previousPath = path;
    }

    ::setenv ("PATH", (bin.getFullPathName() + ":" + previousPath).toRawUTF8(), 1);
}

BrowserStub::~BrowserStub()
{
    if (hadPath)
        ::setenv ("PATH", previousPath.toRawUTF8(), 1);
    else
        ::unsetenv ("PATH");

    folder.getFile().deleteRecursively();
}

juce::StringArray BrowserStub::getAddresses() const
{
    juce::StringArray lines;
    lines.addLines (record.loadFileAsString());
    lines.removeEmptyStrings();
    return lines;
}

juce::StringArray BrowserStub::waitForAddresses (int count) const
{
    // Gives up after 5000 ms and returns what has been recorded, which may be fewer than count.
    pumpUntil ([this, count]
               { return getAddresses().size() >= count; },
               5000);
    return getAddresses();
}
