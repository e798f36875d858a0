# Helpers shared by every subproject: warnings and test registration.

function(tessaro_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
endfunction()

# tessaro_targets_below(<directory> <variable>): the targets defined in <directory> and below.
function(tessaro_targets_below directory out)
    get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
    get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
    foreach(subdirectory IN LISTS subdirectories)
        tessaro_targets_below(${subdirectory} below)
        list(APPEND targets ${below})
    endforeach()
    set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Test code (every target whose sources all lie in a tests folder) is compiled with -O1: it is
# the code under test that the build optimises fully, and test code takes half of the build's
# compiler time, most of it in optimisation. Call it once, after all targets are defined.
function(tessaro_compile_test_code_quickly directory)
    tessaro_targets_below(${directory} targets)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(NOT type MATCHES "^(STATIC_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
            continue()
        endif()
        get_target_property(sourceDir ${target} SOURCE_DIR)
        get_target_property(sources ${target} SOURCES)
        set(testCode FALSE)
        foreach(source IN LISTS sources)
            if(NOT source MATCHES "\\.cpp$")
                continue()
            endif()
            get_filename_component(source ${source} ABSOLUTE BASE_DIR ${sourceDir})
            if(source MATCHES "^${CMAKE_BINARY_DIR}/")
                continue()
            endif()
            if(NOT source MATCHES "/tests/")
                set(testCode FALSE)
                break()
            endif()
            set(testCode TRUE)
        endforeach()
        if(testCode)
            target_compile_options(${target} PRIVATE $<$<CONFIG:Release,RelWithDebInfo>:-O1>)
        endif()
    endforeach()
endfunction()

# tessaro_add_gtest(<name> SOURCES <files...> LIBRARIES <targets...> [ARGUMENTS <arguments...>]
#                   [PROGRAM <program>])
# Builds a GoogleTest program into build/bin and registers it with CTest as one test, run with
# the arguments given.
# With PROGRAM, the test is built into the executable <program> that it shares with other tests
# (made by the first of them), and build/bin/<name> is a link to that, which runs the tests of
# <name>'s own sources (tessaro_service/testprogram). Settings on the test's build then go to
# <program>.
function(tessaro_add_gtest name)
    cmake_parse_arguments(ARG "" "PROGRAM" "SOURCES;LIBRARIES;ENVIRONMENT;ARGUMENTS" ${ARGN})
    if(ARG_PROGRAM)
        tessaro_add_to_test_program(${ARG_PROGRAM} ${name} SOURCES ${ARG_SOURCES}
            LIBRARIES ${ARG_LIBRARIES} tessaro_gtest_program)
        set(files)
        foreach(source IN LISTS ARG_SOURCES)
            get_filename_component(file ${source} NAME)
            list(APPEND files ${file})
        endforeach()
        list(JOIN files " " files)
        get_target_property(tests ${ARG_PROGRAM} TESSARO_GTEST_SOURCES)
        if(NOT tests)
            # The program's list of tests and their sources, for its main.
            set(table ${CMAKE_CURRENT_BINARY_DIR}/${ARG_PROGRAM}_tests.cpp)
            file(GENERATE OUTPUT ${table} CONTENT "#include \"gtestprogram.h\"

const tessaro::testing::TestSources tessaroTestSources[] = {
$<JOIN:$<TARGET_PROPERTY:${ARG_PROGRAM},TESSARO_GTEST_SOURCES>,
>
    {nullptr, nullptr},
};
")
            target_sources(${ARG_PROGRAM} PRIVATE ${table})
        endif()
        set_property(TARGET ${ARG_PROGRAM} APPEND PROPERTY TESSARO_GTEST_SOURCES
            "    {\"${name}\", \"${files}\"},")
        add_test(NAME ${name} COMMAND ${CMAKE_BINARY_DIR}/bin/${name} ${ARG_ARGUMENTS})
    else()
        add_executable(${name} ${ARG_SOURCES})
        target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} GTest::gtest GTest::gtest_main)
        tessaro_warnings(${name})
        add_test(NAME ${name} COMMAND ${name} ${ARG_ARGUMENTS})
    endif()
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "TESSARO_BIN_DIR=${CMAKE_BINARY_DIR}/bin;${ARG_ENVIRONMENT}")
endfunction()

