/*
 * Checks how a browser program and its kind are picked without looking at the real machine. The
 * choice asks three functions for a program's path, its version text and the default browser's
 * desktop file, and Machine builds these from plain maps. One table covers the order of
 * preference, further tests cover the single helpers and the registered kinds, and the last goes
 * through the factory, which must tell a missing browser from an unusable one.
 */
#include "browser/BrowserChoice.h"
#include "browser/ChosenBrowserFactory.h"
#include "browser/chromium/ChromiumKind.h"
#include "browser/firefox/FirefoxKind.h"

#include <QMap>
#include <QSet>
#include <gtest/gtest.h>

namespace {

// A machine with the programs named (name -> path, also found by their paths), their --version
// texts, and the default browser's desktop file.
BrowserChoice::System Machine(const QMap<QString, QString>& programs, const QMap<QString, QString>& versions,
                              const QString& desktopFile) {
    // Captured by value, since the functions outlive the parameters. Both "firefox-esr" and
    // "/usr/bin/firefox-esr" give the full path, the first as a key and the second as a value of
    // the map. Anything else gives an empty string, meaning not installed.
    return {[programs](const QString& program) {
                if (programs.contains(program))
                    return programs.value(program);
                for (const QString& path : programs)
                    if (path == program)
                        return path;
                return QString();
            },
            [versions](const QString& program) { return versions.value(program); },
            [desktopFile] { return desktopFile; }};
}

// The second Exec belongs to another group and must be ignored: a reader that runs past [Desktop
// Entry] could pick up "other".
QString DesktopFile(const QString& exec) {
    return QStringLiteral("[Desktop Entry]\nName=Web\nExec=%1\n[Desktop Action new-window]\nExec=other %u\n")
        .arg(exec);
}

} // namespace

TEST(BrowserChoiceTest, PicksTheConfiguredThenTheDefaultThenChromiumThenFirefox) {
    const QMap<QString, QString> both = {{"chromium", "/usr/bin/chromium"},
                                         {"firefox-esr", "/usr/bin/firefox-esr"},
                                         {"mybrowser", "/opt/web/mybrowser"},
                                         {"/opt/web/mybrowser", "/opt/web/mybrowser"}};
    // The name mybrowser tells no kind, so for this program the choice has to rest on the version
    // text.
    const QMap<QString, QString> versions = {{"/opt/web/mybrowser", "Mozilla Firefox 153.9.0esr\n"}};
    struct Case {
        const char* Label;
        QString Path;
        QString Kind;
        QMap<QString, QString> Programs;
        QString Desktop;
        QString Program; // empty: none chosen
        // Compared by address, and not looked at when no program is expected.
        const BrowserKind* Chosen;
    };
    // In the missing path case /nowhere/browser is not found, so the desktop file's Exec is read:
    // env and MOZ_X=1 are skipped, and firefox-esr resolves to /usr/bin/firefox-esr. The kind
    // setting " Chromium " shows that spaces and capitals do not matter.
    const Case cases[] = {
        {"path names Firefox", "/usr/bin/firefox-esr", "", both, "", "/usr/bin/firefox-esr", &FirefoxKind()},
        {"path of another name, kind from --version", "/opt/web/mybrowser", "", both, "",
         "/opt/web/mybrowser", &FirefoxKind()},
        {"kind setting wins over the name", "/usr/bin/firefox-esr", " Chromium ", both, "",
         "/usr/bin/firefox-esr", &ChromiumKind()},
        {"missing path: the default browser", "/nowhere/browser", "", both,
         DesktopFile("env MOZ_X=1 firefox-esr %u"), "/usr/bin/firefox-esr", &FirefoxKind()},
        {"default browser of an unknown kind is passed over", "", "", both,
         DesktopFile("\"/opt/web/other\" %u"), "/usr/bin/chromium", &ChromiumKind()},
        {"nothing set: Chromium on PATH first", "", "", both, "", "/usr/bin/chromium", &ChromiumKind()},
        {"no Chromium: Firefox",
         "",
         "",
         {{"firefox", "/usr/bin/firefox"}},
         "",
         "/usr/bin/firefox",
         &FirefoxKind()},
        {"kind firefox without a path skips Chromium", "", "firefox", both, DesktopFile("chromium %U"),
         "/usr/bin/firefox-esr", &FirefoxKind()},
        {"no browser at all", "", "", {}, DesktopFile("firefox %u"), "", &ChromiumKind()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Label);
        const auto chosen = BrowserChoice::Choose(c.Path, c.Kind, Machine(c.Programs, versions, c.Desktop));
        if (c.Program.isEmpty()) {
            EXPECT_FALSE(chosen);
            continue;
        }
        ASSERT_TRUE(chosen);
        EXPECT_EQ(chosen->Program.toStdString(), c.Program.toStdString());
        EXPECT_EQ(chosen->Kind, c.Chosen);
    }
}

