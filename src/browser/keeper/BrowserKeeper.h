#pragma once

#include "browser/keeper/KeeperEndpoint.h"
#include "browser/keeper/KeptBrowser.h"

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <memory>
#include <optional>

// The keeper: a small process of its own that starts the browser, holds the one connection to
// it for as long as the browser runs (Chromium's pipe, which would end it when closed; Firefox's
// one BiDi session, which cannot be taken up again), so that its windows outlive the program, and
// offers the connection to programs of the same user over its Unix socket. Each connection first
// gets a hello line (the protocol, the keeper's and the browser's process ids, and whether it is
// the first client of a fresh browser), then speaks the browser's protocol through the relay.
// It ends, removing its socket, when the browser ends; the browser ends with it.
class BrowserKeeper : public QObject {
    Q_OBJECT
public:
    enum class State { Starting, Ready, Failed, Ended };

    BrowserKeeper(std::unique_ptr<KeptBrowser> browser, QString profileFolder, int launchTimeoutMs);
    ~BrowserKeeper() override;

    void Start();
    State CurrentState() const { return Current; }
    QString Error() const { return ErrorText; }
    qint64 BrowserProcessId() const { return Browser->ProcessId(); }

    // The hello a client gets first: {"keeper": {...}}.
    static constexpr const char* HelloKey = "keeper";

signals:
    void StateChanged();

private:
    void Fail(const QString& error);
    void OnBrowserReady();
    void OnConnection();
    void End();
    void ReleaseSocket();

    std::unique_ptr<KeptBrowser> Browser;
    QString ProfileFolder;
    int LaunchTimeoutMs;
    State Current = State::Starting;
    QString ErrorText;
    std::optional<KeeperEndpoint> Endpoint;
    int LockFd = -1;
    int ListenFd = -1;
    bool SocketMade = false;
    bool FirstClientServed = false;
    QTimer Deadline;
    std::unique_ptr<QSocketNotifier> ListenNotifier;
};
