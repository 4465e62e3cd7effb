#pragma once

#include "browser/chromium/ChromiumOptions.h"
#include "browser/core/BrowserSession.h"
#include "browser/keeper/KeeperAttach.h"

#include <QList>
#include <memory>

// Makes ChromiumSessions on the user's Chromium-family browser, running on a profile folder of
// our own and reached only through its keeper (the browser listens on no port): it connects to
// the keeper of that profile, or starts one, detached, which starts the browser and keeps it
// and its windows open after this program ends. A browser that holds the profile without a
// keeper is never driven.
//
//   ChromiumFactory factory(ChromiumOptions::ForProgram(settings, programFolder));
//   std::unique_ptr<BrowserSession> session = factory.Create();  // null: factory.Error()
//
// Create() may wait (a local event loop) while the browser starts; a second Create() meanwhile
// waits for the same start instead of starting another browser.
class ChromiumFactory : public BrowserFactory {
public:
    explicit ChromiumFactory(ChromiumOptions options);
    ~ChromiumFactory() override;

    std::unique_ptr<BrowserSession> Create() override;
    QString Error() const override { return ErrorText; }
    bool CanWatchDownloads() const override { return true; }
    std::unique_ptr<DownloadWatch> WatchDownloads(const QString& folder, DownloadHandler onFinished) override;

    // The browsers and keepers this factory started, by process id (tests end them).
    QList<qint64> LaunchedProcessIds() const { return Keeper.Launched(); }
    QList<qint64> KeeperProcessIds() const { return Keeper.Keepers(); }
    const ChromiumOptions& Options() const { return Config; }

    // What Error() says when a browser holds the profile without a keeper.
    static QString ProfileInUseMessage(const QString& profileFolder, qint64 pid);

private:
    std::unique_ptr<BrowserSession> Fail(const QString& error);
    bool PrepareProfileFolder();
    std::unique_ptr<BrowserSession> NewSession(KeeperLink link);
    KeeperAttach::Target KeeperTarget(const QString& program) const;

    ChromiumOptions Config;
    QString ErrorText;
    KeeperAttach Keeper;
};
