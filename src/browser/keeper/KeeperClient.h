#pragma once

#include "browser/channel/FdChannel.h"
#include "browser/keeper/KeeperEndpoint.h"
#include "browser/keeper/KeeperMode.h"

#include <QObject>
#include <QSocketNotifier>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <memory>

// A connection to the keeper of a profile, checked and greeted: the channel then carries the
// protocol the hello names (DevTools "cdp", WebDriver BiDi "bidi").
struct KeeperLink {
    std::unique_ptr<FdChannel> Channel;
    QString Protocol;
    qint64 KeeperPid = 0;
    qint64 BrowserPid = 0;
    // The first connection to a browser just started: its blank first page is free to take.
    bool Fresh = false;
};

namespace KeeperClient {

// Connects, checks the folder and the peer's user before anything is sent, and reads the hello.
// A keeper that closes before its hello ended with its browser just now: NoKeeper, so that a new
// one is started.
Expected<KeeperLink, KeeperUnreached> Connect(const KeeperEndpoint& endpoint, int timeoutMs);

} // namespace KeeperClient

// Starts a keeper for a profile, detached (it outlives this program), and waits by events for
// its report that the browser answers and the socket listens.
class KeeperStart : public QObject {
    Q_OBJECT
public:
    enum class State { Starting, Ready, Failed };
    // How much longer than the browser's start the keeper's report may take.
    static constexpr int ReportGraceMs = 2000;

    KeeperStart(QString keeperProgram, const BrowserKind& kind, QString browserProgram, QString profileFolder,
                QStringList extraArguments, int timeoutMs);
    ~KeeperStart() override;

    // False when it cannot even start; Error() says why.
    bool Start();
    State CurrentState() const { return Current; }
    QString Error() const { return ErrorText; }
    qint64 KeeperPid() const { return Keeper; }
    qint64 BrowserPid() const { return Browser; }

signals:
    void StateChanged();

private:
    void OnReport();
    void Finish(State state, const QString& error = QString());

    QString KeeperProgram;
    const BrowserKind& Kind;
    QString BrowserProgram;
    QString ProfileFolder;
    QStringList ExtraArguments;
    int TimeoutMs;
    State Current = State::Starting;
    QString ErrorText;
    qint64 Keeper = 0;
    qint64 Browser = 0;
    int ReportFd = -1;
    QByteArray Report;
    QTimer Deadline;
    std::unique_ptr<QSocketNotifier> ReportNotifier;
};
