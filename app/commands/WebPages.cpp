#include "app/commands/WebPages.h"

namespace webPages
{
namespace
{
juce::String escapedValue (const std::string& utf8)
{
    // Round brackets are escaped too (the last argument), like every other
    // character outside the unreserved set.
    return juce::URL::addEscapeChars (juce::String::fromUTF8 (utf8.data(), static_cast<int> (utf8.size())), true, false);
}
} // namespace

juce::String feedbackAddress (const std::string& firstName, const std::string& mail,
                              const juce::String& computer, const juce::String& version)
{
    return juce::String (feedbackForm) + "?firstname=" + escapedValue (firstName) + "&email=" + escapedValue (mail) + "&computer=" + escapedValue (computer.toStdString()) + "&version=" + escapedValue (version.toStdString());
}

juce::String feedbackAddressForThisComputer (const std::string& firstName, const std::string& mail)
{
    return feedbackAddress (firstName, mail, juce::SystemStats::getOperatingSystemName(), JUCE_APPLICATION_VERSION_STRING);
}

bool open (const juce::String& address)
{
    return juce::Process::openDocument (address, {});
}
} // namespace webPages
