/*
 * Hands out sessions on a browser that a separate keeper process runs on the program's profile
 * folder. Create first tries to connect to a keeper already there; only when there is none, no
 * start is under way and no other process holds the profile does it start one and connect again.
 * The waits run an event loop, so a second Create can begin inside the first, and CurrentStart is
 * how the inner one finds that start. A failure gives null with the reason in ErrorText, which a
 * new session clears.
 */
#include "platform/browser/ChromiumFactory.h"

#include "platform/browser/BrowserLocator.h"
#include "platform/browser/ChromiumDownloadWatch.h"
#include "platform/browser/ChromiumSession.h"
#include "platform/browser/DevToolsConnection.h"
#include "platform/browser/EventWait.h"
#include "platform/browser/ProfileLock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// The keeper answers at once: it runs on this machine and greets before anything else.
constexpr int HelloTimeoutMs = 3000;

// Returns on a timeout too, with the state still Starting, so the result has to be checked
// afterwards. The start must outlive the wait, which is why both callers hold a shared pointer of
// their own.
void WaitForStart(KeeperStart& start, int timeoutMs) {
    WaitFor(
        &start, &KeeperStart::StateChanged,
        [&start] { return start.CurrentState() != KeeperStart::State::Starting; }, timeoutMs);
}

} // namespace

ChromiumFactory::ChromiumFactory(ChromiumOptions options) : Config(std::move(options)) {}

ChromiumFactory::~ChromiumFactory() = default;

QString ChromiumFactory::ProfileInUseMessage(const QString& profileFolder, qint64 pid) {
    return QStringLiteral("ペルキオン用のブラウザのプロファイル（%1）を、ペルキオンからは操作できないブラウザ"
                          "（プロセス %2。以前の版のペルキオンが開いたものなど）が使っています。\r\n"
                          "そのブラウザは他のプログラムからも操作できるおそれがあるため、IDとパスワードは送り"
                          "ません。\r\n"
                          "そのブラウザのウィンドウをすべて閉じてから、もう一度実行してください。")
        .arg(QDir::toNativeSeparators(profileFolder))
        .arg(pid);
}

std::unique_ptr<BrowserSession> ChromiumFactory::Create() {
    const QString program = BrowserLocator::Find(Config.BrowserPath);
    if (program.isEmpty())
        return Fail(
            QStringLiteral("no Chromium-family browser was found (looked for %1 and %2 on PATH)")
                .arg(Config.BrowserPath.isEmpty() ? QStringLiteral("no configured path") : Config.BrowserPath,
                     BrowserLocator::KnownBrowserNames().join(QStringLiteral(", "))));
    if (!PrepareProfileFolder())
        return Fail(
            QStringLiteral("the browser profile folder %1 cannot be made private").arg(Config.ProfileFolder));
    QString error;
    const std::optional<KeeperEndpoint> endpoint = KeeperEndpoint::ForProfile(Config.ProfileFolder, &error);
    if (!endpoint)
        return Fail(error);

    // A Create from an event handler while another one starts the browser: wait for that start.
    if (const std::shared_ptr<KeeperStart> running = CurrentStart)
        WaitForStart(*running, Config.LaunchTimeoutMs + 1000);
    KeeperLink link;
    // Tried even after waiting for another start, since a successful one leaves a keeper to attach
    // to. Only NoKeeper goes on to start a browser.
    switch (KeeperClient::Connect(*endpoint, HelloTimeoutMs, &link, &error)) {
    case KeeperClient::Result::Connected:
        return NewSession(std::move(link));
    case KeeperClient::Result::Refused:
        return Fail(error);
    case KeeperClient::Result::NoKeeper:
        break;
    }
    // A start still recorded here belongs to an outer Create, which cannot clear it before this
    // nested call returns. Its error is reported and no second keeper is started.
    if (CurrentStart) {
        const QString startError = CurrentStart->Error();
        return Fail(startError.isEmpty() ? QStringLiteral("the browser being started does not answer")
                                         : startError);
    }
    // An earlier version's browser, started with a TCP port that anyone on the machine can use.
    if (const qint64 holder = ProfileLock::Holder(Config.ProfileFolder))
        return Fail(ProfileInUseMessage(Config.ProfileFolder, holder));

    // With no KeeperProgram set, this program's own executable is run as the keeper. The paths
    // handed over are made absolute, because a relative one would be looked up from the keeper's
    // root folder.
    const QString keeperProgram =
        Config.KeeperProgram.isEmpty() ? QCoreApplication::applicationFilePath() : Config.KeeperProgram;
    // The keeper works from the root folder, so that it holds no folder of ours open.
    const auto start = std::make_shared<KeeperStart>(
        QFileInfo(keeperProgram).absoluteFilePath(), QFileInfo(program).absoluteFilePath(),
        QFileInfo(Config.ProfileFolder).absoluteFilePath(), Config.ExtraArguments, Config.LaunchTimeoutMs);
    CurrentStart = start;
    // The wait is a second longer than the limit given to the start itself, so that its own error
    // can arrive first: 20000 ms there means 21000 ms here.
    if (start->Start())
        WaitForStart(*start, Config.LaunchTimeoutMs + 1000);
    // Cleared before the result is looked at, so that a failed start does not block the next
    // Create.
    if (CurrentStart == start)
        CurrentStart.reset();
    if (start->CurrentState() != KeeperStart::State::Ready)
        return Fail(start->Error().isEmpty() ? QStringLiteral("the browser's keeper did not start")
                                             : start->Error());
    // Noted before connecting, so that a browser that was started is listed even if the connection
    // fails.
    Keepers.append(start->KeeperPid());
    Launched.append(start->BrowserPid());
    if (KeeperClient::Connect(*endpoint, HelloTimeoutMs, &link, &error) != KeeperClient::Result::Connected)
        return Fail(error.isEmpty() ? QStringLiteral("the browser's keeper started but does not answer")
                                    : error);
    return NewSession(std::move(link));
}

