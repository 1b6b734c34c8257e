# VELMORA_BUILD_FUZZERS=ON builds the libFuzzer targets in fuzz/. They need
# clang (CC=clang CXX=clang++, Debian's clang and libclang-rt-14-dev); every
# target, JUCE included, is then instrumented for coverage, AddressSanitizer
# and UndefinedBehaviorSanitizer. scripts/fuzz.sh sets this up.
option(VELMORA_BUILD_FUZZERS "Build the libFuzzer targets (clang only)" OFF)

if(VELMORA_BUILD_FUZZERS)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "VELMORA_BUILD_FUZZERS needs clang: configure with CC=clang CXX=clang++")
    endif()

    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()
