# Precompiled headers for the application's Qt code: the Qt and standard headers that most of its
# translation units include are compiled once for each kind of target and reused by every target
# of that kind, test programs and benchmarks included.
#
# GCC takes a precompiled header only where every macro that was defined when the header was made
# is defined the same way, and no other macro that the header tests is defined; otherwise
# -Winvalid-pch warns and the text is read again. So each header is made with the fewest macros:
# the Qt header with Qt Core's alone, the test headers with the Qt modules whose macros Qt's test
# headers test (QT_GUI_LIB, QT_NETWORK_LIB, QT_WIDGETS_LIB), and a test program gets the one made
# with the same modules as its own. Poco's definitions (_FILE_OFFSET_BITS, _XOPEN_SOURCE) change the
# C library's headers: a target that has them makes a header of its own.
#
# The service's code is left out: its units cost in optimisation, not in reading headers, and a
# header of Boost.JSON and GoogleTest takes as long to load as to read.

set(TESSARO_PCH_QT
    <algorithm> <functional> <memory> <utility> <vector>
    <QAbstractListModel> <QByteArray> <QColor> <QCoreApplication> <QDateTime> <QDebug> <QDir>
    <QElapsedTimer> <QEventLoop> <QFile> <QFileInfo> <QHash> <QJsonArray> <QJsonDocument>
    <QJsonObject> <QJsonValue> <QList> <QMap> <QObject> <QPointer> <QSet> <QSharedData>
    <QSharedDataPointer> <QSharedPointer> <QString> <QStringList> <QTemporaryDir> <QTimer> <QUrl>
    <QVariant> <QVector>)
set(TESSARO_PCH_QTEST ${TESSARO_PCH_QT} <QtTest> <QAbstractItemModelTester> <QSignalSpy>)

# The targets whose usage requirements reach <target>: what it links and, from those, what they
# link on. A static library's private links arrive as $<LINK_ONLY:...>, without their usage
# requirements, and are left out.
function(_tessaro_usage_closure target out)
    set(closure)
    get_target_property(queue ${target} LINK_LIBRARIES)
    while(queue)
        list(POP_FRONT queue item)
        if(NOT TARGET "${item}" OR item IN_LIST closure)
            continue()
        endif()
        list(APPEND closure ${item})
        get_target_property(next ${item} INTERFACE_LINK_LIBRARIES)
        if(next)
            list(APPEND queue ${next})
        endif()
    endwhile()
    set(${out} ${closure} PARENT_SCOPE)
endfunction()

# The kind of precompiled header that <target> can use: "qt", "qtest_<modules>", "own" or empty.
function(_tessaro_pch_kind target out)
    set(kind)
    get_target_property(type ${target} TYPE)
    get_target_property(imported ${target} IMPORTED)
    get_target_property(optOut ${target} TESSARO_NO_PCH)
    if(type MATCHES "^(STATIC_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$" AND NOT imported
       AND NOT optOut)
        _tessaro_usage_closure(${target} closure)
        if(Qt5::Core IN_LIST closure)
            if(Poco::Foundation IN_LIST closure)
                set(kind own)
            elseif(Qt5::Test IN_LIST closure)
                set(kind qtest)
                foreach(module Gui Network Widgets)
                    if(Qt5::${module} IN_LIST closure)
                        string(TOLOWER "_${module}" suffix)
                        string(APPEND kind ${suffix})
                    endif()
                endforeach()
            else()
                set(kind qt)
            endif()
        endif()
    endif()
    set(${out} ${kind} PARENT_SCOPE)
endfunction()

# Gives every target of <directory> and below the precompiled header of its kind. Call it once,
# after all targets are defined: a target's kind depends on targets defined after it.
function(tessaro_precompile_headers directory)
    tessaro_targets_below(${directory} targets)
    # Qt's and Poco's imported targets are visible only below the folders that found them: find
    # the modules that the targets name here as well, so that their links can be followed.
    set(qtModules)
    set(pocoModules)
    foreach(target IN LISTS targets)
        get_target_property(links ${target} LINK_LIBRARIES)
        get_target_property(interfaceLinks ${target} INTERFACE_LINK_LIBRARIES)
        string(REGEX MATCHALL "Qt5::[A-Za-z]+" qt "${links};${interfaceLinks}")
        string(REGEX MATCHALL "Poco::[A-Za-z]+" poco "${links};${interfaceLinks}")
        list(TRANSFORM qt REPLACE "^Qt5::" "")
        list(TRANSFORM qt REPLACE "Private$" "")
        list(TRANSFORM poco REPLACE "^Poco::" "")
        list(APPEND qtModules ${qt})
        list(APPEND pocoModules ${poco})
    endforeach()
    list(REMOVE_DUPLICATES qtModules)
    list(REMOVE_DUPLICATES pocoModules)
    if(qtModules)
        find_package(Qt5 5.15 REQUIRED COMPONENTS ${qtModules})
    endif()
    if(pocoModules)
        find_package(Poco REQUIRED COMPONENTS ${pocoModules})
    endif()
    set(hosts)
    foreach(target IN LISTS targets)
        _tessaro_pch_kind(${target} kind)
        # Test programs with other Qt modules than the usual two sets take the header without
        # Qt's test headers.
        if(kind MATCHES "^qtest" AND NOT kind MATCHES "^qtest_gui_network(_widgets)?$")
            set(kind qt)
        endif()
        if(kind STREQUAL "own")
            target_precompile_headers(${target} PRIVATE ${TESSARO_PCH_QT})
        elseif(kind)
            set(host tessaro_pch_${kind})
            if(NOT host IN_LIST hosts)
                list(APPEND hosts ${host})
                # An empty library whose only product is the header; it links the modules that
                # give the header's users their macros.
                file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/pch/${host}.cpp CONTENT "")
                add_library(${host} OBJECT ${CMAKE_BINARY_DIR}/pch/${host}.cpp)
                set_target_properties(${host} PROPERTIES TESSARO_NO_PCH ON)
                tessaro_warnings(${host})
                if(kind STREQUAL "qt")
                    # Qt's Gui headers without QT_GUI_LIB, which targets without Qt Gui lack.
                    target_link_libraries(${host} PRIVATE Qt5::Core)
                    target_include_directories(${host} SYSTEM PRIVATE
                        $<TARGET_PROPERTY:Qt5::Gui,INTERFACE_INCLUDE_DIRECTORIES>)
                    target_precompile_headers(${host} PRIVATE ${TESSARO_PCH_QT})
                else()
                    target_link_libraries(${host} PRIVATE Qt5::Test Qt5::Gui Qt5::Network)
                    if(kind MATCHES "_widgets$")
                        target_link_libraries(${host} PRIVATE Qt5::Widgets)
                    endif()
                    target_precompile_headers(${host} PRIVATE ${TESSARO_PCH_QTEST})
                endif()
            endif()
            target_precompile_headers(${target} REUSE_FROM ${host})
        endif()
    endforeach()
endfunction()
