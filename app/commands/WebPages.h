#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

/**
    The web pages the application opens in the user's browser, all in one
    place, and the calls that open them.

    Every page lies below the web service's base address (the local service by
    default, or $VELMORA_SERVICE_URL; see Server::defaultBaseUrl()), which
    serves each of them as a plain page.

    Message thread (opening only forks a child that runs the browser; nothing
    is waited for).
*/
namespace webPages
{
/** The pages, as paths below the service's base address. */
inline constexpr const char* tutorialAndFaq = "pages/faq";
inline constexpr const char* termsAndConditions = "pages/terms-and-conditions";
inline constexpr const char* shortcuts = "pages/shortcuts";
inline constexpr const char* privacyPolicy = "pages/privacy-policy";
inline constexpr const char* passwordReset = "pages/password-reset";
inline constexpr const char* download = "pages/download";
inline constexpr const char* addUserForm = "pages/add-user";
inline constexpr const char* feedbackForm = "pages/feedback";

/** The full address of a page: the service's base address (which ends in
    "/") followed by its path. */
juce::String address (const char* page);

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

/** True when this system has a program that opens web addresses: the
    system's chosen browser (/etc/alternatives/x-www-browser) or one of the
    others the framework tries ("xdg-open", "firefox", ...) on PATH. */
bool browserAvailable();

/** Asks the desktop to open the address in the default browser; false when
    no browser could be started (none available, or the helper could not be
    forked). The address is passed as it is (not parsed again as a URL,
    which would drop the "=" of empty values). */
bool open (const juce::String& address);

/** The title of the box shown when no browser could be started. */
inline constexpr const char* noBrowserTitle = "No web browser";

/** The text of that box: that no browser could be started, then the address
    on a line of its own, so the user can open it elsewhere. */
juce::String noBrowserText (const juce::String& address);

/** open(); when that fails, an asynchronous warning box (noBrowserTitle,
    noBrowserText) over associatedComponent (may be null). Returns open()'s
    result. */
bool openOrSayWhy (const juce::String& address, juce::Component* associatedComponent = nullptr);
} // namespace webPages
