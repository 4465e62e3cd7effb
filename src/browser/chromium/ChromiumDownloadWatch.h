#pragma once

#include "browser/chromium/DevToolsConnection.h"
#include "browser/core/BrowserSession.h"
#include "platform/Failure.h"

#include <QHash>
#include <memory>

// The browser's downloads over a connection of their own: Browser.setDownloadBehavior with
// allowAndName saves each file under its GUID in the folder and reports its progress, so a
// completed one is known exactly (its path, its size against what the server announced).
class ChromiumDownloadWatch : public DownloadWatch {
public:
    // Fails when the browser refuses the download behaviour.
    static Expected<std::unique_ptr<ChromiumDownloadWatch>>
    Start(std::unique_ptr<DevToolsConnection> connection, const QString& folder,
          BrowserFactory::DownloadHandler onFinished, int timeoutMs);
    ~ChromiumDownloadWatch() override;

private:
    ChromiumDownloadWatch(std::unique_ptr<DevToolsConnection> connection, QString folder,
                          BrowserFactory::DownloadHandler onFinished);
    void OnEvent(const QString& method, const QJsonObject& params, const QString& sessionId);

    std::unique_ptr<DevToolsConnection> Connection;
    QString Folder;
    BrowserFactory::DownloadHandler OnFinished;
    QHash<QString, QString> SuggestedNames; // by GUID
};
