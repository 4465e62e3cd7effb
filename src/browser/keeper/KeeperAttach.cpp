#include "browser/keeper/KeeperAttach.h"

#include "browser/core/EventWait.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

// The keeper answers at once: it runs on this machine and greets before anything else.
constexpr int HelloTimeoutMs = 3000;

void WaitForStart(KeeperStart& start, int timeoutMs) {
    WaitFor(
        &start, &KeeperStart::StateChanged,
        [&start] { return start.CurrentState() != KeeperStart::State::Starting; }, timeoutMs);
}

QString ProtocolOf(KeeperMode::Browser kind) {
    return kind == KeeperMode::Browser::Firefox ? QStringLiteral("bidi") : QStringLiteral("cdp");
}

// Connects and checks that the keeper keeps the kind of browser asked for; where none listens at
// the endpoint, at the other places a keeper of the profile may be.
KeeperClient::Result Connect(const KeeperEndpoint& endpoint, const KeeperAttach::Target& target,
                             KeeperLink* link, QString* error) {
    KeeperClient::Result result = KeeperClient::Connect(endpoint, HelloTimeoutMs, link, error);
    for (const KeeperEndpoint& other : KeeperEndpoint::Elsewhere(target.ProfileFolder)) {
        if (result != KeeperClient::Result::NoKeeper)
            break;
        result = KeeperClient::Connect(other, HelloTimeoutMs, link, error);
    }
    if (result == KeeperClient::Result::Connected && link->Protocol != ProtocolOf(target.Kind)) {
        link->Channel.reset();
        *error = QStringLiteral("プロファイル %1 の管理プロセスは別の種類のブラウザを管理しています（%2）。")
                     .arg(target.ProfileFolder, link->Protocol);
        return KeeperClient::Result::Refused;
    }
    return result;
}

} // namespace

bool KeeperAttach::Reach(const Target& target, KeeperLink* link, QString* error) {
    const std::optional<KeeperEndpoint> endpoint = KeeperEndpoint::ForProfile(target.ProfileFolder, error);
    if (!endpoint)
        return false;
    const KeeperClient::Result result = Connect(*endpoint, target, link, error);
    if (result == KeeperClient::Result::NoKeeper)
        *error = QStringLiteral("ペルキオン用のブラウザが起動していません。");
    return result == KeeperClient::Result::Connected;
}

bool KeeperAttach::Attach(const Target& target, const ProfileCheck& heldWithoutKeeper, KeeperLink* link,
                          QString* error) {
    const std::optional<KeeperEndpoint> endpoint = KeeperEndpoint::ForProfile(target.ProfileFolder, error);
    if (!endpoint)
        return false;
    const int startLimitMs = target.LaunchTimeoutMs + KeeperStart::ReportGraceMs + 1000;
    // An Attach from an event handler while another one starts the browser: wait for that start.
    if (const std::shared_ptr<KeeperStart> running = CurrentStart)
        WaitForStart(*running, startLimitMs);
    switch (Connect(*endpoint, target, link, error)) {
    case KeeperClient::Result::Connected:
        return true;
    case KeeperClient::Result::Refused:
        return false;
    case KeeperClient::Result::NoKeeper:
        break;
    }
    if (CurrentStart) {
        const QString startError = CurrentStart->Error();
        *error = startError.isEmpty() ? QStringLiteral("起動中のブラウザが応答しません。") : startError;
        return false;
    }
    if (const QString held = heldWithoutKeeper(); !held.isEmpty()) {
        *error = held;
        return false;
    }

    const QString keeperProgram =
        target.KeeperProgram.isEmpty() ? QCoreApplication::applicationFilePath() : target.KeeperProgram;
    // The keeper works from the root folder, so that it holds no folder of ours open.
    const auto start = std::make_shared<KeeperStart>(QFileInfo(keeperProgram).absoluteFilePath(), target.Kind,
                                                     QFileInfo(target.BrowserProgram).absoluteFilePath(),
                                                     QFileInfo(target.ProfileFolder).absoluteFilePath(),
                                                     target.ExtraArguments, target.LaunchTimeoutMs);
    CurrentStart = start;
    if (start->Start())
        WaitForStart(*start, startLimitMs);
    if (CurrentStart == start)
        CurrentStart.reset();
    if (start->CurrentState() != KeeperStart::State::Ready) {
        *error = start->Error().isEmpty() ? QStringLiteral("ブラウザの管理プロセスが起動しませんでした。")
                                          : start->Error();
        return false;
    }
    KeeperPids.append(start->KeeperPid());
    Browsers.append(start->BrowserPid());
    if (Connect(*endpoint, target, link, error) != KeeperClient::Result::Connected) {
        if (error->isEmpty())
            *error = QStringLiteral("ブラウザの管理プロセスは起動しましたが、応答しません。");
        return false;
    }
    return true;
}
