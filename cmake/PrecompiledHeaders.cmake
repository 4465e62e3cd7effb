# The sanitizer build compiles every source with clang's instrumentation, and most of each
# compile is the same Qt and GoogleTest headers. PERUKION_PCH precompiles them once per kind of
# target (logic or windows, with or without the test headers, library or program) in a small
# donor target, and every target of that kind reuses it: a handful of precompiled headers instead
# of one per target, which keeps that build within CI's time on two cores. Each target names its
# kind where it is defined (perukion_precompile, or perukion_test_code for tests). clang accepts a
# precompiled header whose Qt module macros differ from the target's, not one whose code model
# (PIC or PIE) or sanitizers differ, hence the library and program donors. The normal build stays
# without it; a build of one source at a time (PERUKION_UNITY off, the default) is where a missing
# include fails, since a batch or a precompiled header can supply it.

set(PERUKION_PCH_LOGIC
    <QtCore/QByteArray> <QtCore/QDate> <QtCore/QDir> <QtCore/QFile> <QtCore/QFileInfo> <QtCore/QHash>
    <QtCore/QList> <QtCore/QMap> <QtCore/QObject> <QtCore/QString> <QtCore/QStringList> <QtCore/QTimer>
    <QtCore/QVariant> <QtGui/QColor> <QtGui/QFont> <QtSql/QSqlQuery> <QtSql/QSqlDatabase>
    <functional> <memory> <optional> <vector>)
set(PERUKION_PCH_WINDOWS
    <QtWidgets/QApplication> <QtWidgets/QComboBox> <QtWidgets/QDialog> <QtWidgets/QLabel>
    <QtWidgets/QLineEdit> <QtWidgets/QPushButton> <QtWidgets/QTableWidget> <QtWidgets/QWidget>)
set(PERUKION_PCH_TESTS <gtest/gtest.h> <QtTest/QTest>)

# The donor of one kind of target: it compiles nothing but the precompiled header.
function(perukion_pch_donor donor type windows tests)
    if(TARGET ${donor})
        return()
    endif()
    set(headers ${PERUKION_PCH_LOGIC})
    set(libraries Qt6::Core Qt6::Gui Qt6::Sql)
    if(windows)
        list(APPEND headers ${PERUKION_PCH_WINDOWS})
        list(APPEND libraries Qt6::Widgets)
    endif()
    if(tests)
        list(APPEND headers ${PERUKION_PCH_TESTS})
        list(APPEND libraries GTest::gtest)
    endif()
    if(type STREQUAL "EXECUTABLE")
        add_executable(${donor} ${CMAKE_SOURCE_DIR}/cmake/PchDonorMain.cpp)
    else()
        add_library(${donor} STATIC ${CMAKE_SOURCE_DIR}/cmake/PchDonorMain.cpp)
    endif()
    target_link_libraries(${donor} PRIVATE ${libraries})
    if(tests)
        # Its header is compiled as the tests that reuse it are (TestCode.cmake).
        target_compile_options(${donor} PRIVATE ${PERUKION_TEST_CODE_OPTIONS})
        # Qt Test's headers without its per-folder QT_TESTCASE_BUILDDIR, which would tie the
        # header to the donor's folder.
        target_include_directories(${donor} PRIVATE $<TARGET_PROPERTY:Qt6::Test,INTERFACE_INCLUDE_DIRECTORIES>)
    endif()
    target_precompile_headers(${donor} PRIVATE ${headers})
endfunction()

# perukion_precompile(target [WINDOWS] [TESTS]): the target reuses the precompiled header of its
# kind in a build with PERUKION_PCH, and nothing happens without it. WINDOWS for a target with
# Qt Widgets (a window library, the program, a window test): the logic libraries and their tests
# must not see its headers. TESTS for test code (TestCode.cmake passes it). A helper program
# without Qt (a browser stand-in) and the fuzz targets, compiled with libFuzzer's own flags, take
# none.
function(perukion_precompile target)
    if(NOT PERUKION_PCH)
        return()
    endif()
    cmake_parse_arguments(PARSE_ARGV 1 ARG "WINDOWS;TESTS" "" "")
    get_target_property(type ${target} TYPE)
    set(donor perukion_pch_${type}_windows${ARG_WINDOWS}_tests${ARG_TESTS})
    string(TOLOWER ${donor} donor)
    perukion_pch_donor(${donor} ${type} ${ARG_WINDOWS} ${ARG_TESTS})
    target_precompile_headers(${target} REUSE_FROM ${donor})
endfunction()
