#include "CurlLibrary.h"

#include <curl/curl.h>

namespace platform
{
void initialiseCurl()
{
    // A function-local static is made once, with every other caller waiting.
    static const auto result = curl_global_init (CURL_GLOBAL_DEFAULT);
    (void) result;
}
} // namespace platform
