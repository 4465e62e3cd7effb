// perukion-cli fetch against the fake A8 site (the login page, the page after it with the date and
// the link, the report's download and its import), beside the browser alone loading the same two
// pages headless: one process a page, each to its load (Chromium's --dump-dom, Firefox's
// --screenshot). Medians of runs taken in turn; one table, each kind of browser a row.
#include "credentials/ServiceLogins.h"
#include "support/FakeSite.h"
#include "support/FileBytes.h"
#include "support/NoKeyring.h"
#include "support/TempProgramFolder.h"
#include "support/TestBrowsers.h"
#include "support/TestData.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <unistd.h>
#include <vector>

namespace {

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values.at(values.size() / 2);
}

// Runs the program to its end while the site answers; its wall time in ms, or -1 on failure.
double Timed(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    QElapsedTimer timer;
    timer.start();
    process.start();
    if (process.state() != QProcess::NotRunning)
        loop.exec();
    const double ms = static_cast<double>(timer.nsecsElapsed()) * 1e-6;
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
        return -1;
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0 ? ms : -1;
}

struct Kind {
    QString Name;    // perukion.ini's [Browser] Kind
    QString Program; // the browser alone
    QStringList (*Load)(const QString& url, const QString& profile);
};

QStringList ChromiumLoad(const QString& url, const QString& profile) {
    QStringList arguments{QStringLiteral("--headless=new"), QStringLiteral("--disable-gpu"),
                          QStringLiteral("--user-data-dir=") + profile, QStringLiteral("--dump-dom"), url};
    // As the program's own launch does: Chromium refuses to run as root in its sandbox.
    if (::geteuid() == 0)
        arguments.prepend(QStringLiteral("--no-sandbox"));
    return arguments;
}

QStringList FirefoxLoad(const QString& url, const QString& profile) {
    return {QStringLiteral("--headless"),   QStringLiteral("--profile"),           profile,
            QStringLiteral("--screenshot"), profile + QStringLiteral("/shot.png"), url};
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const int runs = 5;
    FakeSite site;
    site.AddPage(QStringLiteral("/login"),
                 HtmlPage(QStringLiteral("<form method=\"post\" action=\"/console\"><input name=\"login\">"
                                         "<input name=\"passwd\" type=\"password\"></form>")));
    const QString console = HtmlPage(QStringLiteral(
        "<div>レポート最終更新日：2005/01/17 05:00</div><a href=\"/dl\">速報ダウンロード</a>"));
    site.AddFormTarget(QStringLiteral("/console"), console);
    site.AddPage(QStringLiteral("/console-page"), console);
    site.AddDownload(QStringLiteral("/dl"), FileBytes(TestDataPath(QStringLiteral("REPORT.CSV"))),
                     QStringLiteral("report.csv"));
    const std::vector<Kind> kinds{
        {QStringLiteral("chromium"), QStandardPaths::findExecutable(QStringLiteral("chromium")),
         ChromiumLoad},
        {QStringLiteral("firefox"), QStandardPaths::findExecutable(QStringLiteral("firefox")), FirefoxLoad},
    };
    const QString tool = QStringLiteral(PERUKION_BIN_DIR "/perukion-cli");
    std::printf("%-40s %11s %11s %7s  %s\n", "measure", "fetch", "browser", "ratio", "goal");
    int missed = 0;
    for (const Kind& kind : kinds) {
        if (kind.Program.isEmpty())
            continue;
        std::vector<double> fetches, loads;
        for (int run = 0; run <= runs; ++run) {
            // A fresh folder each run, with the stored login, so that every fetch imports.
            TempProgramFolder home;
            {
                QFile ini(home.File(QStringLiteral("perukion.ini")));
                ini.open(QIODevice::WriteOnly);
                ini.write(QStringLiteral("[Login_a8net]\nPage=%1\n[Browser]\nKind=%2\n")
                              .arg(site.Url(QStringLiteral("/login")), kind.Name)
                              .toUtf8());
                auto store = home.OpenStore();
                NoKeyring keyring;
                ServiceLogins logins(*store, keyring);
                logins.SeedServiceRows();
                logins.StoreEdit(QStringLiteral("a8net"), ServiceLogins::LoginField::ID,
                                 QStringLiteral("user01"));
                logins.StoreEdit(QStringLiteral("a8net"), ServiceLogins::LoginField::Password,
                                 QStringLiteral("right"));
            }
            const double fetch =
                Timed(tool, {QStringLiteral("--home"), home.Path(), QStringLiteral("fetch")});
            QTemporaryDir profile;
            const double first =
                Timed(kind.Program, kind.Load(site.Url(QStringLiteral("/login")), profile.path()));
            const double second =
                Timed(kind.Program, kind.Load(site.Url(QStringLiteral("/console-page")), profile.path()));
            if (fetch < 0 || first < 0 || second < 0) {
                std::fprintf(stderr, "%s: a run failed (%.0f %.0f %.0f)\n", qPrintable(kind.Name), fetch,
                             first, second);
                return 2;
            }
            // The first run of each warms the caches and is not counted.
            if (run > 0) {
                fetches.push_back(fetch);
                loads.push_back(first + second);
            }
        }
        const double ratio = Median(fetches) / Median(loads);
        const bool goal = kind.Name == QStringLiteral("chromium");
        std::printf("%-40s %8.0f ms %8.0f ms %7.2f  %s\n",
                    qPrintable(QStringLiteral("fetch vs two headless loads, %1").arg(kind.Name)),
                    Median(fetches), Median(loads), ratio,
                    goal ? (ratio <= 2 ? "<= 2.0 x ok" : "<= 2.0 x MISSED") : "-");
        missed += goal && ratio > 2;
    }
    return missed ? 1 : 0;
}
