/*
 * Follows a browser's downloads over a DevTools connection it owns and passes on those that
 * arrived whole. Start first has the browser save downloads under their GUIDs and send events, and
 * builds the object only if that succeeded. From then on OnEvent remembers the suggested name when
 * a download begins, and gives it to the handler with the path once the completed file passes its
 * checks. The destructor stops the events before it puts the default behaviour back.
 */
#include "browser/chromium/ChromiumDownloadWatch.h"

#include <QDir>
#include <QFileInfo>

Expected<std::unique_ptr<ChromiumDownloadWatch>>
ChromiumDownloadWatch::Start(std::unique_ptr<DevToolsConnection> connection, const QString& folder,
                             BrowserFactory::DownloadHandler onFinished, int timeoutMs) {
    // The empty session id addresses the browser as a whole, not one page. The path goes out
    // absolute because another process resolves it.
    const DevToolsReply reply =
        connection->Call(QStringLiteral("Browser.setDownloadBehavior"),
                         {{QStringLiteral("behavior"), QStringLiteral("allowAndName")},
                          {QStringLiteral("downloadPath"), QDir(folder).absolutePath()},
                          {QStringLiteral("eventsEnabled"), true}},
                         QString(), timeoutMs);
    if (!reply.Ok)
        return Failed(reply.Message);
    // std::make_unique cannot reach the private constructor.
    return std::unique_ptr<ChromiumDownloadWatch>(
        new ChromiumDownloadWatch(std::move(connection), folder, std::move(onFinished)));
}

ChromiumDownloadWatch::ChromiumDownloadWatch(std::unique_ptr<DevToolsConnection> connection, QString folder,
                                             BrowserFactory::DownloadHandler onFinished)
    : Connection(std::move(connection)), Folder(std::move(folder)), OnFinished(std::move(onFinished)) {
    // The lambda holds a bare this, so the destructor has to cut this connection before the
    // members go.
    QObject::connect(Connection.get(), &DevToolsConnection::EventArrived, Connection.get(),
                     [this](const QString& method, const QJsonObject& params, const QString& sessionId) {
                         OnEvent(method, params, sessionId);
                     });
}

ChromiumDownloadWatch::~ChromiumDownloadWatch() {
    QObject::disconnect(Connection.get(), nullptr, Connection.get(), nullptr);
    // The user's later downloads in that browser land as the browser itself would put them; the
    // keeper does the same when this connection goes without a word.
    if (Connection->IsOpen())
        Connection->Post(QStringLiteral("Browser.setDownloadBehavior"),
                         {{QStringLiteral("behavior"), QStringLiteral("default")}}, QString(), false);
}

void ChromiumDownloadWatch::OnEvent(const QString& method, const QJsonObject& params,
                                    const QString& sessionId) {
    // Download events are taken at browser level only, where no session id is set.
    if (!sessionId.isEmpty())
        return;
    const QString guid = params.value(QStringLiteral("guid")).toString();
    if (method == QLatin1String("Browser.downloadWillBegin")) {
        SuggestedNames.insert(guid, params.value(QStringLiteral("suggestedFilename")).toString());
        return;
    }
    if (method != QLatin1String("Browser.downloadProgress"))
        return;
    const QString state = params.value(QStringLiteral("state")).toString();
    if (state == QLatin1String("canceled")) {
        SuggestedNames.remove(guid);
        return;
    }
    // Progress still under way ends here, as does a GUID whose beginning was not seen or that was
    // already taken.
    if (state != QLatin1String("completed") || !SuggestedNames.contains(guid))
        return;
    // Taking the name out lets one beginning lead to at most one call of the handler, even if
    // "completed" is repeated.
    const QString suggested = SuggestedNames.take(guid);
    // The file is saved under its GUID in our folder; a path elsewhere is not ours to take.
    const QString expected = QDir(Folder).absoluteFilePath(guid);
    QString path = params.value(QStringLiteral("filePath")).toString();
    if (path.isEmpty())
        path = expected;
    if (QFileInfo(path).absoluteFilePath() != expected)
        return;
    // A server that sends no length announces 0 bytes; then what arrived is the whole.
    const qint64 total = params.value(QStringLiteral("totalBytes")).toInteger();
    const qint64 received = params.value(QStringLiteral("receivedBytes")).toInteger();
    // With 8000 bytes announced, a file of 5120 is dropped; with 0 announced and 5120 received, it
    // passes.
    if (QFileInfo(path).size() != (total > 0 ? total : received))
        return;
    if (OnFinished)
        OnFinished({path, suggested});
}
