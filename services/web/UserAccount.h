#pragma once

#include <juce_core/juce_core.h>

#include <string>

/**
    The signed-in user: a plain record owned by the main component and passed
    by pointer to the pages.

    The sign-in fills mail (at once) and firstName and isSuperUser (when the
    service's user details arrive); brandFilter and statusFilter hold the
    "Brand" and "Status" choices of the package selector, which alone reads
    and writes them.

    Thread: message thread only. Writers on other threads post to it, holding
    a juce::WeakReference, so an answer that comes after the record is gone
    is dropped. Construct it on the message thread.
*/
struct UserAccount final
{
    UserAccount();

    std::string mail;
    std::string firstName;
    bool isSuperUser = false;
    juce::StringArray brandFilter;
    juce::StringArray statusFilter;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (UserAccount)
    JUCE_DECLARE_NON_COPYABLE (UserAccount)
};
