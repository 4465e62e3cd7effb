#pragma once

#include "browser/core/HeadlessBrowser.h"
#include "platform/RunFolder.h"

#include <memory>

class BidiConnection;
class FirefoxLaunch;
class FirefoxSession;

// A headless Firefox (HeadlessBrowser) on a profile made for this run alone: a new private
// temporary folder (0700), never the user's profile nor the program's window profile, removed
// with this object once Firefox has been killed by its process id. The BiDi session is made the
// moment Firefox's port opens; the downloads are watched over that same session.
class HeadlessFirefox : public HeadlessBrowser {
public:
    struct Options {
        QString Program; // an absolute path
        int CommandTimeoutMs = 90000;
        // From the start until the BiDi session is made.
        int LaunchTimeoutMs = 30000;
    };

    explicit HeadlessFirefox(Options options);
    ~HeadlessFirefox() override;

    // Starts Firefox at the first call.
    std::unique_ptr<BrowserSession> Create() override;
    QString Error() const override { return ErrorText; }
    std::unique_ptr<DownloadWatch> WatchDownloads(const QString& folder, DownloadHandler onFinished) override;

    PageFlowSession* Window() const override;
    qint64 ProcessId() const override;
    // SIGKILL to its process: the profile is thrown away with it.
    void End() override;

private:
    bool Start();

    Options Config;
    QString ErrorText;
    std::unique_ptr<RunFolder> Profile;
    std::unique_ptr<FirefoxLaunch> Launch;
    std::shared_ptr<BidiConnection> Connection;
    std::unique_ptr<FirefoxSession> Page;
};
