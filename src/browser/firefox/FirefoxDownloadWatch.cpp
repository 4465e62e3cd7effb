/*
 * Turns a pair of browser events into one call of the finished handler. Start subscribes to the
 * events, then sets the download behaviour, and hands out a watch once both have succeeded. From
 * then on the link made in the constructor brings events to OnEvent, which pairs the beginning of
 * a download with its end by navigation id. The connection is shared, so the destructor has to
 * undo the link and the behaviour itself.
 */
#include "browser/firefox/FirefoxDownloadWatch.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>

Expected<std::unique_ptr<FirefoxDownloadWatch>>
FirefoxDownloadWatch::Start(std::shared_ptr<BidiConnection> connection, const QString& folder,
                            BrowserFactory::DownloadHandler onFinished, int timeoutMs) {
    std::unique_ptr<FirefoxDownloadWatch> watch(new FirefoxDownloadWatch(connection, std::move(onFinished)));
    const BidiReply subscribed = connection->Call(
        QStringLiteral("session.subscribe"),
        {{QStringLiteral("events"), QJsonArray{QStringLiteral("browsingContext.downloadWillBegin"),
                                               QStringLiteral("browsingContext.downloadEnd")}}},
        timeoutMs);
    // A failed subscription is passed on as this reply, so that the one check below serves both
    // calls.
    const BidiReply behaviour =
        subscribed.Ok
            ? connection->Call(
                  QStringLiteral("browser.setDownloadBehavior"),
                  {{QStringLiteral("downloadBehavior"),
                    QJsonObject{{QStringLiteral("type"), QStringLiteral("allowed")},
                                {QStringLiteral("destinationFolder"), QDir(folder).absolutePath()}}}},
                  timeoutMs)
            : subscribed;
    if (!behaviour.Ok) {
        // Without a connection the destructor posts no reset for a watch that never started.
        watch->Connection.reset();
        return Failed(
            behaviour.Code == u"unknown command"
                ? QStringLiteral("この Firefox はダウンロードをペルキオンに渡せません（古い版です）。\r\n"
                                 "Firefox を新しい版にするか、perukion.ini の [Browser] Path に"
                                 " Chromium 系のブラウザを指定してください。")
                : behaviour.Message);
    }
    return watch;
}

FirefoxDownloadWatch::FirefoxDownloadWatch(std::shared_ptr<BidiConnection> connection,
                                           BrowserFactory::DownloadHandler onFinished)
    : Connection(std::move(connection)), OnFinished(std::move(onFinished)) {
    Link = QObject::connect(
        Connection.get(), &BidiConnection::EventArrived, Connection.get(),
        [this](const QString& method, const QJsonObject& params) { OnEvent(method, params); });
}

FirefoxDownloadWatch::~FirefoxDownloadWatch() {
    // The lambda holds a bare this and the shared connection can outlive the watch, so the link
    // must go.
    QObject::disconnect(Link);
    if (Connection && Connection->IsOpen())
        Connection->Post(QStringLiteral("browser.setDownloadBehavior"),
                         {{QStringLiteral("downloadBehavior"), QJsonValue::Null}}, false);
}

void FirefoxDownloadWatch::OnEvent(const QString& method, const QJsonObject& params) {
    const QString navigation = params.value(QStringLiteral("navigation")).toString();
    if (method == QLatin1String("browsingContext.downloadWillBegin")) {
        SuggestedNames.insert(navigation, params.value(QStringLiteral("suggestedFilename")).toString());
    } else if (method == QLatin1String("browsingContext.downloadEnd")) {
        // take also removes the name, whatever the status, so a download that failed leaves no
        // entry behind.
        const QString suggested = SuggestedNames.take(navigation);
        const QString path = params.value(QStringLiteral("filepath")).toString();
        // Without a suggested name the saved file's own is used: /d/a.pdf gives a.pdf.
        if (params.value(QStringLiteral("status")).toString() == u"complete" && !path.isEmpty())
            OnFinished({path, suggested.isEmpty() ? QFileInfo(path).fileName() : suggested});
    }
}
