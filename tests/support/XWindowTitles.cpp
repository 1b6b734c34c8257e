/*
 * Lists window titles through a short-lived X connection that is opened and closed within a single
 * call. The libX11 functions are looked up by name and called through locally declared signatures,
 * so no X header is included. The function asks for the root's children, reads the name of each in
 * turn and returns what it has gathered; no display, library or symbol means an empty list.
 */
#include "XWindowTitles.h"

#include <cstdlib>
#include <dlfcn.h>

namespace
{
// The few libX11 calls needed, loaded at run time as JUCE loads the library.
struct TextProperty
{
    // Xlib writes into this struct, so the order and the types of the fields must match its
    // XTextProperty.
    unsigned char* value;
    unsigned long encoding;
    int format;
    unsigned long nitems;
};

using OpenDisplay = void* (*) (const char*);
using CloseDisplay = int (*) (void*);
using DefaultRoot = unsigned long (*) (void*);
using QueryTree = int (*) (void*, unsigned long, unsigned long*, unsigned long*, unsigned long**, unsigned int*);
using GetWMName = int (*) (void*, unsigned long, TextProperty*);
using Free = int (*) (void*);
using ErrorHandler = int (*) (void*, void*);
using SetErrorHandler = ErrorHandler (*) (ErrorHandler);
using Sync = int (*) (void*, int);
} // namespace

juce::StringArray topLevelWindowTitles()
{
    juce::StringArray titles;
    const char* displayName = std::getenv ("DISPLAY");
    auto* library = dlopen ("libX11.so.6", RTLD_NOW | RTLD_GLOBAL);

    if (displayName == nullptr || *displayName == '\0' || library == nullptr)
        return titles;

    auto openDisplay = reinterpret_cast<OpenDisplay> (dlsym (library, "XOpenDisplay"));
    auto closeDisplay = reinterpret_cast<CloseDisplay> (dlsym (library, "XCloseDisplay"));
    auto defaultRoot = reinterpret_cast<DefaultRoot> (dlsym (library, "XDefaultRootWindow"));
    auto queryTree = reinterpret_cast<QueryTree> (dlsym (library, "XQueryTree"));
    auto getWMName = reinterpret_cast<GetWMName> (dlsym (library, "XGetWMName"));
    auto xFree = reinterpret_cast<Free> (dlsym (library, "XFree"));
    auto setErrorHandler = reinterpret_cast<SetErrorHandler> (dlsym (library, "XSetErrorHandler"));
    auto sync = reinterpret_cast<Sync> (dlsym (library, "XSync"));

    // Checked together before the first call, so that no connection is open yet when one is
    // missing.
    if (openDisplay == nullptr || closeDisplay == nullptr || defaultRoot == nullptr || queryTree == nullptr
        || getWMName == nullptr || xFree == nullptr || setErrorHandler == nullptr || sync == nullptr)
        return titles;

    auto* display = openDisplay (nullptr);

    if (display == nullptr)
        return titles;

    // A window listed may be gone by the time its name is asked for (one an
    // earlier test closed): Xlib's own handler would end the process.
    const auto previous = setErrorHandler ([] (void*, void*) { return 0; });
    // XQueryTree writes the root and the parent as well, though just the children are used.
    unsigned long root = 0, parent = 0;
    unsigned long* children = nullptr;
    unsigned int count = 0;

    if (queryTree (display, defaultRoot (display), &root, &parent, &children, &count) != 0)
    {
        for (unsigned int i = 0; i < count; ++i)
        {
            TextProperty name {};

            // A window without a name, or one that is gone, is skipped, so the list can be shorter
            // than the number of children.
            if (getWMName (display, children[i], &name) != 0 && name.value != nullptr)
            {
                // The length is passed along rather than relying on a terminator. The string
                // copies the bytes, so the value can be freed right after.
                titles.add (juce::String::fromUTF8 (reinterpret_cast<const char*> (name.value), (int) name.nitems));
                xFree (name.value);
            }
        }

        // The list is null when the root has no children.
        if (children != nullptr)
            xFree (children);
    }

    // Brings in errors still on their way while they are being ignored; only then may the previous
    // handler return.
    sync (display, 0);
    setErrorHandler (previous);
    closeDisplay (display);
    return titles;
}
