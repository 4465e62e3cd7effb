/*
 * Turns two identifiers into a path under data/ and converts between that file's text and a URL
 * with its description. Read takes the path from FilePath and gives no lines when there is none;
 * ReadDescription then splits the lines into URL and text. On the way out, Write hands one file to
 * a batch and reports success only once MakeDurable has succeeded too.
 */
#include "store/DescriptionFiles.h"

#include "platform/Cp932Text.h"
#include "store/DescriptionFileBatch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace DescriptionFiles {

namespace {

// A report cell may hold a bare CR or LF; the file ends every line with CR LF.
QString WithCrLf(QString text) {
    // CR LF goes to LF first, or the next step would make two line ends of it. With only LF left,
    // the last step cannot double a CR: "a\r\nb\rc" becomes "a\r\nb\r\nc".
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
}

} // namespace

bool IsPlainIdentifier(const QString& text) {
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool plain = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') ||
                           u == u'-' || u == u'_';
        if (!plain)
            return false;
    }
    return true;
}

std::optional<QString> FilePath(const QString& programFolder, const QString& adId, const QString& proId) {
    // With no dot or slash let through, neither identifier can lead out of data/.
    if (!IsPlainIdentifier(adId) || !IsPlainIdentifier(proId))
        return std::nullopt;
    return QDir(programFolder).filePath(QStringLiteral("data/%1/%2.txt").arg(adId, proId));
}

Lines Read(const QString& programFolder, const QString& adId, const QString& proId) {
    Lines lines;
    const auto path = FilePath(programFolder, adId, proId);
    if (!path || !QFileInfo::exists(*path))
        return lines;
    const Cp932Text::FileText file = Cp932Text::ReadFile(*path);
    if (file.Message) {
        lines.Message = file.Message;
        return lines;
    }
    QString text = file.Text;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    // Only the last line end goes, so the empty description in "u\n\n" still counts as a line.
    if (text.endsWith(u'\n'))
        text.chop(1);
    // A file holding just a line end gives one empty line; a file without text gives none.
    if (!text.isEmpty() || file.Text.size() > 0)
        lines.Items = text.split(u'\n');
    return lines;
}

Description ReadDescription(const QString& programFolder, const QString& adId, const QString& proId) {
    const Lines lines = Read(programFolder, adId, proId);
    Description description;
    description.Message = lines.Message;
    if (!lines.Items.isEmpty()) {
        description.Url = lines.Items.first();
        description.Text = lines.Items.mid(1).join(QString());
    }
    return description;
}

bool IsOpenableUrl(const QString& text) {
    return text.startsWith(QStringLiteral("http"), Qt::CaseSensitive);
}

QString FileText(const QString& url, const QString& description) {
    return WithCrLf(url + u'\n' + description + u'\n');
}

std::optional<QString> Write(const QString& programFolder, const QString& adId, const QString& proId,
                             const QString& url, const QString& description) {
    DescriptionFileBatch batch(programFolder);
    const std::optional<QString> error = batch.Write(adId, proId, url, description);
    return error ? error : batch.MakeDurable();
}

} // namespace DescriptionFiles
