/*
 * Reads a file system's available bytes through QStorageInfo and formats them in MB.
 */
#include "platform/FreeSpace.h"

#include <QLocale>
#include <QStorageInfo>
#include <algorithm>

namespace FreeSpace {

std::optional<qint64> Bytes(const QString& folder) {
    const QStorageInfo disk(folder);
    const qint64 bytes = disk.isValid() ? disk.bytesAvailable() : -1;
    if (bytes < 0)
        return std::nullopt;
    return bytes;
}

QString Describe(std::optional<qint64> bytes) {
    if (!bytes)
        return QStringLiteral("不明");
    // 1572864 bytes give "1.5 MB"; the C locale keeps the point whatever the user's language.
    return QLocale::c().toString(static_cast<double>(std::max<qint64>(*bytes, 0)) / (1024 * 1024), 'f', 1) +
           QStringLiteral(" MB");
}

} // namespace FreeSpace
