#pragma once

#include "browser/core/BrowserOptions.h"
#include "browser/core/BrowserSession.h"
#include "browser/keeper/KeeperAttach.h"
#include "platform/Failure.h"

#include <QList>
#include <QString>
#include <memory>
#include <optional>

struct BrowserKind;

// What the factories of visible windows share, whatever the kind: a browser on a profile folder
// of our own, reached only through its keeper (KeeperAttach), which this factory starts, detached,
// when none runs, so that the browser and its windows outlive the program. A browser that holds
// the profile without a keeper is never driven. The kind's factory says how its program is
// found, how its profile is made ready, what is said of a browser that holds the profile, and
// how a session and a download watch are made on the keeper's connection.
//
// Create() may wait (a local event loop) while the browser starts; a second Create() meanwhile
// waits for the same start instead of starting another browser.
class KeptBrowserFactory : public BrowserFactory {
public:
    std::unique_ptr<BrowserSession> Create() override;
    QString Error() const override { return ErrorText; }
    bool CanWatchDownloads() const override { return true; }
    // Only through a keeper that runs already.
    std::unique_ptr<DownloadWatch> WatchDownloads(const QString& folder, DownloadHandler onFinished) override;

    // The browsers and keepers this factory started, by process id (tests end them).
    QList<qint64> LaunchedProcessIds() const { return Keeper.Launched(); }
    QList<qint64> KeeperProcessIds() const { return Keeper.Keepers(); }
    const BrowserOptions& Options() const { return Config; }

protected:
    KeptBrowserFactory(const BrowserKind& kind, BrowserOptions options);

    // The program to start: an absolute path.
    virtual Expected<QString> FindProgram() const = 0;
    // Makes the profile folder private, with what a new profile needs; nothing when done.
    virtual std::optional<QString> PrepareProfileFolder() = 0;
    // What Error() says when a browser (process pid) holds the profile without a keeper.
    virtual QString ProfileInUse(qint64 pid) const = 0;
    // The kind's session on the keeper's connection.
    virtual Expected<std::unique_ptr<BrowserSession>> NewSession(KeeperLink link) = 0;
    virtual Expected<std::unique_ptr<DownloadWatch>> NewWatch(KeeperLink link, const QString& folder,
                                                              DownloadHandler onFinished) = 0;

    BrowserOptions Config;

private:
    KeeperAttach::Target Target(const QString& program) const;

    const BrowserKind& Kind;
    QString ErrorText;
    KeeperAttach Keeper;
};
