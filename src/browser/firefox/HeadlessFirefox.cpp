/*
 * Runs Firefox on a throwaway profile and gives out a page session and a download watch over one
 * shared BiDi connection. Launch() builds the profile, the process and the connection in that
 * order, and End() takes them down in reverse. Start() calls End() whenever Launch() fails, so
 * Launch() can return from any step without clearing up. Watch() needs the connection that a
 * successful Launch() leaves behind.
 */
#include "browser/firefox/HeadlessFirefox.h"

#include "browser/firefox/FirefoxDownloadWatch.h"
#include "browser/firefox/FirefoxLaunch.h"
#include "browser/firefox/FirefoxPort.h"
#include "browser/firefox/FirefoxSession.h"
#include "browser/firefox/FirefoxSessionStart.h"

HeadlessFirefox::HeadlessFirefox(BrowserOptions options) : Config(std::move(options)) {}

HeadlessFirefox::~HeadlessFirefox() {
    End();
}

// Zero before the start and after the end, so a caller never gets the id of a process that is
// gone.
qint64 HeadlessFirefox::ProcessId() const {
    return Firefox && !Firefox->HasEnded() ? Firefox->ProcessId() : 0;
}

void HeadlessFirefox::End() {
    DropWindow();
    // Gives up this object's share only; a session that still holds the pointer keeps the
    // connection object alive.
    Connection.reset();
    if (Firefox)
        Firefox->End();
    Firefox.reset();
    // Only once Firefox is gone: it writes into its profile until it ends.
    Profile.reset();
}

Expected<std::unique_ptr<PageFlowSession>> HeadlessFirefox::Start() {
    Expected<std::unique_ptr<PageFlowSession>> started = Launch();
    if (!started)
        End();
    return started;
}

Expected<std::unique_ptr<PageFlowSession>> HeadlessFirefox::Launch() {
    if (Config.BrowserPath.isEmpty())
        return Failed(QStringLiteral("Firefox が見つかりません。"));
    // Holds the login's cookies: removed on every end of the run, and by a later run after a kill.
    Profile = std::make_unique<RunFolder>(QStringLiteral("perukion-fetch-firefox"));
    if (!Profile->IsValid())
        return Failed(QStringLiteral("Firefox 用の一時プロファイルフォルダを用意できません。"));
    if (const auto error = FirefoxLaunch::WritePreferences(Profile->Path()))
        return Failed(*error);
    // A Firefox whose port another program reached first is ended and started again.
    for (int tries = 0;; ++tries) {
        // Each try starts a new process on the same profile folder and preferences.
        auto launched = FirefoxLaunch::Start(
            Config.BrowserPath,
            FirefoxLaunch::Arguments(Profile->Path(), {}, FirefoxLaunch::Display::Headless), Profile->Path());
        if (!launched)
            return launched.Error();
        Firefox = launched.Take();
        TellStarted(Firefox->ProcessId());
        // Each try gets the whole LaunchTimeoutMs, so a start that needs several tries can last a
        // multiple of it.
        Expected<FirefoxSessionStart::Started, FirefoxSessionStart::Unstarted> started =
            FirefoxSessionStart::Open(*Firefox, Config.LaunchTimeoutMs, Config.CommandTimeoutMs);
        if (started) {
            Connection = std::move(started->Connection);
            FirefoxSession::Options options;
            options.CommandTimeoutMs = Config.CommandTimeoutMs;
            options.FirstWindow = started->FirstWindow;
            return std::unique_ptr<PageFlowSession>(std::make_unique<FirefoxSession>(Connection, options));
        }
        Firefox->End();
        Firefox.reset();
        // Only Taken is worth another try. tries counts from 0: if SessionTries were 3, the third
        // start would have tries at 2, and 2 + 1 >= 3 gives up.
        if (started.Why() != FirefoxSessionStart::Unstarted::Taken || tries + 1 >= FirefoxPort::SessionTries)
            return Failed(started.Message());
    }
}

Expected<std::unique_ptr<DownloadWatch>> HeadlessFirefox::Watch(const QString& folder,
                                                                DownloadHandler onFinished) {
    if (!Connection || !Connection->IsOpen())
        return NotRunning();
    auto watch =
        FirefoxDownloadWatch::Start(Connection, folder, std::move(onFinished), Config.CommandTimeoutMs);
    if (!watch)
        return watch.Error();
    return std::unique_ptr<DownloadWatch>(watch.Take());
}
