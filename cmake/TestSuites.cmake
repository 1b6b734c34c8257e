# CTest reads this file before it runs anything (the tests folder's
# TEST_INCLUDE_FILES): it lists the tests of VELMORA_TEST_EXE and registers one
# CTest test per suite, so each process pays the start of a large sanitized
# program once for a whole suite rather than once per test. A long suite is cut
# into parts of at most VELMORA_TESTS_PER_PROCESS tests (fewer for the suites
# that open windows, which are the slow ones), so that the parts still spread
# over the processors.
#
# A test that ends the application's message loop (its name holds
# "EndsTheApplication") runs in a process of its own: JUCE cannot start the
# loop again for the tests after it. So does each test of a suite that checks
# what a process does once per run (the log's crash report knows whether this
# run opened the log).
#
# Names: "Suite" for a suite run whole, "Suite.1", "Suite.2", ... for its
# parts, "Suite.Test" for a test run alone, each after VELMORA_TEST_PREFIX.
# One test by hand: VELMORA_TEST_EXE --gtest_filter=Suite.Test.
#
# Set before it is included: VELMORA_TEST_EXE, VELMORA_TEST_DIR,
# VELMORA_TEST_PREFIX and VELMORA_TEST_LABEL (either may be empty).

set(_tests_per_process 12)
set(_display_tests_per_process 4)
set(_suites_of_single_tests LogFile)
# Suites whose program plays through a JACK dummy server of its own
# (tests/support/JackDummyServer.h). JACK names a client's socket after the
# client alone, not after its server, and the framework opens clients of the
# same names in every process ("JuceJackDummy" when it lists the devices): two
# such clients opening at once on two servers take each other's socket, and
# one server cannot reach its client. These never run at the same time.
set(_suites_using_jack EndToEndDisplay EndToEndEditorDisplay JackDummyServer)
# A test's own limit, times the tests of its part.
set(_seconds_per_test 300)

# Each run of scripts/build.sh makes only the executables its run needs.
if(NOT EXISTS "${VELMORA_TEST_EXE}")
    return()
endif()

# Listing starts no JUCE and no sandbox (TestMain.cpp).
execute_process(
    COMMAND "${VELMORA_TEST_EXE}" --gtest_list_tests
    WORKING_DIRECTORY "${VELMORA_TEST_DIR}"
    OUTPUT_VARIABLE _listing
    ERROR_VARIABLE _listing_errors
    RESULT_VARIABLE _listing_result
    TIMEOUT 120)

if(NOT _listing_result EQUAL 0)
    message(WARNING "velmora_tests could not list its tests (${_listing_result}): ${_listing_errors}")
    add_test("${VELMORA_TEST_PREFIX}cannot_list" "${VELMORA_TEST_EXE}" --gtest_list_tests)
    return()
endif()

# Lines: "Suite." then "  Test" per test; parameterised ones carry a comment.
string(REPLACE ";" "\\;" _listing "${_listing}")
string(REPLACE "\n" ";" _lines "${_listing}")
set(_suites)

foreach(_line IN LISTS _lines)
    string(REGEX REPLACE " *#.*$" "" _line "${_line}")

    if(_line MATCHES "^([^ ].*)\\.$")
        set(_suite "${CMAKE_MATCH_1}")
        list(APPEND _suites "${_suite}")
        set(_tests_of_${_suite})
        set(_alone_of_${_suite})
    elseif(_line MATCHES "^  ([^ ]+)$")
        set(_test "${CMAKE_MATCH_1}")
        list(FIND _suites_of_single_tests "${_suite}" _single)

        if(_test MATCHES "^DISABLED_" OR _suite MATCHES "^DISABLED_")
            # A disabled test is listed but never run.
        elseif(_test MATCHES "EndsTheApplication" OR _single GREATER -1)
            list(APPEND _alone_of_${_suite} "${_test}")
        else()
            list(APPEND _tests_of_${_suite} "${_test}")
        endif()
    endif()
endforeach()

function(_velmora_add_part name suite tests)
    list(LENGTH tests count)
    set(filter)

    foreach(test IN LISTS tests)
        list(APPEND filter "${suite}.${test}")
    endforeach()

    list(JOIN filter ":" filter)
    math(EXPR timeout "${_seconds_per_test} * ${count}")
    set(name "${VELMORA_TEST_PREFIX}${name}")
    add_test("${name}" "${VELMORA_TEST_EXE}" "--gtest_filter=${filter}")
    set_tests_properties("${name}" PROPERTIES
        WORKING_DIRECTORY "${VELMORA_TEST_DIR}"
        TIMEOUT ${timeout})

    list(FIND _suites_using_jack "${suite}" _jack)
    if(_jack GREATER -1)
        set_tests_properties("${name}" PROPERTIES RESOURCE_LOCK jack_client_names)
    endif()

    set(labels ${VELMORA_TEST_LABEL})
    if(suite MATCHES "Display")
        list(APPEND labels display)
    endif()
    if(labels)
        set_tests_properties("${name}" PROPERTIES LABELS "${labels}")
    endif()
endfunction()

foreach(_suite IN LISTS _suites)
    foreach(_test IN LISTS _alone_of_${_suite})
        _velmora_add_part("${_suite}.${_test}" "${_suite}" "${_test}")
    endforeach()

    set(_tests ${_tests_of_${_suite}})
    list(LENGTH _tests _count)

    if(_count EQUAL 0)
        continue()
    endif()

    set(_per_process ${_tests_per_process})
    if(_suite MATCHES "Display")
        set(_per_process ${_display_tests_per_process})
    endif()

    if(_count LESS_EQUAL _per_process)
        _velmora_add_part("${_suite}" "${_suite}" "${_tests}")
        continue()
    endif()

    # Parts of nearly equal size.
    math(EXPR _parts "(${_count} + ${_per_process} - 1) / ${_per_process}")
    math(EXPR _last_part "${_parts} - 1")

    foreach(_part RANGE ${_last_part})
        math(EXPR _first "${_part} * ${_count} / ${_parts}")
        math(EXPR _end "(${_part} + 1) * ${_count} / ${_parts}")
        math(EXPR _length "${_end} - ${_first}")
        list(SUBLIST _tests ${_first} ${_length} _part_tests)
        math(EXPR _number "${_part} + 1")
        _velmora_add_part("${_suite}.${_number}" "${_suite}" "${_part_tests}")
    endforeach()
endforeach()