# tessaro_add_qtest(<name> SOURCES <files...> LIBRARIES <targets...> [PROGRAM <program>])
# Builds a QtTest program into build/bin and registers it with CTest, headless.
# With PROGRAM, the test is built into the executable <program> that it shares with other tests
# (made by the first of them), and build/bin/<name> is a link to that: the test's first source
# registers its main with TESSARO_TEST_MAIN or TESSARO_TEST_GUILESS_MAIN (testprogram.h) instead
# of defining it. Settings on the test's build then go to <program>.
function(tessaro_add_qtest name)
    cmake_parse_arguments(ARG "" "PROGRAM" "SOURCES;LIBRARIES;ENVIRONMENT" ${ARGN})
    if(ARG_PROGRAM)
        tessaro_add_to_test_program(${ARG_PROGRAM} ${name} QT SOURCES ${ARG_SOURCES}
            LIBRARIES ${ARG_LIBRARIES})
        add_test(NAME ${name} COMMAND ${CMAKE_BINARY_DIR}/bin/${name})
    else()
        add_executable(${name} ${ARG_SOURCES})
        set_target_properties(${name} PROPERTIES AUTOMOC ON AUTORCC ON)
        target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} Qt5::Test)
        tessaro_warnings(${name})
        add_test(NAME ${name} COMMAND ${name})
    endif()
    set_tests_properties(${name} PROPERTIES ENVIRONMENT
        "QT_QPA_PLATFORM=offscreen;QT_QUICK_BACKEND=software;TESSARO_BIN_DIR=${CMAKE_BINARY_DIR}/bin;${ARG_ENVIRONMENT}")
endfunction()

# tessaro_add_to_test_program(<program> <test> [QT] SOURCES <files...> LIBRARIES <targets...>)
# Adds a test's sources to the executable <program>, made by the first test added, and links
# build/bin/<test> to it. With QT, the program has Qt's moc and rcc and the QtTest programs' main,
# and the test's first source is compiled with TESSARO_TEST_NAME="<test>" for TESSARO_TEST_MAIN.
function(tessaro_add_to_test_program program test)
    cmake_parse_arguments(ARG "QT" "" "SOURCES;LIBRARIES" ${ARGN})
    if(NOT TARGET ${program})
        add_executable(${program})
        if(ARG_QT)
            set_target_properties(${program} PROPERTIES AUTOMOC ON AUTORCC ON)
            target_link_libraries(${program} PRIVATE Qt5::Test tessaro_test_program)
        endif()
        tessaro_warnings(${program})
    endif()
    target_sources(${program} PRIVATE ${ARG_SOURCES})
    target_link_libraries(${program} PRIVATE ${ARG_LIBRARIES})
    if(ARG_QT)
        list(GET ARG_SOURCES 0 main)
        set_source_files_properties(${main} PROPERTIES
            COMPILE_DEFINITIONS TESSARO_TEST_NAME="${test}")
    endif()
    add_custom_command(TARGET ${program} POST_BUILD
        COMMAND ${CMAKE_COMMAND} -E create_symlink ${program} ${CMAKE_BINARY_DIR}/bin/${test}
        BYPRODUCTS ${CMAKE_BINARY_DIR}/bin/${test}
        VERBATIM)
endfunction()

# GUI tests share one Xvfb per test run: the CTest fixture "xvfb" starts it (screen 0 1280x800x24,
# no TCP, a free display number that it picks itself) before the first test that needs it and
# stops it after the last one.
#
# tessaro_add_xvfb_test(NAME <name> COMMAND <program> [<argument>...] [LABELS <label>...])
# Registers a test that runs on that display: DISPLAY points at it, QT_QPA_PLATFORM is "xcb",
# QSG_RENDER_LOOP is "basic" (frames on the GUI thread), and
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
