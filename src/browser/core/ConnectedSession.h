#pragma once

#include "browser/channel/CommandConnection.h"
#include "browser/core/PageFlowSession.h"

#include <QJsonValue>
#include <functional>
#include <optional>

// A PageFlowSession over a CommandConnection, whatever its protocol: the connection's state, the
// waits on its activity, and the answers of posted calls, taken or dropped. The driver adds what
// its protocol does: how its window is made and followed, how a call is written (PostCall,
// RunCall) and how the page's value is read from the answer (CallValue).
class ConnectedSession : public PageFlowSession {
protected:
    // The connection is owned by the driver and outlives this part of it.
    explicit ConnectedSession(CommandConnection& connection) : Link(connection) {}

    bool ConnectionOpen() const override { return Link.IsOpen(); }
    QString ConnectionError() const override { return Link.Error(); }
    WaitOutcome WaitForActivity(const std::function<bool()>& done, int timeoutMs) override {
        return WaitFor(&Link, &CommandConnection::Activity, done, timeoutMs);
    }
    bool TakeCallAnswer(int command, std::optional<QJsonValue>* value) override {
        const std::optional<CommandReply> reply = Link.TakeReply(command);
        if (!reply)
            return false;
        *value = reply->Ok ? CallValue(*reply) : std::nullopt;
        return true;
    }
    bool DropReply(int command) override { return Link.TakeReply(command).has_value(); }

    // The page's value in the answer of a call the browser ran; nullopt, with the failure noted,
    // when the page's function failed or gave nothing to read.
    virtual std::optional<QJsonValue> CallValue(const CommandReply& reply) = 0;

private:
    CommandConnection& Link;
};
