#pragma once

#include "browser/core/BrowserOptions.h"
#include "browser/core/HeadlessBrowser.h"
#include "platform/RunFolder.h"

#include <memory>

class BidiConnection;
class FirefoxLaunch;

// A headless Firefox (HeadlessBrowser) on a profile made for this run alone: a new private
// temporary folder (0700), never the user's profile nor the program's window profile, removed
// with this object once Firefox has been killed by its process id. The BiDi session is made the
// moment Firefox's port opens; the downloads are watched over that same session. Of the options
// it takes the program (an absolute path) and the limits.
class HeadlessFirefox : public HeadlessBrowser {
public:
    explicit HeadlessFirefox(BrowserOptions options);
    ~HeadlessFirefox() override;

    qint64 ProcessId() const override;
    // SIGKILL to its process: the profile is thrown away with it.
    void End() override;

private:
    Expected<std::unique_ptr<PageFlowSession>> Start() override;
    Expected<std::unique_ptr<DownloadWatch>> Watch(const QString& folder,
                                                   DownloadHandler onFinished) override;
    // Firefox on its profile with the session taken, or why not (all ended again).
    Expected<std::unique_ptr<PageFlowSession>> Launch();

    BrowserOptions Config;
    std::unique_ptr<RunFolder> Profile;
    std::unique_ptr<FirefoxLaunch> Firefox;
    std::shared_ptr<BidiConnection> Connection;
};
