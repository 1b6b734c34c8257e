# Routes every compile through ccache when it is installed. Paths below the
# source folder are hashed relative to it, so clean checkouts and sibling
# build folders share objects (the JUCE modules above all).
find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
    set(_velmora_launcher env CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} CCACHE_NOHASHDIR=1 CCACHE_SLOPPINESS=pch_defines,time_macros ${CCACHE_PROGRAM})
    set(CMAKE_C_COMPILER_LAUNCHER   ${_velmora_launcher})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${_velmora_launcher})
endif()
