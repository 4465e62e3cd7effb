#pragma once

#include "browser/core/BrowserSession.h"
#include "browser/firefox/BidiConnection.h"
#include "browser/keeper/KeeperAttach.h"

#include <QJsonArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

// How FirefoxFactory starts Firefox and talks to it.
struct FirefoxOptions {
    // A path or a name on PATH.
    QString BrowserPath;
    // Our own profile, never the user's; created with owner-only permissions.
    QString ProfileFolder;
    // The program whose hidden keeper mode starts and keeps Firefox; empty: this program.
    QString KeeperProgram;
    // Added to Firefox's command line (tests: --headless).
    QStringList ExtraArguments;
    int CommandTimeoutMs = 90000;
    // From the start until the BiDi session is made.
    int LaunchTimeoutMs = 30000;
};

// Makes FirefoxSessions on a Firefox kept by the program's keeper on a profile folder of our own.
// Firefox's WebDriver BiDi port is on 127.0.0.1, open to every account of the machine, and holds
// one session at a time: the keeper starts Firefox and makes that session the moment the port
// opens, so nobody else can, and holds it for as long as Firefox runs, so that Firefox and its
// windows outlive the program and the next run drives the same Firefox through the keeper. Each
// session is a client of the keeper with windows of its own. A Firefox that holds the profile
// without a keeper (its keeper killed, or a crash) is never driven.
//
//   FirefoxFactory factory(options);
//   std::unique_ptr<BrowserSession> session = factory.Create();   // null: factory.Error()
class FirefoxFactory : public BrowserFactory {
public:
    explicit FirefoxFactory(FirefoxOptions options);
    // Firefox and its windows stay open.
    ~FirefoxFactory() override;

    std::unique_ptr<BrowserSession> Create() override;
    QString Error() const override { return ErrorText; }
    bool CanWatchDownloads() const override { return true; }
    std::unique_ptr<DownloadWatch> WatchDownloads(const QString& folder, DownloadHandler onFinished) override;

    // The Firefox processes and keepers this factory started (tests end them).
    QList<qint64> LaunchedProcessIds() const { return Keeper.Launched(); }
    QList<qint64> KeeperProcessIds() const { return Keeper.Keepers(); }
    const FirefoxOptions& Options() const { return Config; }

    // The process of a live Firefox that holds the profile's lock, 0 when none does.
    static qint64 ProfileHolder(const QString& profileFolder);
    // What Error() says when a Firefox holds the profile without the program's keeper.
    static QString ProfileInUseMessage(const QString& profileFolder, qint64 pid);

private:
    std::unique_ptr<BrowserSession> Fail(const QString& error);
    bool PrepareProfileFolder();
    KeeperAttach::Target KeeperTarget(const QString& program) const;
    // The keeper's connection as a BiDi connection, subscribed to what the sessions follow.
    std::shared_ptr<BidiConnection> Subscribed(KeeperLink& link, const QJsonArray& events);

    FirefoxOptions Config;
    QString ErrorText;
    KeeperAttach Keeper;
};
