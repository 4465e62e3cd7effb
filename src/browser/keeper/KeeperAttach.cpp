#include "browser/keeper/KeeperAttach.h"

#include "browser/BrowserKind.h"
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

// Connects and checks that the keeper keeps the kind of browser asked for; where none listens at
// the endpoint, at the other places a keeper of the profile may be.
Expected<KeeperLink, KeeperUnreached> Connect(const KeeperEndpoint& endpoint,
                                              const KeeperAttach::Target& target) {
    Expected<KeeperLink, KeeperUnreached> link = KeeperClient::Connect(endpoint, HelloTimeoutMs);
    for (const KeeperEndpoint& other : KeeperEndpoint::Elsewhere(target.ProfileFolder)) {
        if (link || link.Why() != KeeperUnreached::NoKeeper)
            break;
        link = KeeperClient::Connect(other, HelloTimeoutMs);
    }
    if (link && link->Protocol != target.Kind->Protocol)
        return Failure<KeeperUnreached>{
            KeeperUnreached::Refused,
            QStringLiteral("プロファイル %1 の管理プロセスは別の種類のブラウザを管理しています（%2）。")
                .arg(target.ProfileFolder, link->Protocol)};
    return link;
}

// The link, or the failure for a caller that only shows it.
Expected<KeeperLink> Shown(Expected<KeeperLink, KeeperUnreached> link) {
    if (!link)
        return Failed(link.Message());
    return link.Take();
}

} // namespace

Expected<KeeperLink> KeeperAttach::Reach(const Target& target) {
    const Expected<KeeperEndpoint> endpoint = KeeperEndpoint::ForProfile(target.ProfileFolder);
    if (!endpoint)
        return endpoint.Error();
    Expected<KeeperLink, KeeperUnreached> link = Connect(*endpoint, target);
    if (!link && link.Why() == KeeperUnreached::NoKeeper)
        return Failed(QStringLiteral("ペルキオン用のブラウザが起動していません。"));
    return Shown(std::move(link));
}

Expected<KeeperLink> KeeperAttach::Attach(const Target& target, const ProfileCheck& heldWithoutKeeper) {
    const Expected<KeeperEndpoint> endpoint = KeeperEndpoint::ForProfile(target.ProfileFolder);
    if (!endpoint)
        return endpoint.Error();
    const int startLimitMs = target.LaunchTimeoutMs + KeeperStart::ReportGraceMs + 1000;
    // An Attach from an event handler while another one starts the browser: wait for that start.
    if (const std::shared_ptr<KeeperStart> running = CurrentStart)
        WaitForStart(*running, startLimitMs);
    Expected<KeeperLink, KeeperUnreached> kept = Connect(*endpoint, target);
    if (kept || kept.Why() == KeeperUnreached::Refused)
        return Shown(std::move(kept));
    if (CurrentStart) {
        const QString startError = CurrentStart->Error();
        return Failed(startError.isEmpty() ? QStringLiteral("起動中のブラウザが応答しません。") : startError);
    }
    if (const QString held = heldWithoutKeeper(); !held.isEmpty())
        return Failed(held);

    const QString keeperProgram =
        target.KeeperProgram.isEmpty() ? QCoreApplication::applicationFilePath() : target.KeeperProgram;
    // The keeper works from the root folder, so that it holds no folder of ours open.
    const auto start = std::make_shared<KeeperStart>(
        QFileInfo(keeperProgram).absoluteFilePath(), *target.Kind,
        QFileInfo(target.BrowserProgram).absoluteFilePath(),
        QFileInfo(target.ProfileFolder).absoluteFilePath(), target.ExtraArguments, target.LaunchTimeoutMs);
    CurrentStart = start;
    if (start->Start())
        WaitForStart(*start, startLimitMs);
    if (CurrentStart == start)
        CurrentStart.reset();
    if (start->CurrentState() != KeeperStart::State::Ready)
        return Failed(start->Error().isEmpty()
                          ? QStringLiteral("ブラウザの管理プロセスが起動しませんでした。")
                          : start->Error());
    KeeperPids.append(start->KeeperPid());
    Browsers.append(start->BrowserPid());
    Expected<KeeperLink, KeeperUnreached> started = Connect(*endpoint, target);
    if (!started && started.Message().isEmpty())
        return Failed(QStringLiteral("ブラウザの管理プロセスは起動しましたが、応答しません。"));
    return Shown(std::move(started));
}
