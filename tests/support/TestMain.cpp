#include <QLocale>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/FontSubstitutions.h"

// Tests of windows need a QApplication; the logic tests make a QGuiApplication, so that they link
// without Qt Widgets and a widget in a logic library fails their link.
#ifdef PERUKION_TEST_WINDOWS
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#endif

// Every test runs without a display and with the same number formats on any machine.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("LANG", "C.UTF-8");
    qputenv("LC_ALL", "C.UTF-8");
    // A program folder that the user's shell names would take the place of each test's own.
    qunsetenv("PERUKION_HOME");
    QLocale::setDefault(QLocale::c());
    // As the program's own start does: the files that a test puts into a program folder are then
    // private, as the program would have made them, and only the tests of loose modes loosen them.
    ::umask(::umask(077) | 077);
    TestApplication application(argc, argv);
    FontSubstitutions::Install();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
