#include "CurlLibrary.h"

#include <curl/curl.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace curl
{
namespace
{
// libcurl's soname has carried major version 4 since 2006; the framework
// opens the same file.
constexpr const char* libraryFile = "libcurl.so.4";

struct Library
{
    void* handle = nullptr;
    std::string error;
};

const Library& library()
{
    // Opened once and never closed: the framework's requests share it.
    static const Library opened = []
    {
        Library result;
        result.handle = dlopen (libraryFile, RTLD_NOW | RTLD_LOCAL);

        if (result.handle == nullptr)
        {
            const auto* why = dlerror();
            result.error = why != nullptr ? why : std::string ("cannot load ") + libraryFile;
        }

        return result;
    }();

    return opened;
}
} // namespace

std::string loadLibrary()
{
    return library().error;
}

std::string initialise()
{
    if (auto error = loadLibrary(); ! error.empty())
        return error;

    // A function-local static is made once, with every other caller waiting.
    static const auto result = curl_global_init (CURL_GLOBAL_DEFAULT);
    return result == CURLE_OK ? std::string() : std::string ("libcurl could not initialise");
}

void* detail::resolve (const char* name) noexcept
{
    auto* handle = library().handle;
    void* function = handle != nullptr ? dlsym (handle, name) : nullptr;

    if (function == nullptr)
    {
        const auto& error = library().error;
        std::fprintf (stderr, "libcurl: cannot find %s in %s%s%s\n", name, libraryFile, error.empty() ? "" : ": ",
                      error.c_str());
        std::abort();
    }

    return function;
}
} // namespace curl
