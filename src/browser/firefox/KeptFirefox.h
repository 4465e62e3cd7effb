#pragma once

#include "browser/channel/WebSocketChannel.h"
#include "browser/firefox/BidiRelay.h"
#include "browser/firefox/FirefoxLaunch.h"
#include "browser/keeper/KeptBrowser.h"

#include <QElapsedTimer>
#include <QStringList>

// Firefox kept over its WebDriver BiDi port: the keeper starts it, connects to the port, checks
// that the Firefox it started answers there and takes Firefox's one session at once, so that no
// one else on the machine can; a Firefox that refuses it the session (another program took it
// first) or whose port another program answers is killed by its process id, nothing is sent to
// it, and it is started again, FirefoxPort::SessionTries times in all. The session
// cannot be taken up again once its connection closes, so the keeper holds it for as long as
// Firefox runs, and ends Firefox when it ends itself.
class KeptFirefox : public KeptBrowser {
    Q_OBJECT
public:
    KeptFirefox(QString program, QString profileFolder, QStringList extraArguments, int launchTimeoutMs);
    ~KeptFirefox() override;

    QString Protocol() const override { return QStringLiteral("bidi"); }
    qint64 ProfileHolder() const override;
    void Start() override;
    qint64 ProcessId() const override { return Launch ? Launch->ProcessId() : 0; }
    void AddClient(std::unique_ptr<MessageChannel> client) override;

private:
    int Remaining() const;
    // One start of Firefox and the connection to its port.
    void StartFirefox();
    // Ends this Firefox, which another program reached first, and starts another, or gives up
    // with why once the tries are spent.
    void Again(const QString& why);
    void Step(const QString& method, const QJsonObject& params,
              const std::function<void(const QJsonObject& result)>& next);
    void GiveUp(const QString& why);
    void OnGone();

    QString Program;
    QString ProfileFolder;
    QStringList ExtraArguments;
    int LaunchTimeoutMs;
    QElapsedTimer Clock;
    bool Started = false;
    bool Over = false;
    int Tries = 0;
    quint16 Port = 0;
    std::unique_ptr<FirefoxLaunch> Launch;
    std::unique_ptr<WebSocketChannel> Channel;
    std::unique_ptr<BidiRelay> Relay;
};
