#pragma once

#include "browser/chromium/ChromiumOptions.h"
#include "browser/core/HeadlessBrowser.h"

#include <memory>

class ChromiumPipeLaunch;
class ChromiumSession;
class DevToolsConnection;
class DevToolsRelay;

// A headless Chromium-family browser (HeadlessBrowser), started over the pipe on a profile of its
// own; the downloads are watched on a connection of their own through an in-process relay.
class HeadlessChromium : public HeadlessBrowser {
public:
    explicit HeadlessChromium(ChromiumOptions options);
    ~HeadlessChromium() override;

    // Starts the browser at the first call.
    std::unique_ptr<BrowserSession> Create() override;
    QString Error() const override { return ErrorText; }
    std::unique_ptr<DownloadWatch> WatchDownloads(const QString& folder, DownloadHandler onFinished) override;

    PageFlowSession* Window() const override;
    qint64 ProcessId() const override;
    // SIGTERM to its process, SIGKILL when it has not ended in a few seconds.
    void End() override;

private:
    bool Start();
    std::unique_ptr<DevToolsConnection> NewConnection();

    ChromiumOptions Config;
    QString ErrorText;
    std::unique_ptr<ChromiumPipeLaunch> Launch;
    std::unique_ptr<DevToolsRelay> Relay;
    std::unique_ptr<ChromiumSession> Page;
};
