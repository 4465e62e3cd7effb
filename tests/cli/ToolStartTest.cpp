#include "support/CliTool.h"

#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

// perukion-cli starts as fast as a plain Qt Core program only while it needs no painting, window,
// chart, keyring or workbook library; those subcommands run in perukion-cli-full or load a module.
TEST(ToolStart, TheToolNeedsNoPaintingOrWindowLibrary) {
    QProcess readelf;
    readelf.start(QStringLiteral("readelf"), {QStringLiteral("-d"), CliTool::CliPath()});
    ASSERT_TRUE(readelf.waitForFinished(30000));
    ASSERT_EQ(readelf.exitCode(), 0);
    const QString dynamic = QString::fromLocal8Bit(readelf.readAllStandardOutput());
    QStringList needed;
    static const QRegularExpression entry(QStringLiteral("\\(NEEDED\\).*\\[(.+)\\]"));
    for (auto match = entry.globalMatch(dynamic); match.hasNext();)
        needed << match.next().captured(1);
    ASSERT_TRUE(needed.contains(QStringLiteral("libQt6Core.so.6"))) << dynamic.toStdString();
    for (const QString& library : needed) {
        for (const char* heavy : {"Gui", "Widgets", "PrintSupport", "Charts", "DBus", "keychain", "X11",
                                  "EGL", "xlsxwriter", "crypto"})
            EXPECT_FALSE(library.contains(QString::fromLatin1(heavy))) << library.toStdString();
    }
}
