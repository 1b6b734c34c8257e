# velmora_core: one static library with every source of the program but its
# entry point. The JUCE modules are linked PRIVATE so that they compile once,
# into this library; their include folder, configuration and system libraries
# are re-exported PUBLIC to the application, the tests and the benchmarks.

add_library(velmora_core STATIC)

# All JUCE_* settings live here and nowhere else.
set(VELMORA_JUCE_DEFINITIONS
    JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
    JUCE_STANDALONE_APPLICATION=1
    JUCE_USE_CURL=1
    JUCE_LOAD_CURL_SYMBOLS_LAZILY=1
    JUCE_WEB_BROWSER=0
    JUCE_INCLUDE_FLAC_CODE=0
    JUCE_INCLUDE_OGGVORBIS_CODE=0
    JUCE_USE_FLAC=1
    JUCE_USE_OGGVORBIS=1
    JUCE_USE_MP3AUDIOFORMAT=1
    JUCE_MODAL_LOOPS_PERMITTED=1
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_USE_XRANDR=1
    JUCE_USE_XRENDER=1
    JUCE_USE_XINERAMA=1
    JUCE_USE_XCURSOR=1
    JUCE_JACK=1
    JUCE_ALSA=1
    JUCE_USE_CAMERA=0
    JUCE_PLUGINHOST_VST3=0
    JUCE_PLUGINHOST_LADSPA=0
    JUCE_PLUGINHOST_LV2=0
    JUCE_APPLICATION_NAME_STRING="Velmora"
    JUCE_APPLICATION_VERSION_STRING="${PROJECT_VERSION}"
)

set(VELMORA_SOURCE_FOLDERS model services platform ui app)

set(_velmora_sources)
foreach(folder IN LISTS VELMORA_SOURCE_FOLDERS)
    file(GLOB_RECURSE _folder_sources CONFIGURE_DEPENDS
        "${CMAKE_SOURCE_DIR}/${folder}/*.cpp"
        "${CMAKE_SOURCE_DIR}/${folder}/*.h")
    list(APPEND _velmora_sources ${_folder_sources})
endforeach()
# The program entry belongs to the application target alone.
list(FILTER _velmora_sources EXCLUDE REGEX "/app/Main\\.cpp$")
target_sources(velmora_core PRIVATE ${_velmora_sources})

# The embedded fonts, images and icons (BinaryData.h, namespace BinaryData;
# each file's name gives its symbol: icons/speakerIcon.svg is
# BinaryData::speakerIcon_svg). resources/sources/ holds the drawings that
# scripts/make-resources.sh turns into the PNGs; they are not embedded.
set(VELMORA_RESOURCES
    fonts/InterDisplay-Medium.otf
    fonts/InterDisplay-SemiBold.otf
    icons/climaxIcon.svg
    icons/historyIcon.svg
    icons/mutedSpeakerIcon.svg
    icons/pauseButtonIcon.svg
    icons/playButtonIcon.svg
    icons/preset_build_down.svg
    icons/preset_build_up.svg
    icons/preset_start.svg
    icons/silenceIcon.svg
    icons/snapshotIcon.svg
    icons/sonicLogoIcon.svg
    icons/speakerIcon.svg
    images/brandMelodyIcon.png
    images/chevronDownIcon.png
    images/clearSelectionIcon.png
    images/closeIcon.png
    images/defaultArtwork.png
    images/exportIcon.png
    images/infoIcon.png
    images/logoImage.png
    images/pageBackgroundImage.png
    images/pauseIcon.png
    images/playIcon.png
    images/reshuffleIcon.png
    images/searchIcon.png
    images/tickIcon.png
)
list(TRANSFORM VELMORA_RESOURCES PREPEND "${CMAKE_SOURCE_DIR}/resources/")
juce_add_binary_data(velmora_resources HEADER_NAME BinaryData.h NAMESPACE BinaryData
    SOURCES ${VELMORA_RESOURCES})

target_include_directories(velmora_core PUBLIC "${CMAKE_SOURCE_DIR}" "${JUCE_MODULES_DIR}")

target_compile_definitions(velmora_core PUBLIC ${VELMORA_JUCE_DEFINITIONS}
    $<$<CONFIG:Debug>:DEBUG=1 _DEBUG=1>
    $<$<NOT:$<CONFIG:Debug>>:NDEBUG=1>)

target_link_libraries(velmora_core
    PRIVATE
        juce::juce_core
        juce::juce_events
        juce::juce_data_structures
        juce::juce_graphics
        juce::juce_gui_basics
        juce::juce_gui_extra
        juce::juce_audio_basics
        juce::juce_audio_devices
        juce::juce_audio_formats
        juce::juce_audio_processors
        juce::juce_audio_utils
    PUBLIC
        velmora_resources
        juce::juce_recommended_config_flags
        velmora_debug_info
        nlohmann_json::nlohmann_json
        PkgConfig::JUCE_SYSTEM_LIBS
        velmora_ffmpeg_headers
        velmora_curl_headers
        Threads::Threads
        ${CMAKE_DL_LIBS}
        rt)

