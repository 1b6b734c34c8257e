// libcurl's functions under their own names, as its header declares them.
// Each finds the library's function on its first call (see CurlLibrary.h)
// and forwards every call to it; the compiler checks each against its
// declaration. Only the functions the program calls are here: a call to any
// other fails to link until it is added.

// The header's type-checking macros would stand in for the definitions.
#define CURL_DISABLE_TYPECHECK 1

#include "CurlLibrary.h"

#include <curl/curl.h>

#include <cstdarg>
#include <cstdint>

#define VELMORA_CURL_FORWARD(result, name, parameters, arguments)                                               \
    result name parameters                                                                                     \
    {                                                                                                          \
        static const auto function = reinterpret_cast<decltype (&name)> (                                      \
            reinterpret_cast<std::uintptr_t> (curl::detail::resolve (#name)));                                 \
        return function arguments;                                                                             \
    }

extern "C"
{
VELMORA_CURL_FORWARD (CURLcode, curl_global_init, (long flags), (flags))
VELMORA_CURL_FORWARD (CURL*, curl_easy_init, (void), ())
VELMORA_CURL_FORWARD (void, curl_easy_cleanup, (CURL* curl), (curl))
VELMORA_CURL_FORWARD (void, curl_easy_reset, (CURL* curl), (curl))
VELMORA_CURL_FORWARD (CURLcode, curl_easy_perform, (CURL* curl), (curl))
VELMORA_CURL_FORWARD (curl_slist*, curl_slist_append, (curl_slist* list, const char* string), (list, string))
VELMORA_CURL_FORWARD (void, curl_slist_free_all, (curl_slist* list), (list))
VELMORA_CURL_FORWARD (curl_version_info_data*, curl_version_info, (CURLversion stamp), (stamp))
VELMORA_CURL_FORWARD (CURLM*, curl_multi_init, (void), ())
VELMORA_CURL_FORWARD (CURLMcode, curl_multi_cleanup, (CURLM* multi_handle), (multi_handle))
VELMORA_CURL_FORWARD (CURLMcode, curl_multi_add_handle, (CURLM* multi_handle, CURL* curl_handle), (multi_handle, curl_handle))
VELMORA_CURL_FORWARD (CURLMcode, curl_multi_remove_handle, (CURLM* multi_handle, CURL* curl_handle), (multi_handle, curl_handle))
VELMORA_CURL_FORWARD (CURLMcode, curl_multi_perform, (CURLM* multi_handle, int* running_handles), (multi_handle, running_handles))
VELMORA_CURL_FORWARD (CURLMcode, curl_multi_poll,
                      (CURLM* multi_handle, struct curl_waitfd extra_fds[], unsigned int extra_nfds, int timeout_ms, int* ret),
                      (multi_handle, extra_fds, extra_nfds, timeout_ms, ret))
VELMORA_CURL_FORWARD (CURLMcode, curl_multi_wakeup, (CURLM* multi_handle), (multi_handle))
VELMORA_CURL_FORWARD (CURLMsg*, curl_multi_info_read, (CURLM* multi_handle, int* msgs_in_queue), (multi_handle, msgs_in_queue))

// The two with a variable argument take exactly one more, whose type the
// option's number tells, as libcurl itself reads it.
CURLcode curl_easy_setopt (CURL* curl, CURLoption option, ...)
{
    static const auto function = reinterpret_cast<decltype (&curl_easy_setopt)> (
        reinterpret_cast<std::uintptr_t> (curl::detail::resolve ("curl_easy_setopt")));

    va_list arguments;
    va_start (arguments, option);
    CURLcode result;

    if (option < CURLOPTTYPE_OBJECTPOINT)
        result = function (curl, option, va_arg (arguments, long));
    else if (option >= CURLOPTTYPE_OFF_T && option < CURLOPTTYPE_BLOB)
        result = function (curl, option, va_arg (arguments, curl_off_t));
    else
        result = function (curl, option, va_arg (arguments, void*)); // objects, functions and blobs

    va_end (arguments);
    return result;
}

CURLcode curl_easy_getinfo (CURL* curl, CURLINFO info, ...)
{
    static const auto function = reinterpret_cast<decltype (&curl_easy_getinfo)> (
        reinterpret_cast<std::uintptr_t> (curl::detail::resolve ("curl_easy_getinfo")));

    // Every kind of information is written through a pointer.
    va_list arguments;
    va_start (arguments, info);
    const auto result = function (curl, info, va_arg (arguments, void*));
    va_end (arguments);
    return result;
}
}

#undef VELMORA_CURL_FORWARD
