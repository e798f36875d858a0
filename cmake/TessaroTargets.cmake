# Helpers shared by every subproject: warnings and test registration.

function(tessaro_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
endfunction()

# tessaro_add_gtest(<name> SOURCES <files...> LIBRARIES <targets...>)
# Builds a GoogleTest program into build/bin and registers it with CTest as one test.
function(tessaro_add_gtest name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES;ENVIRONMENT" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} GTest::gtest GTest::gtest_main)
    tessaro_warnings(${name})
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "TESSARO_BIN_DIR=${CMAKE_BINARY_DIR}/bin;${ARG_ENVIRONMENT}")
endfunction()

# tessaro_add_qtest(<name> SOURCES <files...> LIBRARIES <targets...>)
# Builds a QtTest program into build/bin and registers it with CTest, headless.
function(tessaro_add_qtest name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES;ENVIRONMENT" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    set_target_properties(${name} PROPERTIES AUTOMOC ON AUTORCC ON)
    target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} Qt5::Test)
    tessaro_warnings(${name})
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT
        "QT_QPA_PLATFORM=offscreen;QT_QUICK_BACKEND=software;TESSARO_BIN_DIR=${CMAKE_BINARY_DIR}/bin;${ARG_ENVIRONMENT}")
endfunction()

# GUI tests share one Xvfb per test run: the CTest fixture "xvfb" starts it (screen 0 1280x800x24,
# no TCP, a free display number that it picks itself) before the first test that needs it and
# stops it after the last one.
#
# tessaro_add_xvfb_test(NAME <name> COMMAND <program> [<argument>...] [LABELS <label>...])
# Registers a test that runs on that display: DISPLAY points at it, QT_QPA_PLATFORM is "xcb", and
# TESSARO_SCREENSHOT_DIR names build/screenshots, where the test saves the pictures it grabs.
set(TESSARO_XVFB_STATE "${CMAKE_BINARY_DIR}/xvfb")
set(TESSARO_SCREENSHOT_DIR "${CMAKE_BINARY_DIR}/screenshots")
function(tessaro_add_xvfb_test)
    cmake_parse_arguments(ARG "" "NAME" "COMMAND;LABELS" ${ARGN})
    get_property(fixture_added GLOBAL PROPERTY TESSARO_XVFB_FIXTURE_ADDED)
    if(NOT fixture_added)
        set_property(GLOBAL PROPERTY TESSARO_XVFB_FIXTURE_ADDED TRUE)
        add_test(NAME xvfb_start
            COMMAND ${CMAKE_SOURCE_DIR}/cmake/xvfb-fixture.sh start ${TESSARO_XVFB_STATE})
        add_test(NAME xvfb_stop
            COMMAND ${CMAKE_SOURCE_DIR}/cmake/xvfb-fixture.sh stop ${TESSARO_XVFB_STATE})
        set_tests_properties(xvfb_start PROPERTIES FIXTURES_SETUP xvfb)
        set_tests_properties(xvfb_stop PROPERTIES FIXTURES_CLEANUP xvfb)
        file(MAKE_DIRECTORY ${TESSARO_SCREENSHOT_DIR})
    endif()
    add_test(NAME ${ARG_NAME}
        COMMAND ${CMAKE_SOURCE_DIR}/cmake/xvfb-fixture.sh run ${TESSARO_XVFB_STATE} ${ARG_COMMAND})
    # One pointer and one keyboard focus per display: tests that move the pointer or type would
    # steer each other's windows, so the display's tests take turns.
    set_tests_properties(${ARG_NAME} PROPERTIES FIXTURES_REQUIRED xvfb RESOURCE_LOCK xvfb_display
        ENVIRONMENT "TESSARO_BIN_DIR=${CMAKE_BINARY_DIR}/bin;TESSARO_SCREENSHOT_DIR=${TESSARO_SCREENSHOT_DIR}")
    if(ARG_LABELS)
        set_tests_properties(${ARG_NAME} PROPERTIES LABELS "${ARG_LABELS}")
    endif()
endfunction()
