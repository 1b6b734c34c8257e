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
