#pragma once

#include "browser/core/BrowserSession.h"
#include "browser/firefox/BidiConnection.h"
#include "platform/Failure.h"

#include <QHash>
#include <memory>

// Firefox's downloads over the program's BiDi session: browser.setDownloadBehavior "allowed"
// with a destination folder saves each file there, and browsingContext.downloadEnd with status
// "complete" names its path. Destroying the watch gives Firefox its own way of downloading back.
class FirefoxDownloadWatch : public DownloadWatch {
public:
    // Fails when Firefox refuses the download behaviour (an older one answers "unknown command").
    static Expected<std::unique_ptr<FirefoxDownloadWatch>> Start(std::shared_ptr<BidiConnection> connection,
                                                                 const QString& folder,
                                                                 BrowserFactory::DownloadHandler onFinished,
                                                                 int timeoutMs);
    ~FirefoxDownloadWatch() override;

private:
    FirefoxDownloadWatch(std::shared_ptr<BidiConnection> connection,
                         BrowserFactory::DownloadHandler onFinished);
    void OnEvent(const QString& method, const QJsonObject& params);

    std::shared_ptr<BidiConnection> Connection;
    BrowserFactory::DownloadHandler OnFinished;
    QMetaObject::Connection Link;
    QHash<QString, QString> SuggestedNames; // by navigation id
};
