#pragma once

// Tests that share one executable. Each test registers its main under its name
// (TESSARO_TEST_NAME, which the build defines for the test's source); the executable runs the
// test named by the name it was started under, build/bin/<test> being a link to it, or else by
// its first argument.

#include <QtTest>

namespace TestProgram {

using Main = int (*)(int argc, char *argv[]);

// Registers a test's main; call it once per test, before main() runs.
bool add(const char *name, Main main);

} // namespace TestProgram

#define TESSARO_TEST_REGISTER(function) \
    [[maybe_unused]] static const bool tessaroTestRegistered = TestProgram::add(TESSARO_TEST_NAME, \
                                                                                function);

// QTEST_MAIN and QTEST_GUILESS_MAIN for a test in a shared executable.
#define TESSARO_TEST_MAIN(TestObject) \
    static int tessaroTestMain(int argc, char *argv[]) \
    { \
        QTEST_MAIN_IMPL(TestObject); \
    } \
    TESSARO_TEST_REGISTER(tessaroTestMain)

#define TESSARO_TEST_GUILESS_MAIN(TestObject) \
    static int tessaroTestMain(int argc, char *argv[]) \
    { \
        QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>(); \
        QCoreApplication app(argc, argv); \
        app.setAttribute(Qt::AA_Use96Dpi, true); \
        TestObject tc; \
        QTEST_SET_MAIN_SOURCE_PATH \
        return QTest::qExec(&tc, argc, argv); \
    } \
    TESSARO_TEST_REGISTER(tessaroTestMain)
