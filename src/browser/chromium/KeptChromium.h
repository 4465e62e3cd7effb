#pragma once

#include "browser/chromium/ChromiumPipeLaunch.h"
#include "browser/chromium/DevToolsRelay.h"
#include "browser/keeper/KeptBrowser.h"

#include <QSet>
#include <QStringList>

// A Chromium-family browser kept over its DevTools pipe: it ends when the keeper closes the pipe.
class KeptChromium : public KeptBrowser {
    Q_OBJECT
public:
    KeptChromium(QString program, QString profileFolder, QStringList extraArguments);
    ~KeptChromium() override;

    QString Protocol() const override { return QStringLiteral("cdp"); }
    qint64 ProfileHolder() const override;
    void Start() override;
    qint64 ProcessId() const override { return Launch ? Launch->ProcessId() : 0; }
    void AddClient(std::unique_ptr<MessageChannel> client) override;

private:
    QString Program;
    QString ProfileFolder;
    QStringList ExtraArguments;
    std::unique_ptr<ChromiumPipeLaunch> Launch;
    std::unique_ptr<DevToolsRelay> Relay;
    // The clients that sent the browser's downloads elsewhere and have not given them back.
    QSet<int> DownloadsRedirectedBy;
};
