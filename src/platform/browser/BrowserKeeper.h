#pragma once

#include "platform/browser/ChromiumPipeLaunch.h"
#include "platform/browser/DevToolsRelay.h"
#include "platform/browser/KeeperEndpoint.h"

#include <QObject>
#include <QSet>
#include <QSocketNotifier>
#include <QTimer>
#include <memory>

// The keeper: a small process of its own that starts the browser with the DevTools pipe, holds
// the pipe for as long as the browser runs (the browser would end with a closed pipe, and its
// windows must outlive the program), and offers the connection to programs of the same user
// over its Unix socket. Each connection first gets a hello line (the keeper's and the
// browser's process ids, and whether it is the first client of a fresh browser), then speaks
// the DevTools protocol through the relay. It ends, removing its socket, when the browser ends.
class BrowserKeeper : public QObject {
    Q_OBJECT
public:
    enum class State { Starting, Ready, Failed, Ended };

    BrowserKeeper(QString browserProgram, QString profileFolder, QStringList extraArguments,
                  int launchTimeoutMs);
    ~BrowserKeeper() override;

    void Start();
    State CurrentState() const { return Current; }
    QString Error() const { return ErrorText; }
    qint64 BrowserProcessId() const { return Launch ? Launch->ProcessId() : 0; }

    // The hello a client gets first: {"keeper": {...}}.
    static constexpr const char* HelloKey = "keeper";

signals:
    void StateChanged();

private:
    void Fail(const QString& error);
    void OnBrowserAnswered(const QJsonObject& reply);
    void OnConnection();
    void End();
    void ReleaseSocket();

    QString BrowserProgram;
    QString ProfileFolder;
    QStringList ExtraArguments;
    int LaunchTimeoutMs;
    State Current = State::Starting;
    QString ErrorText;
    std::optional<KeeperEndpoint> Endpoint;
    int LockFd = -1;
    int ListenFd = -1;
    bool SocketMade = false;
    bool FirstClientServed = false;
    QTimer Deadline;
    std::unique_ptr<ChromiumPipeLaunch> Launch;
    std::unique_ptr<DevToolsRelay> Relay;
    // The clients that sent the browser's downloads elsewhere and have not given them back.
    QSet<int> DownloadsRedirectedBy;
    std::unique_ptr<QSocketNotifier> ListenNotifier;
};
