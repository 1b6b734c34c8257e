/*
 * Makes sure, once per process, that the X server knows five window-manager atoms, and remembers
 * whether that worked. Each step needs the one before it: a display name, the library, its two
 * functions, a connection. The first that fails gives false.
 */
#include "BareXServer.h"

#include <cstdlib>
#include <dlfcn.h>
#include <initializer_list>

namespace
{
using OpenDisplay = void* (*) (const char*);
using InternAtom = unsigned long (*) (void*, const char*, int);

bool internWindowManagerAtoms()
{
    const char* display = std::getenv ("DISPLAY");

    if (display == nullptr || *display == '\0')
        return false;

    // libX11 is loaded the way JUCE loads it, at run time.
    auto* library = dlopen ("libX11.so.6", RTLD_NOW | RTLD_GLOBAL);

    if (library == nullptr)
        return false;

    auto openDisplay = reinterpret_cast<OpenDisplay> (dlsym (library, "XOpenDisplay"));
    auto internAtom = reinterpret_cast<InternAtom> (dlsym (library, "XInternAtom"));

    if (openDisplay == nullptr || internAtom == nullptr)
        return false;

    auto* connection = openDisplay (nullptr);

    if (connection == nullptr)
        return false;

    // The final 0 is XInternAtom's only-if-exists flag: an atom that is absent gets created.
    for (const auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "WM_CHANGE_STATE", "WM_STATE" })
        internAtom (connection, name, 0);

    return true;
}
} // namespace

bool prepareBareXServer()
{
    // The static is initialised on the first call only; later calls return that same result, even
    // a false one.
    static const bool ready = internWindowManagerAtoms();
    return ready;
}
