#pragma once

#include "browser/core/BrowserOptions.h"
#include "browser/core/HeadlessBrowser.h"

#include <memory>

class ChromiumPipeLaunch;
class DevToolsConnection;
class DevToolsRelay;

// A headless Chromium-family browser (HeadlessBrowser), started over the pipe on a profile of its
// own; the downloads are watched on a connection of their own through an in-process relay.
class HeadlessChromium : public HeadlessBrowser {
public:
    explicit HeadlessChromium(BrowserOptions options);
    ~HeadlessChromium() override;

    qint64 ProcessId() const override;
    // SIGTERM to its process, SIGKILL when it has not ended in a few seconds.
    void End() override;

private:
    Expected<std::unique_ptr<PageFlowSession>> Start() override;
    Expected<std::unique_ptr<DownloadWatch>> Watch(const QString& folder,
                                                   DownloadHandler onFinished) override;
    // The browser and the relay on its pipe.
    std::optional<QString> Launch();
    Expected<std::unique_ptr<DevToolsConnection>> NewConnection();

    BrowserOptions Config;
    std::unique_ptr<ChromiumPipeLaunch> Pipe;
    std::unique_ptr<DevToolsRelay> Relay;
};
