#include "browser/chromium/KeptChromium.h"

#include "browser/chromium/ChromiumKind.h"

KeptChromium::KeptChromium(QString program, QString profileFolder, QStringList extraArguments)
    : Program(std::move(program)), ProfileFolder(std::move(profileFolder)),
      ExtraArguments(std::move(extraArguments)) {}

KeptChromium::~KeptChromium() {
    Relay.reset();
    Launch.reset();
}

qint64 KeptChromium::ProfileHolder() const {
    return ChromiumKind().ProfileHolder(ProfileFolder);
}

void KeptChromium::Start() {
    auto launched = ChromiumPipeLaunch::Start(
        Program, ChromiumPipeLaunch::Arguments(ProfileFolder, ExtraArguments), ProfileFolder);
    if (!launched)
        return emit Failed(launched.Message());
    Launch = launched.Take();
    connect(Launch.get(), &ChromiumPipeLaunch::Ended, this, &KeptBrowser::Ended);
    Relay = std::make_unique<DevToolsRelay>(*Launch->Channel());
    connect(Relay.get(), &DevToolsRelay::BrowserGone, this, &KeptBrowser::Ended);
    // A program that sent the downloads to a folder of its own and went without undoing it
    // (killed, or its import window closed hard) must not leave the user's downloads there.
    connect(Relay.get(), &DevToolsRelay::ClientCommand, this,
            [this](int client, const QString& method, const QJsonObject& params) {
                if (method != QLatin1String("Browser.setDownloadBehavior"))
                    return;
                if (params.value(QStringLiteral("behavior")).toString() == QLatin1String("default"))
                    DownloadsRedirectedBy.remove(client);
                else
                    DownloadsRedirectedBy.insert(client);
            });
    connect(Relay.get(), &DevToolsRelay::ClientLeft, this, [this](int client) {
        if (DownloadsRedirectedBy.remove(client))
            Relay->Command(QStringLiteral("Browser.setDownloadBehavior"),
                           {{QStringLiteral("behavior"), QStringLiteral("default")}});
    });
    // The first answer over the pipe says that the browser has started and is listening to it.
    Relay->Command(QStringLiteral("Browser.getVersion"), {}, [this](const QJsonObject& reply) {
        if (reply.contains(QStringLiteral("result")))
            emit Ready();
        else
            emit Failed(QStringLiteral(
                "the browser ended before it answered (is another browser using the profile?)"));
    });
}

void KeptChromium::AddClient(std::unique_ptr<MessageChannel> client) {
    Relay->AddClient(std::move(client));
}
