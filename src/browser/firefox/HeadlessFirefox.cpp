#include "browser/firefox/HeadlessFirefox.h"

#include "browser/core/SharedWindow.h"
#include "browser/firefox/FirefoxDownloadWatch.h"
#include "browser/firefox/FirefoxLaunch.h"
#include "browser/firefox/FirefoxPort.h"
#include "browser/firefox/FirefoxSession.h"
#include "browser/firefox/FirefoxSessionStart.h"

HeadlessFirefox::HeadlessFirefox(Options options) : Config(std::move(options)) {}

HeadlessFirefox::~HeadlessFirefox() {
    End();
}

PageFlowSession* HeadlessFirefox::Window() const {
    return Page.get();
}

qint64 HeadlessFirefox::ProcessId() const {
    return Launch && !Launch->HasEnded() ? Launch->ProcessId() : 0;
}

void HeadlessFirefox::End() {
    Page.reset();
    Connection.reset();
    if (Launch)
        Launch->End();
    Launch.reset();
    // Only once Firefox is gone: it writes into its profile until it ends.
    Profile.reset();
}

bool HeadlessFirefox::Start() {
    if (Config.Program.isEmpty()) {
        ErrorText = QStringLiteral("Firefox が見つかりません。");
        return false;
    }
    // Holds the login's cookies: removed on every end of the run, and by a later run after a kill.
    Profile = std::make_unique<RunFolder>(QStringLiteral("perukion-fetch-firefox"));
    if (!Profile->IsValid()) {
        ErrorText = QStringLiteral("Firefox 用の一時プロファイルフォルダを用意できません。");
        Profile.reset();
        return false;
    }
    if (const auto error = FirefoxLaunch::WritePreferences(Profile->Path())) {
        ErrorText = *error;
        return false;
    }
    std::optional<FirefoxSessionStart::Started> started;
    // A Firefox whose port another program reached first is ended and started again.
    for (int tries = 0; !started && tries < FirefoxPort::SessionTries; ++tries) {
        auto launched = FirefoxLaunch::Start(
            Config.Program, FirefoxLaunch::Arguments(Profile->Path(), {}, FirefoxLaunch::Display::Headless),
            Profile->Path());
        if (!launched) {
            ErrorText = launched.Message();
            break;
        }
        Launch = launched.Take();
        TellStarted(Launch->ProcessId());
        bool taken = false;
        started = FirefoxSessionStart::Open(*Launch, Config.LaunchTimeoutMs, Config.CommandTimeoutMs,
                                            &ErrorText, &taken);
        if (!started) {
            Launch->End();
            Launch.reset();
            if (!taken)
                break;
        }
    }
    if (!started) {
        End();
        return false;
    }
    Connection = std::move(started->Connection);
    FirefoxSession::Options options;
    options.CommandTimeoutMs = Config.CommandTimeoutMs;
    options.FirstWindow = started->FirstWindow;
    Page = std::make_unique<FirefoxSession>(Connection, options);
    return true;
}

std::unique_ptr<BrowserSession> HeadlessFirefox::Create() {
    if (!Page && !Start())
        return nullptr;
    ErrorText.clear();
    return std::make_unique<SharedWindow>(*Page);
}

std::unique_ptr<DownloadWatch> HeadlessFirefox::WatchDownloads(const QString& folder,
                                                               DownloadHandler onFinished) {
    if (!Connection || !Connection->IsOpen()) {
        ErrorText = QStringLiteral("この実行ではブラウザが起動していません。");
        return nullptr;
    }
    return FirefoxDownloadWatch::Start(Connection, folder, std::move(onFinished), Config.CommandTimeoutMs,
                                       &ErrorText);
}