# Our own code builds without warnings; the JUCE module sources are compiled
# with JUCE's own flags, their warnings unheard.
add_library(velmora_warnings INTERFACE)
target_link_libraries(velmora_warnings INTERFACE juce::juce_recommended_warning_flags)
target_compile_options(velmora_warnings INTERFACE -Werror=return-type)

target_link_libraries(velmora_core PRIVATE velmora_warnings)
file(GLOB _juce_module_units "${JUCE_MODULES_DIR}/juce_*/juce_*.cpp")
set_property(SOURCE ${_juce_module_units} APPEND PROPERTY COMPILE_OPTIONS "-w")

# A unity build compiles our sources and tests in batches, so that JUCE's
# headers are read once a batch instead of once a file (a third of the
# compile time of a whole build). Each JUCE module is one file of its own.
option(VELMORA_UNITY_BUILD "Compile the program's sources and the tests in batches" ON)
set_target_properties(velmora_core PROPERTIES
    UNITY_BUILD ${VELMORA_UNITY_BUILD}
    UNITY_BUILD_BATCH_SIZE 16)
set_source_files_properties(${_juce_module_units} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
# The files that include X11's headers stand alone (its macros None, Status,
# KeyPress and Bool would meet JUCE's names in the files after them), as do
# the files whose private helpers share a name with another file's: in one
# batch they would clash, or worse, quietly call each other's
# (AudioExtraction's fail (const char*) once took VideoExport's calls).
set(_velmora_single_sources)
foreach(source IN LISTS _velmora_sources)
    if(source MATCHES "\\.cpp$")
        file(STRINGS "${source}" _talks_to_x REGEX "#include <X11/|JUCE_GUI_BASICS_INCLUDE_XHEADERS" LIMIT_COUNT 1)
        if(_talks_to_x)
            list(APPEND _velmora_single_sources "${source}")
        endif()
    endif()
endforeach()
list(APPEND _velmora_single_sources
    "${CMAKE_SOURCE_DIR}/app/pages/PlayerPage.cpp"
    "${CMAKE_SOURCE_DIR}/model/arrangement/ScorePartRules.cpp"
    "${CMAKE_SOURCE_DIR}/services/assets/AssetManager.cpp"
    "${CMAKE_SOURCE_DIR}/services/media/AudioExtraction.cpp"
    "${CMAKE_SOURCE_DIR}/ui/editor/VideoPlaceholder.cpp"
    "${CMAKE_SOURCE_DIR}/ui/selector/AudioTrackFilter.cpp"
    "${CMAKE_SOURCE_DIR}/ui/selector/AudioTrackItem.cpp"
    "${CMAKE_SOURCE_DIR}/ui/selector/AudioTrackSelectorPopUp.cpp"
    "${CMAKE_SOURCE_DIR}/ui/selector/CloudButtonGroup.cpp")
set_source_files_properties(${_velmora_single_sources} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)

# The audio model's arithmetic is rounded as written on every processor: no
# multiply and add fused into one where the target has the instruction.
set(_velmora_audio_sources ${_velmora_sources})
list(FILTER _velmora_audio_sources INCLUDE REGEX "/model/audio/[^/]*\\.cpp$")
set_property(SOURCE ${_velmora_audio_sources} APPEND PROPERTY COMPILE_OPTIONS "-ffp-contract=off")
set_source_files_properties(${_velmora_audio_sources} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)

# In the sanitized builds JUCE's modules are optimised a little: still
# checked, but its software renderer (every test that paints), its
# resamplers and its readers no longer run at the crawl of unoptimised
# checked code. Our own code stays unoptimised, as debug builds have it.
if(VELMORA_SANITIZE)
    set_property(SOURCE ${_juce_module_units} APPEND PROPERTY COMPILE_OPTIONS "-O1")
endif()

# JUCE 7.0.5 copies and compares empty memory blocks through null pointers
# (memcpy/memcmp with a size of 0), and its FLAC reader shifts negative
# samples left; the undefined-behaviour sanitizer stops on both. These checks
# stay on for our own code.
# Its GIF reader also reads two bytes before its block buffer when it starts
# (the X11 dragging-hand cursor is such a GIF, made on the first drag of a
# section box): bounds checks are off for the graphics module only.
if(VELMORA_SANITIZE STREQUAL "address")
    set_property(SOURCE ${_juce_module_units} APPEND PROPERTY
        COMPILE_OPTIONS "-fno-sanitize=nonnull-attribute,shift")
    set_property(SOURCE "${JUCE_MODULES_DIR}/juce_graphics/juce_graphics.cpp" APPEND PROPERTY
        COMPILE_OPTIONS "-fno-sanitize=bounds")
endif()
