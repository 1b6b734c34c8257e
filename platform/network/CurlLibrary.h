#pragma once

/**
    libcurl, which fetches the program's service answers and asset files.
*/
namespace platform
{
/** Initialises libcurl for the whole process, once: call before making any
    of its handles. curl_global_init is not safe to run on several threads
    at once in every libcurl build; this is. Any thread. */
void initialiseCurl();
} // namespace platform
