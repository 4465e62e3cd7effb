#pragma once

#include "browser/firefox/BidiConnection.h"
#include "platform/Failure.h"

#include <QJsonArray>
#include <QString>
#include <memory>

class FirefoxLaunch;

// The WebDriver BiDi session of a Firefox this process has just started: its port read from the
// start log, a WebSocket to ws://127.0.0.1:PORT/session and session.new at once, so that nobody
// else can take Firefox's one session first; then the subscriptions that FirefoxSession follows
// its windows by, and the blank window Firefox opened at its start.
//
//   auto started = FirefoxSessionStart::Open(*launch, 30000, 10000);
//   if (!started) launch->End();   // a Firefox whose session is not ours is never driven
namespace FirefoxSessionStart {

// Taken: the port answered for another program, or the session was taken first; the caller
// starts Firefox again (FirefoxPort::SessionTries in all). Failed: any other step failed.
enum class Unstarted { Failed, Taken };

struct Started {
    std::shared_ptr<BidiConnection> Connection;
    QString FirstWindow; // the context of Firefox's first window, empty when it has none
};

// The events FirefoxSession follows its windows by, for session.subscribe.
QJsonArray FollowedEvents();

// timeoutMs: for the port, the connection and the session together; commandTimeoutMs: for each
// command after. When any step fails the caller ends Firefox.
Expected<Started, Unstarted> Open(FirefoxLaunch& launch, int timeoutMs, int commandTimeoutMs);

} // namespace FirefoxSessionStart
