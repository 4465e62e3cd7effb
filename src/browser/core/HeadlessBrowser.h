#pragma once

#include "browser/core/BrowserSession.h"
#include "browser/core/PageFlowSession.h"
#include "platform/Failure.h"

#include <QString>
#include <functional>
#include <memory>

class Settings;

// A headless browser of this process alone, for a run without any window (perukion-cli fetch):
// started on a profile that no visible browser of the user or of the program uses, with no
// keeper, and ended by its process id when this object goes. Its one window is shared: every
// session that Create gives drives the same page, so a flow can go on where another left it.
// Each kind says how its browser starts with that window, how the downloads are watched and how
// it ends.
//
//   std::unique_ptr<HeadlessBrowser> browser = HeadlessBrowser::ForProgram(settings, programFolder);
//   browser->SetStartedHandler([](qint64 pid) { ... });   // a signal handler may end it by pid
//   A8Login(*browser, ...).Run(...);
//   browser->Window()->ClickLinkByText("速報ダウンロード");
class HeadlessBrowser : public BrowserFactory {
public:
    // The program's browser choice (BrowserChoice: [Browser] Path and Kind, the desktop's default
    // browser, PATH), driven headless. Never null: without any browser, Create() says why.
    static std::unique_ptr<HeadlessBrowser> ForProgram(const Settings& settings,
                                                       const QString& programFolder);

    // Starts the browser at the first call.
    std::unique_ptr<BrowserSession> Create() final;
    QString Error() const final { return ErrorText; }
    bool CanWatchDownloads() const override { return true; }
    std::unique_ptr<DownloadWatch> WatchDownloads(const QString& folder, DownloadHandler onFinished) final;

    // The browser's window, once Create has started it; null before.
    PageFlowSession* Window() const { return Page.get(); }
    // The browser's process id while it runs, else 0.
    virtual qint64 ProcessId() const = 0;
    // Ends the browser now.
    virtual void End() = 0;
    // Told the browser's process id as soon as it runs (a signal handler ends it by that id).
    void SetStartedHandler(std::function<void(qint64 pid)> handler) { OnStarted = std::move(handler); }

protected:
    // Starts the browser (or goes on with the one started) and gives its window.
    virtual Expected<std::unique_ptr<PageFlowSession>> Start() = 0;
    // Watches the downloads of the browser that runs.
    virtual Expected<std::unique_ptr<DownloadWatch>> Watch(const QString& folder,
                                                           DownloadHandler onFinished) = 0;
    // What Watch says before the browser runs.
    static Failure<> NotRunning() {
        return Failed(QStringLiteral("この実行ではブラウザが起動していません。"));
    }
    // First of all that End ends: the window goes before the connection under it.
    void DropWindow() { Page.reset(); }
    void TellStarted(qint64 pid) const {
        if (OnStarted)
            OnStarted(pid);
    }

private:
    std::function<void(qint64)> OnStarted;
    QString ErrorText;
    std::unique_ptr<PageFlowSession> Page;
};