// Uses a connection of its own, apart from those of the sessions, and does not wait for a start
// under way.
std::unique_ptr<DownloadWatch> ChromiumFactory::WatchDownloads(const QString& folder,
                                                               DownloadHandler onFinished) {
    QString error;
    const std::optional<KeeperEndpoint> endpoint = KeeperEndpoint::ForProfile(Config.ProfileFolder, &error);
    KeeperLink link;
    if (!endpoint ||
        KeeperClient::Connect(*endpoint, HelloTimeoutMs, &link, &error) != KeeperClient::Result::Connected) {
        ErrorText = error.isEmpty() ? QStringLiteral("no browser of the program runs") : error;
        return nullptr;
    }
    std::unique_ptr<ChromiumDownloadWatch> watch =
        ChromiumDownloadWatch::Start(std::make_unique<DevToolsConnection>(std::move(link.Channel)), folder,
                                     std::move(onFinished), Config.CommandTimeoutMs, &error);
    if (!watch)
        ErrorText = error;
    return watch;
}

std::unique_ptr<BrowserSession> ChromiumFactory::Fail(const QString& error) {
    ErrorText = error;
    return nullptr;
}

bool ChromiumFactory::PrepareProfileFolder() {
    if (Config.ProfileFolder.isEmpty() || !QDir().mkpath(Config.ProfileFolder))
        return false;
    // Applied on each call, so that a folder that already existed is narrowed to its owner too.
    if (!QFile::setPermissions(Config.ProfileFolder,
                               QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
        return false;
    // The program keeps the logins itself; a new profile is told not to offer to save them
    // again in the browser's own store.
    const QString preferences = QDir(Config.ProfileFolder).filePath(QStringLiteral("Default/Preferences"));
    // Only a missing file is written, so settings in a profile already used stay as they are.
    // Failing to write it does not fail the preparation.
    if (!QFileInfo::exists(preferences) && QDir().mkpath(QFileInfo(preferences).path())) {
        QFile file(preferences);
        if (file.open(QIODevice::WriteOnly))
            file.write(
                R"({"credentials_enable_service":false,"profile":{"password_manager_enabled":false}})");
    }
    return true;
}

std::unique_ptr<BrowserSession> ChromiumFactory::NewSession(KeeperLink link) {
    ChromiumSession::Options options;
    options.CommandTimeoutMs = Config.CommandTimeoutMs;
    // The keeper reports a fresh browser to its first client only, so later sessions are not told
    // to take over a page that may be in use.
    options.TakeFirstBlankPage = link.Fresh;
    options.FirstPageTimeoutMs = Config.FirstPageTimeoutMs;
    ErrorText.clear();
    return std::make_unique<ChromiumSession>(std::make_unique<DevToolsConnection>(std::move(link.Channel)),
                                             options);
}
