#pragma once

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <QUrl>
#include <optional>

class QNetworkReply;

// Fetches the maker's info page and its pictures in the background, so that nothing waits
// on the network. Every fetch ends later, from the event loop, with one signal.
class InfoPageLoader : public QObject {
    Q_OBJECT

public:
    static constexpr int TimeoutMs = 15000;
    static constexpr qint64 MaxBytes = 2 * 1024 * 1024;

    explicit InfoPageLoader(QObject* parent = nullptr);

    // Ends with Loaded or Failed.
    void Start(const QUrl& url);
    // Ends with ImageLoaded, or with nothing when the picture cannot be had.
    void FetchImage(const QUrl& url);

    // The page's text from its bytes, by the charset that the header or the page names;
    // nullopt when the bytes do not decode in it.
    static std::optional<QString> DecodePage(const QByteArray& body, const QByteArray& contentType);

signals:
    void Loaded(const QString& html, const QUrl& pageUrl);
    void Failed(const QString& reason);
    void ImageLoaded(const QUrl& url, const QByteArray& bytes);

private:
    QNetworkReply* Get(const QUrl& url);
    void PageFinished(QNetworkReply* reply);

    QNetworkAccessManager Network;
};
