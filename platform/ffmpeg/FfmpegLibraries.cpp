#include "FfmpegLibraries.h"

extern "C"
{
#include <libavcodec/version.h>
#include <libavformat/version.h>
#include <libavutil/version.h>
#include <libswresample/version.h>
#include <libswscale/version.h>
}

#include <dlfcn.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace ffmpeg
{
namespace
{
#define VELMORA_FFMPEG_STRING2(x) #x
#define VELMORA_FFMPEG_STRING(x) VELMORA_FFMPEG_STRING2 (x)

struct LibraryName
{
    const char* file;    // the soname of the major version built against
    const char* version; // the symbol version its functions carry
};

// In the order of Library. Each names the major version of the headers the
// program was compiled with: another major version has another ABI.
constexpr std::array<LibraryName, 5> libraryNames {{
    { "libavutil.so." VELMORA_FFMPEG_STRING (LIBAVUTIL_VERSION_MAJOR), "LIBAVUTIL_" VELMORA_FFMPEG_STRING (LIBAVUTIL_VERSION_MAJOR) },
    { "libavcodec.so." VELMORA_FFMPEG_STRING (LIBAVCODEC_VERSION_MAJOR), "LIBAVCODEC_" VELMORA_FFMPEG_STRING (LIBAVCODEC_VERSION_MAJOR) },
    { "libavformat.so." VELMORA_FFMPEG_STRING (LIBAVFORMAT_VERSION_MAJOR), "LIBAVFORMAT_" VELMORA_FFMPEG_STRING (LIBAVFORMAT_VERSION_MAJOR) },
    { "libswresample.so." VELMORA_FFMPEG_STRING (LIBSWRESAMPLE_VERSION_MAJOR), "LIBSWRESAMPLE_" VELMORA_FFMPEG_STRING (LIBSWRESAMPLE_VERSION_MAJOR) },
    { "libswscale.so." VELMORA_FFMPEG_STRING (LIBSWSCALE_VERSION_MAJOR), "LIBSWSCALE_" VELMORA_FFMPEG_STRING (LIBSWSCALE_VERSION_MAJOR) },
}};

#undef VELMORA_FFMPEG_STRING
#undef VELMORA_FFMPEG_STRING2

struct Libraries
{
    std::array<void*, libraryNames.size()> handles {};
    std::string error;
};

const Libraries& libraries()
{
    // Opened once and never closed: FFmpeg keeps threads and tables that
    // outlive any one reader.
    static const Libraries opened = []
    {
        Libraries result;

        for (size_t i = 0; i < libraryNames.size(); ++i)
        {
            result.handles[i] = dlopen (libraryNames[i].file, RTLD_NOW | RTLD_LOCAL);

            if (result.handles[i] == nullptr && result.error.empty())
            {
                const auto* why = dlerror();
                result.error = why != nullptr ? why : std::string ("cannot load ") + libraryNames[i].file;
            }
        }

        return result;
    }();

    return opened;
}
} // namespace

std::string loadLibraries()
{
    return libraries().error;
}

void* detail::resolve (Library library, const char* name) noexcept
{
    const auto index = static_cast<size_t> (library);
    auto* handle = libraries().handles[index];
    void* function = nullptr;

    if (handle != nullptr)
        function = dlvsym (handle, name, libraryNames[index].version);

    if (function == nullptr)
    {
        const auto& error = libraries().error;
        std::fprintf (stderr, "FFmpeg: cannot find %s@%s in %s%s%s\n", name, libraryNames[index].version,
                      libraryNames[index].file, error.empty() ? "" : ": ", error.c_str());
        std::abort();
    }

    return function;
}
} // namespace ffmpeg