TEST(BrowserChoiceTest, TellsTheKindFromNamesVersionsAndDesktopFiles) {
    EXPECT_EQ(BrowserChoice::KindOfName("/usr/lib/firefox-esr/firefox-esr"), &FirefoxKind());
    EXPECT_EQ(BrowserChoice::KindOfName("google-chrome-stable"), &ChromiumKind());
    // Null means that the name does not tell the kind.
    EXPECT_EQ(BrowserChoice::KindOfName("/usr/bin/x-www-browser"), nullptr);
    EXPECT_EQ(BrowserChoice::KindOfVersion("Chromium 156.0.7000.1 built on Debian"), &ChromiumKind());
    EXPECT_EQ(BrowserChoice::KindOfVersion("Mozilla Firefox 153.9.0esr"), &FirefoxKind());
    EXPECT_EQ(BrowserChoice::KindOfVersion("Opera 100"), nullptr);
    EXPECT_EQ(BrowserChoice::KindSetting("webkit"), nullptr);
    // The Exec of the group before is ignored, the quoted path keeps its space, and the arguments
    // after it are dropped.
    EXPECT_EQ(
        BrowserChoice::ExecProgram("[Other]\nExec=no\n[Desktop Entry]\nExec=\"/opt/my web/ff\" -P x %u\n"),
        QStringLiteral("/opt/my web/ff"));
    EXPECT_EQ(BrowserChoice::ExecProgram("[Desktop Entry]\nName=x\n"), QString());
}

// What a new kind's entry must hold for the choice, the keeper and the tests to find it.
TEST(BrowserChoiceTest, EveryKindIsCompleteAndToldApartByItsWordProtocolAndProgramNames) {
    QStringList words;
    QStringList protocols;
    for (const BrowserKind* kind : BrowserKinds::All()) {
        SCOPED_TRACE(kind->Name.toStdString());
        words << kind->Name;
        protocols << kind->Protocol;
        EXPECT_EQ(BrowserChoice::KindSetting(kind->Title), kind) << "[Browser] Kind is its word in any case";
        EXPECT_FALSE(kind->ProfileName.isEmpty());
        // A kind that leaves one of these unset fails here instead of at its first use.
        EXPECT_TRUE(kind->ProfileHolder && kind->Keep && kind->Factory && kind->Headless);
        EXPECT_FALSE(kind->OnPath.isEmpty());
        // Ties two lists together: a program name that is searched for on PATH must also be
        // recognised by KindOfName as the same kind.
        for (const QString& program : kind->OnPath)
            EXPECT_EQ(BrowserChoice::KindOfName(QStringLiteral("/usr/bin/") + program), kind)
                << program.toStdString();
    }
    // A set drops duplicates, so equal sizes mean that no two kinds share a word.
    EXPECT_EQ(QSet<QString>(words.begin(), words.end()).size(), words.size());
    EXPECT_EQ(QSet<QString>(protocols.begin(), protocols.end()).size(), protocols.size());
}

TEST(BrowserChoiceTest, TheProgramsFactoryTellsNoBrowserFromOneThatCannotBeDriven) {
    const auto noOptions = [](const BrowserKind&) { return BrowserOptions{}; };
    ChosenBrowserFactory none(QString(), QString(), noOptions, Machine({}, {}, QString()));
    EXPECT_FALSE(none.Create());
    EXPECT_FALSE(none.BrowserFound());
    EXPECT_EQ(none.Error(), BrowserChoice::NoneFoundReason(QString()));

    // Firefox is there but has no profile folder to run on, so nothing is started.
    ChosenBrowserFactory unusable(QString(), QString(), noOptions,
                                  Machine({{"firefox-esr", "/usr/bin/firefox-esr"}}, {}, QString()));
    // Create fails just as it did above, so BrowserFound is what separates the two cases.
    EXPECT_FALSE(unusable.Create());
    EXPECT_TRUE(unusable.BrowserFound());
    EXPECT_FALSE(unusable.Error().isEmpty());
}
