# The sanitizer build compiles every source with clang's instrumentation, and most of each
# compile is the same Qt and GoogleTest headers. PERUKION_PCH gives every target of the tree one
# precompiled set of them (windows and tests a larger one), which keeps that build within CI's
# time on two cores. The normal build stays without it, so a missing include still fails there.

set(PERUKION_PCH_LOGIC
    <QtCore/QByteArray> <QtCore/QDate> <QtCore/QDir> <QtCore/QFile> <QtCore/QFileInfo> <QtCore/QHash>
    <QtCore/QList> <QtCore/QMap> <QtCore/QObject> <QtCore/QString> <QtCore/QStringList> <QtCore/QTimer>
    <QtCore/QVariant> <QtGui/QColor> <QtGui/QFont> <QtSql/QSqlQuery> <QtSql/QSqlDatabase>
    <functional> <memory> <optional> <vector>)
set(PERUKION_PCH_WINDOWS
    <QtWidgets/QApplication> <QtWidgets/QComboBox> <QtWidgets/QDialog> <QtWidgets/QLabel>
    <QtWidgets/QLineEdit> <QtWidgets/QPushButton> <QtWidgets/QTableWidget> <QtWidgets/QWidget>)
set(PERUKION_PCH_TESTS <gtest/gtest.h> <QtTest/QTest>)

function(perukion_precompile_headers folder)
    get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        get_target_property(libraries ${target} LINK_LIBRARIES)
        # A helper program without Qt (a browser stand-in) has nothing to share.
        if((NOT type STREQUAL "STATIC_LIBRARY" AND NOT type STREQUAL "EXECUTABLE") OR NOT libraries)
            continue()
        endif()
        set(headers ${PERUKION_PCH_LOGIC})
        # Windows, the programs and the window tests have Qt Widgets; the logic libraries and
        # their tests must not see its headers.
        if(target MATCHES "_ui$|_ui_tests$|^perukion$|uitestsupport|^bench_|benchmain")
            list(APPEND headers ${PERUKION_PCH_WINDOWS})
        endif()
        if(target MATCHES "tests$|testsupport$|testmain$")
            list(APPEND headers ${PERUKION_PCH_TESTS})
        endif()
        target_precompile_headers(${target} PRIVATE ${headers})
    endforeach()
    get_property(folders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
    foreach(subfolder IN LISTS folders)
        perukion_precompile_headers(${subfolder})
    endforeach()
endfunction()
