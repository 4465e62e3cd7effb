/*
 * Serves canned answers over HTTP from tables that the Add functions fill, keyed by path. Each
 * plain request goes through Answer, which counts it and then tries the tables in a fixed order,
 * so a path registered in two of them gets the earlier one's answer. WebSockets bypass Answer and
 * are counted as they are accepted. Nothing is answered unless the event loop of the site's thread
 * runs.
 */
#include "support/FakeSite.h"

#include <QHostAddress>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QUrl>
#include <QWebSocket>

namespace {

const QString HangingSuffix = QStringLiteral(".hanging.png");

// Plus signs become spaces before the percent codes are decoded, so an encoded plus survives:
// "a+b%2Bc" gives "a b+c". The other order would turn both into spaces.
QString DecodeFormComponent(QByteArray text) {
    text.replace('+', ' ');
    return QUrl::fromPercentEncoding(text);
}

QList<QPair<QString, QString>> DecodeForm(const QByteArray& body) {
    QList<QPair<QString, QString>> fields;
    for (const QByteArray& pair : body.split('&')) {
        if (pair.isEmpty())
            continue;
        // Only the first equals sign divides name from value: "k=x=y" gives the value "x=y", and
        // "k" alone gives a null value.
        const qsizetype equals = pair.indexOf('=');
        if (equals < 0)
            fields.append({DecodeFormComponent(pair), QString()});
        else
            fields.append(
                {DecodeFormComponent(pair.left(equals)), DecodeFormComponent(pair.mid(equals + 1))});
    }
    return fields;
}

} // namespace

QString FakeSite::Post::Value(const QString& name) const {
    for (const auto& field : Fields) {
        if (field.first == name)
            return field.second;
    }
    return QString();
}

FakeSite::FakeSite() {
    // No route is registered, so every plain request ends up in this handler, and the tables are
    // read anew each time.
    Server.setMissingHandler([this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
        Answer(request, std::move(responder));
    });
    // A WebSocket is accepted and counted as a request to its path, then left open.
    QObject::connect(&Server, &QAbstractHttpServer::newWebSocketConnection, &Server, [this] {
        // One signal may stand for several waiting connections, so the queue is emptied. Keeping
        // the sockets holds them open, since destroying one would close it.
        while (Server.hasPendingWebSocketConnections()) {
            std::unique_ptr<QWebSocket> socket = Server.nextPendingWebSocketConnection();
            ++Requests[socket->requestUrl().path()];
            Sockets.push_back(std::move(socket));
        }
    });
    // Port 0 lets the system pick a free one; a result of 0 means that listening failed.
    ListeningPort = Server.listen(QHostAddress::LocalHost, 0);
}

FakeSite::~FakeSite() = default;

QString FakeSite::Url(const QString& path) const {
    return QStringLiteral("http://127.0.0.1:%1%2").arg(ListeningPort).arg(path);
}

void FakeSite::AddPage(const QString& path, const QString& html) {
    Pages.insert(path, html);
}

void FakeSite::AddFormTarget(const QString& path, const QString& resultHtml) {
    AddFormTarget(path, [resultHtml](const Post&) { return resultHtml; });
}

void FakeSite::AddFormTarget(const QString& path, ResultBuilder resultPage) {
    FormTargets.insert(path, std::move(resultPage));
}

void FakeSite::AddNeverLoadingPage(const QString& path, const QString& html) {
    // For "/slow" the image is "/slow.hanging.png", which is in no table, so Answer reaches its
    // suffix branch. Only the tag goes through arg(), so percent signs in html stay as they are.
    Pages.insert(path, html + QStringLiteral("<img src=\"%1%2\" alt=\"\">").arg(path, HangingSuffix));
}

void FakeSite::AddRedirect(const QString& path, const QString& url, int status) {
    Redirects.insert(path, url);
    RedirectStatus.insert(path, status);
}

void FakeSite::AddDownload(const QString& path, const QByteArray& bytes, const QString& fileName) {
    Downloads.insert(path, {bytes, fileName});
}

int FakeSite::TotalRequests() const {
    int total = 0;
    for (const int count : Requests)
        total += count;
    return total;
}

void FakeSite::Answer(const QHttpServerRequest& request, QHttpServerResponder&& responder) {
    const QString path = request.url().path();
    ++Requests[path];
    const QByteArray html = "text/html; charset=utf-8";
    // The method is not looked at: a GET with no body is recorded as a post without fields.
    if (const auto target = FormTargets.constFind(path); target != FormTargets.constEnd()) {
        Post post{path, DecodeForm(request.body())};
        // Recorded before the result page is built, so a builder that looks at Posts() finds this
        // one last.
        ReceivedPosts.append(post);
        responder.write(target.value()(post).toUtf8(), html);
    } else if (const auto redirect = Redirects.constFind(path); redirect != Redirects.constEnd()) {
        responder.write(QByteArray(), {{"Location", redirect.value().toUtf8()}},
                        static_cast<QHttpServerResponder::StatusCode>(RedirectStatus.value(path, 302)));
    } else if (const auto page = Pages.constFind(path); page != Pages.constEnd()) {
        responder.write(page.value().toUtf8(), html);
    } else if (const auto download = Downloads.constFind(path); download != Downloads.constEnd()) {
        const QByteArray disposition = "attachment; filename=\"" + download->FileName.toUtf8() + "\"";
        responder.write(download->Bytes,
                        {{"Content-Type", "application/octet-stream"}, {"Content-Disposition", disposition}});
    } else if (path.endsWith(HangingSuffix)) {
        // Moving the responder out keeps the request unanswered after this function returns.
        HeldResponders.push_back(std::make_unique<QHttpServerResponder>(std::move(responder)));
    } else {
        responder.write(QHttpServerResponder::StatusCode::NotFound);
    }
}
