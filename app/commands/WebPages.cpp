/*
 * Builds page addresses below the service's base address and opens them in the user's browser. The
 * calls build on each other: openOrSayWhy() tries open(), which first asks browserAvailable(), and
 * when either step fails a box shows the address instead. Nothing is kept between calls.
 */
#include "app/commands/WebPages.h"

#include "services/web/Server.h"

#include <unistd.h>

namespace webPages
{
namespace
{
// The escapes stand for UTF-8 bytes, not characters: "Zoë K" becomes "Zo%C3%AB%20K".
juce::String escapedValue (const std::string& utf8)
{
    // Round brackets are escaped too (the last argument), like every other
    // character outside the unreserved set.
    return juce::URL::addEscapeChars (juce::String::fromUTF8 (utf8.data(), static_cast<int> (utf8.size())), true, false);
}

// A folder passes the X_OK test when it may be entered, so the check for a plain file is needed as
// well.
bool isExecutableFile (const juce::File& file)
{
    return file.existsAsFile() && ::access (file.getFullPathName().toRawUTF8(), X_OK) == 0;
}
} // namespace

juce::String address (const char* page)
{
    return Server::defaultBaseUrl() + page;
}

juce::String feedbackAddress (const std::string& firstName, const std::string& mail,
                              const juce::String& computer, const juce::String& version)
{
    // Only the values are escaped. The names, "=" and "&" must stay as they are to divide the
    // query, while an "&" inside a value becomes "%26" and cannot start a new one.
    return address (feedbackForm) + "?firstname=" + escapedValue (firstName) + "&email=" + escapedValue (mail) + "&computer=" + escapedValue (computer.toStdString()) + "&version=" + escapedValue (version.toStdString());
}

juce::String feedbackAddressForThisComputer (const std::string& firstName, const std::string& mail)
{
    return feedbackAddress (firstName, mail, juce::SystemStats::getOperatingSystemName(), JUCE_APPLICATION_VERSION_STRING);
}

bool browserAvailable()
{
    // The framework's opener tries these in turn through the shell; when none
    // is there it still reports success, so the check is made here.
    if (isExecutableFile (juce::File ("/etc/alternatives/x-www-browser")))
        return true;

    // With PATH unset the list is empty and the answer is false. Empty and relative entries are
    // skipped below, as juce::File expects a full path.
    const auto path = juce::StringArray::fromTokens (juce::SystemStats::getEnvironmentVariable ("PATH", {}), ":", {});

    for (const auto* name : { "xdg-open", "firefox", "mozilla", "google-chrome", "chromium-browser", "opera", "konqueror" })
        for (const auto& folder : path)
            if (folder.isNotEmpty() && juce::File::isAbsolutePath (folder) && isExecutableFile (juce::File (folder).getChildFile (name)))
                return true;

    return false;
}

bool open (const juce::String& address)
{
    return browserAvailable() && juce::Process::openDocument (address, {});
}

juce::String noBrowserText (const juce::String& address)
{
    return "No web browser could be started to open this page. Its address is:\n\n" + address;
}

bool openOrSayWhy (const juce::String& address, juce::Component* associatedComponent)
{
    if (open (address))
        return true;

    // Showing the box does not wait for the user, so the caller has its false while the box is
    // still open.
    juce::AlertWindow::showAsync (juce::MessageBoxOptions()
                                      .withIconType (juce::MessageBoxIconType::WarningIcon)
                                      .withTitle (noBrowserTitle)
                                      .withMessage (noBrowserText (address))
                                      .withButton ("OK")
                                      .withAssociatedComponent (associatedComponent),
                                  nullptr);
    return false;
}
} // namespace webPages
