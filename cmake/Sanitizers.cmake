# VELMORA_SANITIZE=address  -> AddressSanitizer + UndefinedBehaviorSanitizer
# VELMORA_SANITIZE=thread   -> ThreadSanitizer
# The flags apply to every target, JUCE included, so that the runtime sees
# all allocations and all synchronisation.
set(VELMORA_SANITIZE "" CACHE STRING "Sanitizer build: empty, 'address' or 'thread'")
set_property(CACHE VELMORA_SANITIZE PROPERTY STRINGS "" address thread)

if(VELMORA_SANITIZE STREQUAL "address")
    set(_velmora_san_flags -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
elseif(VELMORA_SANITIZE STREQUAL "thread")
    set(_velmora_san_flags -fsanitize=thread -fno-omit-frame-pointer)
elseif(NOT VELMORA_SANITIZE STREQUAL "")
    message(FATAL_ERROR "VELMORA_SANITIZE must be empty, 'address' or 'thread'")
endif()

if(_velmora_san_flags)
    add_compile_options(${_velmora_san_flags})
    add_link_options(${_velmora_san_flags})
endif()

# The checks' own records (a source place and a type for each check) hold
# millions of addresses: in a position-independent executable the loader
# fixes each one up at every start, which cost a test process two seconds of
# processor time before its first test. Executables at a fixed address have
# them fixed once, when linked.
if(_velmora_san_flags OR CMAKE_BUILD_TYPE STREQUAL "Debug")
    add_link_options(-no-pie)

    # The LLVM linker, when there, links the large test executables in a
    # fraction of the time.
    find_program(VELMORA_LLD ld.lld)
    if(VELMORA_LLD)
        add_link_options(-fuse-ld=lld)
    endif()
endif()

# A sanitizer's reports need the source lines, not the variables: line
# tables alone compile and link faster. Linked after JUCE's own debug flags
# (JuceCore.cmake), so that they come last on the compiler's command.
add_library(velmora_debug_info INTERFACE)
if(_velmora_san_flags)
    target_compile_options(velmora_debug_info INTERFACE -g1)
endif()
