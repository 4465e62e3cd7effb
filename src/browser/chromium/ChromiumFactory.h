#pragma once

#include "browser/keeper/KeptBrowserFactory.h"

// Makes ChromiumSessions on the user's Chromium-family browser, running on a profile folder of
// our own and reached only through its keeper (the browser listens on no port; the rest is
// KeptBrowserFactory's).
//
//   ChromiumFactory factory(ChromiumKind().ProgramOptions(settings, programFolder));
//   std::unique_ptr<BrowserSession> session = factory.Create();  // null: factory.Error()
class ChromiumFactory : public KeptBrowserFactory {
public:
    explicit ChromiumFactory(BrowserOptions options);
    ~ChromiumFactory() override;

    // What Error() says when a browser holds the profile without a keeper.
    static QString ProfileInUseMessage(const QString& profileFolder, qint64 pid);

private:
    Expected<QString> FindProgram() const override;
    std::optional<QString> PrepareProfileFolder() override;
    QString ProfileInUse(qint64 pid) const override { return ProfileInUseMessage(Config.ProfileFolder, pid); }
    Expected<std::unique_ptr<BrowserSession>> NewSession(KeeperLink link) override;
    Expected<std::unique_ptr<DownloadWatch>> NewWatch(KeeperLink link, const QString& folder,
                                                      DownloadHandler onFinished) override;
};
