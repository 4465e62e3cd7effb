#include "store/DescriptionFiles.h"

#include "platform/Cp932Text.h"
#include "store/DescriptionFileBatch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <mutex>
#include <thread>
#include <unistd.h>
#include <vector>

namespace DescriptionFiles {

namespace {

// A report cell may hold a bare CR or LF; the file ends every line with CR LF.
QString WithCrLf(QString text) {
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
    if (text.endsWith(u'\n'))
        text.chop(1);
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

std::optional<QString> Remove(const QString& programFolder, const QString& adId, const QString& proId) {
    const auto path = FilePath(programFolder, adId, proId);
    if (!path || ::unlink(QFile::encodeName(*path).constData()) == 0 || errno == ENOENT)
        return std::nullopt;
    return QStringLiteral("ファイルを削除できません: %1").arg(QDir::toNativeSeparators(*path));
}

QStringList RemoveAll(const QString& programFolder, const QList<std::pair<QString, QString>>& programs) {
    std::atomic<qsizetype> next = 0;
    std::mutex guard;
    QStringList errors;
    const auto work = [&] {
        for (qsizetype i = next++; i < programs.size(); i = next++) {
            if (const auto error = Remove(programFolder, programs.at(i).first, programs.at(i).second)) {
                const std::lock_guard<std::mutex> lock(guard);
                errors.append(*error);
            }
        }
    };
    // A thread for a few hundred files at most, so that a daily undo starts none.
    const qsizetype threads = std::min<qsizetype>(8, programs.size() / 256);
    std::vector<std::thread> workers;
    for (qsizetype i = 1; i < threads; ++i)
        workers.emplace_back(work);
    work();
    for (std::thread& worker : workers)
        worker.join();
    return errors;
}

} // namespace DescriptionFiles
