# Third-party libraries, all from Debian's packages.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(JUCE 7.0.5 CONFIG REQUIRED)
find_package(nlohmann_json 3.11 REQUIRED)

# Debian's JUCE is built against the system codecs and image libraries
# instead of the copies bundled with upstream JUCE.
pkg_check_modules(JUCE_SYSTEM_LIBS REQUIRED IMPORTED_TARGET
    flac vorbisfile vorbisenc vorbis ogg libpng libjpeg freetype2 fontconfig alsa)

# libcurl's headers only: the framework and the program open the library
# when they first talk to the web service (platform/net/CurlLibrary.h), so a
# start does not load it and the thirty-odd libraries it brings.
pkg_check_modules(CURL REQUIRED libcurl)
add_library(velmora_curl_headers INTERFACE)
target_include_directories(velmora_curl_headers SYSTEM INTERFACE ${CURL_INCLUDE_DIRS})
target_compile_options(velmora_curl_headers INTERFACE ${CURL_CFLAGS_OTHER})

pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET
    libavformat libavcodec libavutil libswresample libswscale)

# FFmpeg's headers only: the libraries are opened when first called
# (platform/ffmpeg/FfmpegLibraries.h), so a start does not load them and the
# hundred-odd libraries they bring.
add_library(velmora_ffmpeg_headers INTERFACE)
target_include_directories(velmora_ffmpeg_headers SYSTEM INTERFACE ${FFMPEG_INCLUDE_DIRS})
target_compile_options(velmora_ffmpeg_headers INTERFACE ${FFMPEG_CFLAGS_OTHER})
