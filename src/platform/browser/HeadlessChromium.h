#pragma once

#include "platform/browser/BrowserSession.h"
#include "platform/browser/ChromiumOptions.h"

#include <functional>
#include <memory>

class ChromiumPipeLaunch;
class ChromiumSession;
class DevToolsConnection;
class DevToolsRelay;

// A headless browser of this process alone, for a run without any window: started over the pipe
// on a profile of its own (never the one the program's visible browser uses), with no keeper, and
// ended by its process id when this object goes. Its one window is shared: every session that
// Create gives drives the same page, so a flow can go on where another left it, and the
// downloads are watched on a connection of their own through an in-process relay.
class HeadlessChromium : public BrowserFactory {
public:
    explicit HeadlessChromium(ChromiumOptions options);
    ~HeadlessChromium() override;

    // Starts the browser at the first call.
    std::unique_ptr<BrowserSession> Create() override;
    QString Error() const override { return ErrorText; }
    std::unique_ptr<DownloadWatch> WatchDownloads(const QString& folder, DownloadHandler onFinished) override;

    // The browser's window, once Create has started it; null before.
    ChromiumSession* Window() const { return Page.get(); }
    // The browser's process id while it runs, else 0.
    qint64 ProcessId() const;
    // Ends the browser now: SIGTERM to its process, SIGKILL when it has not ended in a few seconds.
    void End();
    // Told the browser's process id as soon as it runs (a signal handler ends it by that id).
    void SetStartedHandler(std::function<void(qint64 pid)> handler) { OnStarted = std::move(handler); }

private:
    bool Start();
    std::unique_ptr<DevToolsConnection> NewConnection();

    ChromiumOptions Config;
    QString ErrorText;
    std::unique_ptr<ChromiumPipeLaunch> Launch;
    std::unique_ptr<DevToolsRelay> Relay;
    std::unique_ptr<ChromiumSession> Page;
    std::function<void(qint64)> OnStarted;
};
