#include "UserAccount.h"

UserAccount::UserAccount()
{
    // The weak reference's shared part is made lazily, which is not safe from
    // two threads; make it here, on the owner's thread, so that worker threads
    // only ever copy it.
    const juce::WeakReference<UserAccount> self (this);
    juce::ignoreUnused (self);
}
