/*
 * Picks the browser for a run without windows and hands out sessions that all drive one page. The
 * first Create that succeeds starts the browser and keeps its page here; later calls only wrap
 * that page again. Starting and download watching are left to the kind's Start and Watch, whose
 * failures become a null result with the message kept for Error.
 */
#include "browser/core/HeadlessBrowser.h"

#include "browser/BrowserChoice.h"
#include "browser/core/SharedWindow.h"
#include "program/Settings.h"

namespace {

// What a run gets when the machine has no browser of any kind: the login says why.
class NoBrowser : public HeadlessBrowser {
public:
    explicit NoBrowser(QString why) : Why(std::move(why)) {}
    qint64 ProcessId() const override { return 0; }
    void End() override {}

private:
    Expected<std::unique_ptr<PageFlowSession>> Start() override { return Failed(Why); }
    Expected<std::unique_ptr<DownloadWatch>> Watch(const QString&, DownloadHandler) override {
        return NotRunning();
    }

    QString Why;
};

} // namespace

std::unique_ptr<HeadlessBrowser> HeadlessBrowser::ForProgram(const Settings& settings,
                                                             const QString& programFolder) {
    const std::optional<ChosenBrowser> chosen =
        BrowserChoice::Choose(settings.BrowserPath, settings.BrowserKind, BrowserChoice::System::Real());
    if (!chosen)
        return std::make_unique<NoBrowser>(BrowserChoice::NoneFoundReason(settings.BrowserPath));
    BrowserOptions options = chosen->Kind->ProgramOptions(settings, programFolder);
    // Set after ProgramOptions, so the program that Choose settled on replaces whatever path the
    // options carried.
    options.BrowserPath = chosen->Program;
    return chosen->Kind->Headless(options, programFolder);
}

std::unique_ptr<BrowserSession> HeadlessBrowser::Create() {
    // A failed Start leaves Page null, so the next Create tries again instead of repeating the old
    // error.
    if (!Page) {
        Expected<std::unique_ptr<PageFlowSession>> started = Start();
        if (!started) {
            ErrorText = started.Message();
            return nullptr;
        }
        Page = started.Take();
    }
    ErrorText.clear();
    // The session gets a reference only; the page stays owned here, until DropWindow or
    // destruction.
    return std::make_unique<SharedWindow>(*Page);
}

std::unique_ptr<DownloadWatch> HeadlessBrowser::WatchDownloads(const QString& folder,
                                                               DownloadHandler onFinished) {
    Expected<std::unique_ptr<DownloadWatch>> watch = Watch(folder, std::move(onFinished));
    if (!watch) {
        ErrorText = watch.Message();
        return nullptr;
    }
    return watch.Take();
}
