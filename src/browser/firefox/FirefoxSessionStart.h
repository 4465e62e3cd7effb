#pragma once

#include "browser/firefox/BidiConnection.h"

#include <QJsonArray>
#include <QString>
#include <memory>
#include <optional>

class FirefoxLaunch;

// The WebDriver BiDi session of a Firefox this process has just started: its port read from the
// start log, a WebSocket to ws://127.0.0.1:PORT/session and session.new at once, so that nobody
// else can take Firefox's one session first; then the subscriptions that FirefoxSession follows
// its windows by, and the blank window Firefox opened at its start.
//
//   QString error;
//   auto started = FirefoxSessionStart::Open(*launch, 30000, 10000, &error);
//   if (!started) launch->End();   // a Firefox whose session is not ours is never driven
namespace FirefoxSessionStart {

struct Started {
    std::shared_ptr<BidiConnection> Connection;
    QString FirstWindow; // the context of Firefox's first window, empty when it has none
};

// The events FirefoxSession follows its windows by, for session.subscribe.
QJsonArray FollowedEvents();

// timeoutMs: for the port, the connection and the session together; commandTimeoutMs: for each
// command after. Nullopt, with the reason in error, when any step fails; the caller ends Firefox.
// taken, when given, is set when the port answered for another program or the session was
// taken: the caller starts Firefox again (FirefoxPort::SessionTries in all).
std::optional<Started> Open(FirefoxLaunch& launch, int timeoutMs, int commandTimeoutMs, QString* error,
                            bool* taken = nullptr);

} // namespace FirefoxSessionStart
