#include "browser/firefox/KeptFirefox.h"

#include "browser/firefox/FirefoxKind.h"
#include "browser/firefox/FirefoxPort.h"

#include <QJsonArray>
#include <QTimer>
#include <QUrl>

namespace {

// Time for Firefox to close its profile properly when its keeper ends.
constexpr int StopGraceMs = 5000;

} // namespace

KeptFirefox::KeptFirefox(QString program, QString profileFolder, QStringList extraArguments,
                         int launchTimeoutMs)
    : Program(std::move(program)), ProfileFolder(std::move(profileFolder)),
      ExtraArguments(std::move(extraArguments)), LaunchTimeoutMs(launchTimeoutMs) {}

KeptFirefox::~KeptFirefox() {
    Relay.reset();
    Channel.reset();
    // Without its keeper no one could drive it again: it ends, as Chromium does with its pipe.
    if (Launch) {
        Launch->disconnect(this);
        Launch->Stop(StopGraceMs);
    }
}

qint64 KeptFirefox::ProfileHolder() const {
    return FirefoxKind().ProfileHolder(ProfileFolder);
}

int KeptFirefox::Remaining() const {
    return static_cast<int>(std::max<qint64>(1, LaunchTimeoutMs - Clock.elapsed()));
}

void KeptFirefox::Start() {
    Clock.start();
    if (const auto error = FirefoxLaunch::WritePreferences(ProfileFolder))
        return GiveUp(*error);
    StartFirefox();
}

void KeptFirefox::StartFirefox() {
    ++Tries;
    auto launched =
        FirefoxLaunch::Start(Program, FirefoxLaunch::Arguments(ProfileFolder, ExtraArguments), ProfileFolder);
    if (!launched)
        return GiveUp(launched.Message());
    Launch = launched.Take();
    connect(Launch.get(), &FirefoxLaunch::Ended, this, &KeptFirefox::OnGone);
    const Expected<quint16> port = Launch->WaitForPort(Remaining());
    if (Over)
        return;
    if (!port)
        return GiveUp(port.Message());
    Port = *port;
    auto opened =
        WebSocketChannel::Open(QUrl(QStringLiteral("ws://127.0.0.1:%1/session").arg(Port)), Remaining());
    if (Over)
        return;
    if (!opened)
        return GiveUp(opened.Message());
    Channel = opened.Take();
    // Nothing is sent to a listener that is not the Firefox this keeper started.
    if (!FirefoxPort::IsOwnListener(Launch->ProcessId(), Port, Channel->LocalPort()))
        return Again(FirefoxPort::NotOwnListenerMessage());
    Relay = std::make_unique<BidiRelay>(*Channel);
    connect(Relay.get(), &BidiRelay::BrowserGone, this, &KeptFirefox::OnGone);
    // The session first of all: until it is ours, anyone on the machine could take it.
    Step(QStringLiteral("session.new"), {{QStringLiteral("capabilities"), QJsonObject()}},
         [this](const QJsonObject&) {
             Step(QStringLiteral("session.subscribe"),
                  {{QStringLiteral("events"), BidiRelay::RelayedEvents()}}, [this](const QJsonObject&) {
                      Step(QStringLiteral("browsingContext.getTree"), {{QStringLiteral("maxDepth"), 0}},
                           [this](const QJsonObject& tree) {
                               QStringList first;
                               for (const QJsonValue& info : tree.value(QStringLiteral("contexts")).toArray())
                                   first << info.toObject().value(QStringLiteral("context")).toString();
                               Relay->GiveToNextClient(first);
                               Started = true;
                               emit Ready();
                           });
                  });
         });
}

void KeptFirefox::Again(const QString& why) {
    const QStringList holders =
        Channel ? FirefoxPort::OtherHolders(Port, Channel->LocalPort()) : QStringList();
    if (Tries >= FirefoxPort::SessionTries)
        return GiveUp(why.isEmpty() ? FirefoxPort::TakenMessage(holders) : why);
    // Ended by its process id before anything else goes to it; its end is no end of the keeper.
    Launch->disconnect(this);
    if (Relay)
        Relay->disconnect(this);
    Launch->End();
    // The relay and its channel go once the answer that brought this here has been dealt with.
    QTimer::singleShot(0, this, [this] {
        if (Over)
            return;
        Relay.reset();
        Channel.reset();
        Launch.reset();
        StartFirefox();
    });
}

void KeptFirefox::Step(const QString& method, const QJsonObject& params,
                       const std::function<void(const QJsonObject& result)>& next) {
    Relay->Command(method, params, [this, method, next](const QJsonObject& reply) {
        if (Over)
            return;
        if (reply.value(QStringLiteral("type")).toString() == u"success")
            return next(reply.value(QStringLiteral("result")).toObject());
        const QString code = reply.value(QStringLiteral("error")).toString();
        // Another program on this machine took Firefox's one session first.
        if (method == QLatin1String("session.new") && code == u"session not created")
            return Again(QString());
        GiveUp(
            method == QLatin1String("session.new")
                ? QStringLiteral(
                      "Firefox が管理プロセスに操作を許可しなかったため、その Firefox を終了しました（%1）。")
                      .arg(code)
                : QStringLiteral(
                      "Firefox が処理を受け付けなかったため、その Firefox を終了しました（%1: %2）。")
                      .arg(method, code));
    });
}

void KeptFirefox::GiveUp(const QString& why) {
    if (Over)
        return;
    Over = true;
    // A Firefox whose session is not ours may be someone else's to drive: it goes at once.
    if (Launch) {
        Launch->disconnect(this);
        Launch->End();
    }
    emit Failed(why);
}

void KeptFirefox::OnGone() {
    if (Over)
        return;
    if (!Started)
        return GiveUp(QStringLiteral("管理プロセスの準備が済む前に Firefox が終了しました。"));
    Over = true;
    // Its connection closes while a killed Firefox is still ending, and the clients hear of the
    // end next: a run that starts Firefox again at once must not find this one on the profile.
    if (Launch && !Launch->HasEnded())
        Launch->Stop(StopGraceMs);
    emit Ended();
}

void KeptFirefox::AddClient(std::unique_ptr<MessageChannel> client) {
    Relay->AddClient(std::move(client));
}
