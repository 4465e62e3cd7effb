/*
 * Takes a Firefox that has only been launched to a usable BiDi session, one step at a time: port,
 * WebSocket, listener check, session.new, session.subscribe, browsingContext.getTree. Each step
 * needs the one before it, and the first to fail returns at once. The failure says whether another
 * start may help (Taken) or not (Failed).
 */
#include "browser/firefox/FirefoxSessionStart.h"

#include "browser/channel/WebSocketChannel.h"
#include "browser/firefox/FirefoxLaunch.h"
#include "browser/firefox/FirefoxPort.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <algorithm>

namespace FirefoxSessionStart {

QJsonArray FollowedEvents() {
    return {QStringLiteral("browsingContext.contextCreated"),
            QStringLiteral("browsingContext.contextDestroyed"),
            QStringLiteral("browsingContext.domContentLoaded"),
            QStringLiteral("browsingContext.navigationStarted"),
            QStringLiteral("browsingContext.navigationFailed"),
            QStringLiteral("script.realmCreated"),
            QStringLiteral("script.realmDestroyed"),
            QStringLiteral("network.beforeRequestSent")};
}

namespace {

// For the steps where a new start is no remedy; the two Taken failures are built in place in
// Open().
Failure<Unstarted> NotStarted(QString message) {
    return {Unstarted::Failed, std::move(message)};
}

} // namespace

Expected<Started, Unstarted> Open(FirefoxLaunch& launch, int timeoutMs, int commandTimeoutMs) {
    QElapsedTimer clock;
    clock.start();
    // What is left of timeoutMs, worked out anew at each use: with 30000 given and 12000 spent,
    // the next step gets 18000. It stays at 1 or more, so a late step never gets a zero or
    // negative limit.
    const auto remaining = [&] { return static_cast<int>(std::max<qint64>(1, timeoutMs - clock.elapsed())); };
    const Expected<quint16> waited = launch.WaitForPort(remaining());
    if (!waited)
        return NotStarted(waited.Message());
    const quint16 port = *waited;
    auto channel =
        WebSocketChannel::Open(QUrl(QStringLiteral("ws://127.0.0.1:%1/session").arg(port)), remaining());
    if (!channel)
        return NotStarted(channel.Message());
    // Read now because Take() moves the channel away below, while the search for other holders
    // still needs the port after session.new.
    const quint16 localPort = channel.Value()->LocalPort();
    // Nothing is sent to a listener that is not the Firefox this process started.
    if (!FirefoxPort::IsOwnListener(launch.ProcessId(), port, localPort))
        return Failure<Unstarted>{Unstarted::Taken, FirefoxPort::NotOwnListenerMessage()};
    Started started{std::make_shared<BidiConnection>(channel.Take()), QString()};
    const BidiReply session = started.Connection->Call(
        QStringLiteral("session.new"), {{QStringLiteral("capabilities"), QJsonObject()}}, remaining());
    // Someone on this machine took Firefox's one session first.
    if (!session.Ok && session.Code == u"session not created")
        return Failure<Unstarted>{Unstarted::Taken,
                                  FirefoxPort::TakenMessage(FirefoxPort::OtherHolders(port, localPort))};
    if (!session.Ok)
        return NotStarted(
            QStringLiteral(
                "Firefox がペルキオンに操作を許可しなかったため、その Firefox を終了しました（%1）。")
                .arg(session.Code.isEmpty() ? session.Message : session.Code));
    // The shared budget ends with session.new. This command and the next get commandTimeoutMs
    // each, so limits of 30000 and 10000 allow about 50000 ms in all.
    const BidiReply subscribed =
        started.Connection->Call(QStringLiteral("session.subscribe"),
                                 {{QStringLiteral("events"), FollowedEvents()}}, commandTimeoutMs);
    if (!subscribed.Ok)
        return NotStarted(subscribed.Message);
    const BidiReply tree = started.Connection->Call(QStringLiteral("browsingContext.getTree"),
                                                    {{QStringLiteral("maxDepth"), 0}}, commandTimeoutMs);
    if (!tree.Ok)
        return NotStarted(tree.Message);
    const QJsonArray contexts = tree.Result.value(QStringLiteral("contexts")).toArray();
    // No window is no failure: FirstWindow then stays empty.
    if (!contexts.isEmpty())
        started.FirstWindow = contexts.at(0).toObject().value(QStringLiteral("context")).toString();
    return started;
}

} // namespace FirefoxSessionStart
