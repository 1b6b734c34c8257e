#pragma once

#include <juce_core/juce_core.h>

#include <string>

/**
    The web pages the application opens in the user's browser, all addresses
    in one place, and the one call that opens them.

    Message thread (opening only forks a child that runs the browser; nothing
    is waited for or reported back).
*/
namespace webPages
{
/** The application's web site; the help pages lie below it. */
inline constexpr const char* site = "https://www.velmora.example";

inline constexpr const char* tutorialAndFaq = "https://www.velmora.example/faq";
inline constexpr const char* termsAndConditions = "https://www.velmora.example/terms-and-conditions";
inline constexpr const char* shortcuts = "https://www.velmora.example/shortcuts";
inline constexpr const char* privacyPolicy = "https://www.velmora.example/privacy-policy";
inline constexpr const char* passwordReset = "https://www.velmora.example/password-reset";
inline constexpr const char* download = "https://www.velmora.example/download";

/** The forms, kept by an outside form service. */
inline constexpr const char* addUserForm = "https://forms.velmora.example/add-user";
inline constexpr const char* feedbackForm = "https://forms.velmora.example/feedback";

/** The feedback form's address with the user's first name, mail, operating
    system and program version as the query values "firstname", "email",
    "computer" and "version", in that order. Each value is escaped byte by
    byte from its UTF-8 form: letters, digits and "_-.~" stay, every other
    byte becomes "%" and two upper-case hexadecimal digits. An empty value
    keeps its "=". */
juce::String feedbackAddress (const std::string& firstName, const std::string& mail,
                              const juce::String& computer, const juce::String& version);

/** feedbackAddress with this system's name and the program's version. */
juce::String feedbackAddressForThisComputer (const std::string& firstName, const std::string& mail);

/** Asks the desktop to open the address in the default browser; true when
    the helper process could be started. The address is passed as it is
    (not parsed again as a URL, which would drop the "=" of empty values). */
bool open (const juce::String& address);
} // namespace webPages
