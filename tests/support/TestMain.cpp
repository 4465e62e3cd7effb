#include <QApplication>
#include <QLocale>
#include <gtest/gtest.h>

#include "platform/FontSubstitutions.h"

// Every test runs without a display and with the same number formats on any machine.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("LANG", "C.UTF-8");
    qputenv("LC_ALL", "C.UTF-8");
    QLocale::setDefault(QLocale::c());
    QApplication application(argc, argv);
    FontSubstitutions::Install();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
