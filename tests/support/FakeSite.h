#pragma once

#include <QHttpServer>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QWebSocket>
#include <functional>
#include <memory>
#include <vector>

// A web site on 127.0.0.1 for browser tests, served from the test's own event loop (the
// browser driver's waits run one, so no thread is needed).
//
//   FakeSite site;                                   // listens on a free port
//   site.AddPage("/login", html);                    // GET /login -> html (UTF-8)
//   site.AddFormTarget("/post", resultHtml);         // a form posted there gets resultHtml
//   site.AddNeverLoadingPage("/slow", html);         // html whose load event never fires
//   site.AddRedirect("/moved", other.Url("/login"));  // a 302 there
//   session.OpenWindow(site.Url("/login"));
//   site.Posts()                                     // every form received, fields decoded
//
// Unknown paths get 404; a WebSocket to any path is accepted. Pages can be added or replaced at any time.
class FakeSite {
public:
    struct Post {
        QString Path;
        QList<QPair<QString, QString>> Fields; // in the order the browser sent them
        // The first field of that name, or a null QString when none was sent.
        QString Value(const QString& name) const;
    };
    using ResultBuilder = std::function<QString(const Post&)>;

    FakeSite();
    ~FakeSite();
    FakeSite(const FakeSite&) = delete;
    FakeSite& operator=(const FakeSite&) = delete;

    bool IsListening() const { return Port() != 0; }
    quint16 Port() const { return ListeningPort; }
    // "http://127.0.0.1:<port>" followed by the path.
    QString Url(const QString& path) const;

    void AddPage(const QString& path, const QString& html);
    // Form posts (and plain GETs) to the path are recorded and answered with the result page.
    void AddFormTarget(const QString& path, const QString& resultHtml);
    void AddFormTarget(const QString& path, ResultBuilder resultPage);
    // Serves html plus an image whose request is held open until the site is destroyed, so the
    // page's document is usable but its load event never comes.
    void AddNeverLoadingPage(const QString& path, const QString& html);
    // Answers the path with a redirect (302 unless told) to the address.
    void AddRedirect(const QString& path, const QString& url, int status = 302);
    // Serves the bytes as an attachment named fileName, so the browser downloads them.
    void AddDownload(const QString& path, const QByteArray& bytes, const QString& fileName);

    const QList<Post>& Posts() const { return ReceivedPosts; }
    // How many requests reached the path (any method).
    int RequestCount(const QString& path) const { return Requests.value(path); }
    // How many requests reached the site at all: what a page sent it.
    int TotalRequests() const;

private:
    void Answer(const QHttpServerRequest& request, QHttpServerResponder&& responder);

    QHttpServer Server;
    quint16 ListeningPort = 0;
    QMap<QString, QString> Pages;
    struct Download {
        QByteArray Bytes;
        QString FileName;
    };
    QMap<QString, Download> Downloads;
    QMap<QString, ResultBuilder> FormTargets;
    QMap<QString, QString> Redirects;
    QMap<QString, int> RedirectStatus;
    QMap<QString, int> Requests;
    QList<Post> ReceivedPosts;
    // Declared after Server: held answers go before the sockets they write to.
    std::vector<std::unique_ptr<QHttpServerResponder>> HeldResponders;
    std::vector<std::unique_ptr<QWebSocket>> Sockets;
};
