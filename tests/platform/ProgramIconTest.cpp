/*
 * Checks which icon the program shows: the built-in one when the theme has none, and the theme's
 * own when it is installed. The fixture points Qt's icon lookup, which is global to the process,
 * at an empty temporary folder before each test and puts it back afterwards. The second test fills
 * that folder with a minimal theme.
 */
#include "platform/ProgramIcon.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

// An icon theme of the test's own, searched instead of the machine's for the test's span.
class ProgramIconTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Themes.isValid());
        QIcon::setThemeSearchPaths({Themes.path()});
        QIcon::setThemeName(QStringLiteral("hicolor"));
    }
    void TearDown() override {
        QIcon::setThemeSearchPaths(SavedPaths);
        QIcon::setThemeName(SavedName);
        // Drops the application-wide icon, so that what Install set does not reach a later test.
        QGuiApplication::setWindowIcon(QIcon());
    }

    QTemporaryDir Themes;
    // Read while the fixture is constructed, before SetUp replaces both values, so these hold what
    // TearDown must restore.
    const QStringList SavedPaths = QIcon::themeSearchPaths();
    const QString SavedName = QIcon::themeName();
};

TEST_F(ProgramIconTest, WithoutAnInstalledIconEveryWindowGetsTheBuiltInOne) {
    ProgramIcon::Install();
    QWidget window;
    const QIcon icon = window.windowIcon();
    // An icon taken from a theme carries its name there, so an empty name tells the built-in one
    // apart.
    EXPECT_TRUE(icon.name().isEmpty()) << icon.name().toStdString();
    EXPECT_FALSE(icon.pixmap(48).isNull());
    EXPECT_TRUE(icon.availableSizes().contains(QSize(256, 256)));
}

TEST_F(ProgramIconTest, TheInstalledThemesIconComesFirst) {
    const QString theme = Themes.filePath(QStringLiteral("hicolor"));
    ASSERT_TRUE(QDir().mkpath(theme + QStringLiteral("/48x48/apps")));
    QFile index(theme + QStringLiteral("/index.theme"));
    ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    index.write("[Icon Theme]\nName=Hicolor\nDirectories=48x48/apps\n\n[48x48/apps]\nSize=48\nType=Fixed\n");
    index.close();
    ASSERT_TRUE(QFile::copy(QStringLiteral(PERUKION_SOURCE_DIR "/share/icons/perukion-48.png"),
                            theme + QStringLiteral("/48x48/apps/perukion.png")));
    QIcon::setThemeSearchPaths({Themes.path()}); // reads the theme anew

    const QIcon icon = ProgramIcon::Load();
    EXPECT_EQ(icon.name(), QStringLiteral("perukion"));
    EXPECT_FALSE(icon.pixmap(48).isNull());
}
