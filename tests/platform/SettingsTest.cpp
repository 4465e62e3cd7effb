/*
 * Checks how Settings::Load turns the perukion.ini of a given folder into settings. Each case
 * writes a small ini into a fresh temporary folder, closes it and loads that folder, so no case
 * sees the values of another. For the numbers the tests fix one rule: a missing or unusable value
 * keeps the default, and one that is too large is cut to the maximum.
 */
#include "program/Settings.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(Settings, TheIniOverridesTheDefaultsAndANonsenseValueKeepsThem) {
    const Settings defaults = Settings::Defaults();
    struct Case {
        QByteArray Ini;
        int TimeoutMs;
        QString SupportPage;
    };
    // Zero and negative timeouts count as unusable, like text. 99999999999 does not fit a 32-bit
    // int, so it must end at the maximum instead of wrapping round. The host is given once without
    // and once with a closing slash, and both must yield a single slash before the path.
    const std::vector<Case> cases{
        {"", defaults.PageTimeoutMs, defaults.SupportPageUrl()},
        {"[Browser]\nPageTimeoutMs=5000\n[Support]\nHost=http://127.0.0.1:8080\n", 5000,
         QStringLiteral("http://127.0.0.1:8080/zolvey/")},
        {"[Browser]\nPageTimeoutMs=abc\n[Support]\nHost=http://127.0.0.1:8080/\n", defaults.PageTimeoutMs,
         QStringLiteral("http://127.0.0.1:8080/zolvey/")},
        {"[Browser]\nPageTimeoutMs=0\n", defaults.PageTimeoutMs, defaults.SupportPageUrl()},
        {"[Browser]\nPageTimeoutMs=-5\n", defaults.PageTimeoutMs, defaults.SupportPageUrl()},
        {"[Browser]\nPageTimeoutMs=99999999999\n", Settings::MaxPageTimeoutMs, defaults.SupportPageUrl()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Ini.toStdString());
        QTemporaryDir folder;
        QFile ini(folder.filePath(QStringLiteral("perukion.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(c.Ini);
        // Closing flushes the text to disk; Load opens the file by itself and could otherwise read
        // it empty.
        ini.close();
        const Settings settings = Settings::Load(folder.path());
        EXPECT_EQ(settings.PageTimeoutMs, c.TimeoutMs);
        EXPECT_EQ(settings.SupportPageUrl(), c.SupportPage);
        EXPECT_EQ(settings.InfoPageUrl(), c.SupportPage + QStringLiteral("virezazir.html"));
    }
}

TEST(Settings, HowManyImportsKeepTheirUndoData) {
    // Unlike the page timeout, 0 is a valid choice here and is kept; only -1 and text fall back to
    // 31.
    const std::vector<std::pair<QByteArray, int>> cases{
        {"", 31},
        {"[Import]\nKeptUndoImports=5\n", 5},
        {"[Import]\nKeptUndoImports=0\n", 0},
        {"[Import]\nKeptUndoImports=-1\n", 31},
        {"[Import]\nKeptUndoImports=many\n", 31},
        {"[Import]\nKeptUndoImports=99999999999\n", Settings::MaxKeptUndoImports},
    };
    for (const auto& [text, kept] : cases) {
        SCOPED_TRACE(text.toStdString());
        QTemporaryDir folder;
        QFile ini(folder.filePath(QStringLiteral("perukion.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(text);
        ini.close();
        EXPECT_EQ(Settings::Load(folder.path()).KeptUndoImports, kept);
    }
}

TEST(Settings, EachServicesLoginFormCanBeOverridden) {
    QTemporaryDir folder;
    QFile ini(folder.filePath(QStringLiteral("perukion.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Login_janet]\nPage=http://127.0.0.1:1/login\nIdField=user\n");
    ini.close();
    const Settings settings = Settings::Load(folder.path());
    const LoginForm* janet = settings.FindLoginForm(QStringLiteral("janet"));
    // Has to stop the test on null, because the next lines read through the pointer.
    ASSERT_NE(janet, nullptr);
    EXPECT_EQ(janet->PageUrl, QStringLiteral("http://127.0.0.1:1/login"));
    EXPECT_EQ(janet->IdField, QStringLiteral("user"));
    // The ini does not name this field: overriding part of a form leaves its other fields at their
    // defaults, and the forms of other services as they were.
    EXPECT_EQ(janet->PasswordField, QStringLiteral("pass"));
    EXPECT_EQ(settings.FindLoginForm(QStringLiteral("a8net"))->IdField, QStringLiteral("login"));
    EXPECT_EQ(settings.FindLoginForm(QStringLiteral("unknown")), nullptr);
}

TEST(Settings, ReportOriginsAreAListByCommasOrSpaces) {
    // A comma followed by a space, or two spaces in a row, must not produce an empty entry, and a
    // port stays part of its origin.
    const QList<std::pair<QByteArray, QStringList>> cases{
        {"", {}},
        {"[A8]\nReportOrigins=https://console.a8.example\n", {"https://console.a8.example"}},
        {"[A8]\nReportOrigins=https://a.example, https://b.example:8443  https://c.example\n",
         {"https://a.example", "https://b.example:8443", "https://c.example"}},
    };
    for (const auto& [text, origins] : cases) {
        SCOPED_TRACE(text.toStdString());
        QTemporaryDir folder;
        QFile ini(folder.filePath(QStringLiteral("perukion.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(text);
        ini.close();
        EXPECT_EQ(Settings::Load(folder.path()).A8ReportOrigins, origins);
    }
}
