# Starts the application headless and stops it after three seconds: a crash or an early exit
# (for instance a QML document that fails to load) fails the test, and so does any output: the
# application drops all of its log messages.
execute_process(COMMAND timeout -s TERM 3 ${PROGRAM}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(NOT result EQUAL 124)
    message(FATAL_ERROR "Tessaro ended on its own (exit ${result}) instead of running:\n${output}${errors}")
endif()
if(NOT output STREQUAL "" OR NOT errors STREQUAL "")
    message(FATAL_ERROR "Tessaro wrote output:\nstdout: ${output}\nstderr: ${errors}")
endif()
