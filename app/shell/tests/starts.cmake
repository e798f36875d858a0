# Starts the application headless and stops it after three seconds: a crash or an early exit
# (for instance a QML document that fails to load) fails the test.
execute_process(COMMAND timeout -s TERM 3 ${PROGRAM}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 124)
    message(FATAL_ERROR "Tessaro ended on its own (exit ${result}) instead of running:\n${output}")
endif()
