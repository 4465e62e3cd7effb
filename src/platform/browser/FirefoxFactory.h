#pragma once

#include "platform/browser/BidiConnection.h"
#include "platform/browser/BrowserSession.h"
#include "platform/browser/FirefoxLaunch.h"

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
    // Added to Firefox's command line (tests: --headless).
    QStringList ExtraArguments;
    int CommandTimeoutMs = 90000;
    // From the start until the BiDi session is made.
    int LaunchTimeoutMs = 30000;
};

// Makes FirefoxSessions on a Firefox that this factory started on a profile folder of our own.
// Firefox's WebDriver BiDi port is on 127.0.0.1, open to every account of the machine, and holds
// one session at a time: the factory makes that session the moment the port opens, so nobody
// else can, and sends nothing to a Firefox whose session it did not make. A Firefox that holds
// the profile without this factory (left from an earlier run) is never driven.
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

    // The Firefox processes this factory started (tests end them).
    QList<qint64> LaunchedProcessIds() const { return Launched; }
    const FirefoxOptions& Options() const { return Config; }

    // The process of a live Firefox that holds the profile's lock, 0 when none does.
    static qint64 ProfileHolder(const QString& profileFolder);
    // What Error() says when a Firefox holds the profile that this factory did not start.
    static QString ProfileInUseMessage(const QString& profileFolder, qint64 pid);

private:
    std::unique_ptr<BrowserSession> Fail(const QString& error);
    bool Start();
    bool PrepareProfileFolder();

    FirefoxOptions Config;
    QString ErrorText;
    QList<qint64> Launched;
    std::unique_ptr<FirefoxLaunch> Launch;
    std::shared_ptr<BidiConnection> Connection;
    QString FirstWindow;
};
