#pragma once

#include "browser/keeper/KeptBrowserFactory.h"

#include <QJsonArray>
#include <memory>

class BidiConnection;

// Makes FirefoxSessions on a Firefox kept by the program's keeper on a profile folder of our own.
// Firefox's WebDriver BiDi port is on 127.0.0.1, open to every account of the machine, and holds
// one session at a time: the keeper starts Firefox and makes that session the moment the port
// opens, so nobody else can, and holds it for as long as Firefox runs, so that Firefox and its
// windows outlive the program and the next run drives the same Firefox through the keeper. Each
// session is a client of the keeper with windows of its own. A Firefox that holds the profile
// without a keeper (its keeper killed, or a crash) is never driven (KeptBrowserFactory).
//
//   FirefoxFactory factory(options);
//   std::unique_ptr<BrowserSession> session = factory.Create();   // null: factory.Error()
class FirefoxFactory : public KeptBrowserFactory {
public:
    explicit FirefoxFactory(BrowserOptions options);
    // Firefox and its windows stay open.
    ~FirefoxFactory() override;

    // What Error() says when a Firefox holds the profile without the program's keeper.
    static QString ProfileInUseMessage(const QString& profileFolder, qint64 pid);

private:
    Expected<QString> FindProgram() const override;
    std::optional<QString> PrepareProfileFolder() override;
    QString ProfileInUse(qint64 pid) const override { return ProfileInUseMessage(Config.ProfileFolder, pid); }
    Expected<std::unique_ptr<BrowserSession>> NewSession(KeeperLink link) override;
    Expected<std::unique_ptr<DownloadWatch>> NewWatch(KeeperLink link, const QString& folder,
                                                      DownloadHandler onFinished) override;
};
