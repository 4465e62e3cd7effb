#include "program/DownloadDelivery.h"

#include "program/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace DownloadDelivery {

Folder UserFolder(const Settings& settings) {
    if (!settings.DownloadFolder.isEmpty())
        return {QDir::cleanPath(settings.DownloadFolder), false};
    return {QStandardPaths::writableLocation(QStandardPaths::DownloadLocation), true};
}

std::optional<QString> Prepare(const Folder& folder) {
    if (folder.Path.isEmpty())
        return QStringLiteral("ダウンロード用のフォルダが決まっていません。perukion.ini の [Browser] "
                              "DownloadFolder で指定して下さい。");
    const QFileInfo info(folder.Path);
    if (info.isDir())
        return std::nullopt;
    if (!folder.IsDefault || info.exists())
        return QStringLiteral("ダウンロード用のフォルダがありません: %1").arg(folder.Path);
    if (!QDir().mkpath(folder.Path))
        return QStringLiteral("ダウンロード用のフォルダを作れません: %1").arg(folder.Path);
    return std::nullopt;
}

QString FreeName(const QString& folder, const QString& suggestedName) {
    QString name = QFileInfo(QString(suggestedName).replace(u'\\', u'/')).fileName();
    if (name.isEmpty() || name == QStringLiteral(".") || name == QStringLiteral(".."))
        name = QStringLiteral("download");
    const QDir dir(folder);
    if (!QFileInfo::exists(dir.filePath(name)))
        return dir.filePath(name);
    // The suffix stays last, so that "report (1).csv" is still seen as a CSV file.
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString stem = dot > 0 ? name.left(dot) : name;
    const QString suffix = dot > 0 ? name.mid(dot) : QString();
    for (int n = 1;; ++n) {
        const QString candidate = dir.filePath(QStringLiteral("%1 (%2)%3").arg(stem).arg(n).arg(suffix));
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
}

Delivered Deliver(const QString& downloadedFile, const QString& suggestedName, const QString& folder) {
    const QString target = FreeName(folder, suggestedName);
    // A rename keeps the file whole on one file system; across two it is copied and then removed.
    if (QFile::rename(downloadedFile, target))
        return {target, std::nullopt};
    if (!QFile::copy(downloadedFile, target))
        return {QString(), QStringLiteral("ダウンロードしたファイルを %1 に置けません。").arg(folder)};
    QFile::remove(downloadedFile);
    return {target, std::nullopt};
}

} // namespace DownloadDelivery
