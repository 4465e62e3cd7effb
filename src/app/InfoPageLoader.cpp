/*
 * Fetches a page or a picture over HTTP and reports the result by signal. Start and FetchImage
 * both send their request through Get, which sets the time and size limits for the two alike. A
 * finished page goes through DecodePage, which picks a charset and turns the bytes into text or
 * gives up; picture bytes are passed on undecoded.
 */
#include "app/InfoPageLoader.h"

#include "platform/Cp932Text.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTimer>

namespace {

// The first charset named in the text: a header value or a page's meta tag.
QByteArray CharsetIn(const QByteArray& text) {
    static const QRegularExpression charset(QStringLiteral("charset\\s*=\\s*[\"']?([A-Za-z0-9_.:-]+)"),
                                            QRegularExpression::CaseInsensitiveOption);
    // Latin-1 turns each byte into one character, so the search works before the body's real
    // encoding is known.
    const QRegularExpressionMatch match = charset.match(QString::fromLatin1(text));
    return match.hasMatch() ? match.captured(1).toLatin1().toLower() : QByteArray();
}

bool IsCp932Name(const QByteArray& name) {
    static const QList<QByteArray> names{"shift_jis", "shift-jis", "sjis",     "x-sjis",    "windows-31j",
                                         "cp932",     "ms932",     "ms_kanji", "csshiftjis"};
    return names.contains(name);
}

std::optional<QString> DecodeCp932(const QByteArray& body) {
    Cp932Text::Decoded decoded = Cp932Text::Decode(body);
    if (!decoded.Ok)
        return std::nullopt;
    return decoded.Text;
}

std::optional<QString> DecodeWith(QStringDecoder decoder, const QByteArray& body) {
    if (!decoder.isValid())
        return std::nullopt;
    QString text = decoder.decode(body);
    // Bytes that are invalid in the charset reject the whole text; the UTF-8 trial in DecodePage
    // relies on this to fall through to CP932.
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace

InfoPageLoader::InfoPageLoader(QObject* parent) : QObject(parent) {}

QNetworkReply* InfoPageLoader::Get(const QUrl& url) {
    QNetworkRequest request(url);
    request.setTransferTimeout(TimeoutMs);
    QNetworkReply* reply = Network.get(request);
    // Aborting makes the reply finish with an error, so an oversized body takes the same path as a
    // network failure. A body of exactly MaxBytes still passes.
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        if (received > MaxBytes)
            reply->abort();
    });
    return reply;
}

void InfoPageLoader::Start(const QUrl& url) {
    const QString scheme = url.scheme();
    if (!url.isValid() || (scheme != u"http" && scheme != u"https")) {
        // The zero timer delays Failed until Start has returned to the event loop, as with a real
        // fetch.
        QTimer::singleShot(
            0, this, [this, url] { emit Failed(QStringLiteral("not a web address: ") + url.toString()); });
        return;
    }
    QNetworkReply* reply = Get(url);
    connect(reply, &QNetworkReply::finished, this, [this, reply] { PageFinished(reply); });
}

void InfoPageLoader::PageFinished(QNetworkReply* reply) {
    // Deletion is deferred because this runs inside the reply's own finished signal and still
    // reads from it below.
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError) {
        emit Failed(reply->errorString());
        return;
    }
    const QByteArray body = reply->readAll();
    const std::optional<QString> html =
        DecodePage(body, reply->header(QNetworkRequest::ContentTypeHeader).toByteArray());
    if (!html) {
        emit Failed(QStringLiteral("the page's text does not decode"));
        return;
    }
    emit Loaded(*html, reply->url());
}

void InfoPageLoader::FetchImage(const QUrl& url) {
    if (url.scheme() != u"http" && url.scheme() != u"https")
        return;
    QNetworkReply* reply = Get(url);
    // The signal carries the address that was asked for, even after a redirect, so the receiver
    // can match the picture to its request.
    connect(reply, &QNetworkReply::finished, this, [this, reply, url] {
        reply->deleteLater();
        if (reply->error() == QNetworkReply::NoError)
            emit ImageLoaded(url, reply->readAll());
    });
}

std::optional<QString> InfoPageLoader::DecodePage(const QByteArray& body, const QByteArray& contentType) {
    QByteArray charset = CharsetIn(contentType);
    // The header's charset wins; the body is searched only when the header names none, and only in
    // its first 2048 bytes.
    if (charset.isEmpty())
        charset = CharsetIn(body.left(2048));
    if (charset.isEmpty()) {
        // No name given: a Japanese page is UTF-8 or else Shift_JIS.
        if (std::optional<QString> text = DecodeWith(QStringDecoder(QStringDecoder::Utf8), body))
            return text;
        return DecodeCp932(body);
    }
    if (IsCp932Name(charset))
        return DecodeCp932(body);
    return DecodeWith(QStringDecoder(charset.constData()), body);
}
