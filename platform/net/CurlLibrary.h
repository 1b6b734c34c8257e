#pragma once

#include <string>

/**
    libcurl, loaded when the program first talks to the web service instead
    of as it starts.

    Linked the usual way, libcurl brings in some thirty more libraries (TLS,
    Kerberos, LDAP, SSH, IDN, HTTP/2 ...), which the loader maps and
    relocates before the first line of the program runs: two fifths of what
    a start costs before the window can show. The framework loads it by
    itself (JUCE_LOAD_CURL_SYMBOLS_LAZILY); the program's own calls go
    through the entry points in CurlEntryPoints.cpp, which carry libcurl's
    own names and types: each looks its function up in the library on its
    first call, and calls it directly from then on.

    Any thread: the library is opened once, whichever thread asks first, and
    the answer is kept for the process.
*/
namespace curl
{
/** Opens libcurl (the major version the program was built against) now.
    Returns an empty text when it is there, or else why not (the loader's
    own words), the same answer on every call. The program's users of
    libcurl ask this before their first call, so a missing library is an
    error they report rather than the end of the program. */
std::string loadLibrary();

/** Opens libcurl as loadLibrary() does and, the first time it is there,
    initialises it for the whole process (curl_global_init is not safe to
    run on several threads at once in every libcurl build; this is). Call
    before making any of libcurl's handles; an empty text when they may be
    made, else why not. Any thread. */
std::string initialise();

namespace detail
{
/** The named function of libcurl. A function that cannot be found ends the
    program with a message saying which: the entry points are only reached
    after loadLibrary() answered that the library is there. */
void* resolve (const char* name) noexcept;
} // namespace detail
} // namespace curl
