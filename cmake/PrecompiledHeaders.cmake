# The sanitizer build compiles every source with clang's instrumentation, and most of each
# compile is the same Qt and GoogleTest headers. PERUKION_PCH precompiles them once per kind of
# target (logic or windows, with or without the test headers, library or program) in a small
# donor target, and every target of that kind reuses it: a handful of precompiled headers instead
# of one per target, which keeps that build within CI's time on two cores. clang accepts a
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
        perukion_test_code_unoptimised(${donor})
        # Qt Test's headers without its per-folder QT_TESTCASE_BUILDDIR, which would tie the
        # header to the donor's folder.
        target_include_directories(${donor} PRIVATE $<TARGET_PROPERTY:Qt6::Test,INTERFACE_INCLUDE_DIRECTORIES>)
    endif()
    target_precompile_headers(${donor} PRIVATE ${headers})
endfunction()

function(perukion_precompile_headers folder)
    get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        get_target_property(libraries ${target} LINK_LIBRARIES)
        # A helper program without Qt (a browser stand-in) has nothing to share; the fuzz
        # targets are compiled with libFuzzer's own flags.
        if((NOT type STREQUAL "STATIC_LIBRARY" AND NOT type STREQUAL "EXECUTABLE") OR NOT libraries
           OR target MATCHES "^perukion_pch_|^fuzz_")
            continue()
        endif()
        # Windows, the programs and the window tests have Qt Widgets; the logic libraries and
        # their tests must not see its headers.
        set(windows OFF)
        if(target MATCHES "_ui$|_ui_tests$|^perukion$|uitestsupport|^bench_|benchmain")
            set(windows ON)
        endif()
        set(tests OFF)
        if(target MATCHES "tests$|testsupport$|testmain$")
            set(tests ON)
        endif()
        set(donor perukion_pch_${type}_windows${windows}_tests${tests})
        string(TOLOWER ${donor} donor)
        perukion_pch_donor(${donor} ${type} ${windows} ${tests})
        target_precompile_headers(${target} REUSE_FROM ${donor})
    endforeach()
    get_property(folders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
    foreach(subfolder IN LISTS folders)
        perukion_precompile_headers(${subfolder})
    endforeach()
endfunction()
