#include "browser/core/HeadlessBrowser.h"

#include "browser/BrowserChoice.h"
#include "browser/chromium/ChromiumOptions.h"
#include "browser/chromium/HeadlessChromium.h"
#include "browser/firefox/HeadlessFirefox.h"
#include "program/Settings.h"

#include <QDir>

namespace {

// What a run gets when the machine has no browser of either kind: the login says why.
class NoBrowser : public HeadlessBrowser {
public:
    explicit NoBrowser(QString why) : Why(std::move(why)) {}
    std::unique_ptr<BrowserSession> Create() override { return nullptr; }
    QString Error() const override { return Why; }
    PageFlowSession* Window() const override { return nullptr; }
    qint64 ProcessId() const override { return 0; }
    void End() override {}

private:
    QString Why;
};

} // namespace

std::unique_ptr<HeadlessBrowser> HeadlessBrowser::ForProgram(const Settings& settings,
                                                             const QString& programFolder) {
    ChromiumOptions chromium = ChromiumOptions::ForProgram(settings, programFolder);
    const std::optional<ChosenBrowser> chosen =
        BrowserChoice::Choose(settings.BrowserPath, settings.BrowserKind, BrowserChoice::System::Real());
    if (!chosen)
        return std::make_unique<NoBrowser>(BrowserChoice::NoneFoundReason(settings.BrowserPath));
    if (chosen->Kind == BrowserKind::Firefox) {
        HeadlessFirefox::Options firefox;
        firefox.Program = chosen->Program;
        firefox.CommandTimeoutMs = chromium.CommandTimeoutMs;
        return std::make_unique<HeadlessFirefox>(firefox);
    }
    chromium.BrowserPath = chosen->Program;
    // Beside the window's profile, so that a browser the user has open is never touched.
    chromium.ProfileFolder = QDir(programFolder).filePath(QStringLiteral("browser-profile-fetch"));
    return std::make_unique<HeadlessChromium>(chromium);
}
