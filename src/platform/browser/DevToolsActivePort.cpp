/*
 * Locates, parses and deletes the port file of a profile folder. Read accepts only a complete,
 * well-formed pair of lines and builds a loopback WebSocket address from it.
 */
#include "platform/browser/DevToolsActivePort.h"

#include <QDir>
#include <QFile>

namespace DevToolsActivePort {

QString FilePath(const QString& profileFolder) {
    return QDir(profileFolder).filePath(QStringLiteral("DevToolsActivePort"));
}

std::optional<QUrl> Read(const QString& profileFolder) {
    QFile file(FilePath(profileFolder));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QList<QByteArray> lines = file.read(4096).split('\n');
    // A file holding just "9222" gives one piece and is refused; "9222", a newline and
    // "/devtools/browser/ab" give port 9222 and that path.
    if (lines.size() < 2)
        return std::nullopt;
    bool isNumber = false;
    const int port = lines.at(0).trimmed().toInt(&isNumber);
    const QString path = QString::fromLatin1(lines.at(1).trimmed());
    if (!isNumber || port <= 0 || port > 65535 || !path.startsWith(QLatin1String("/devtools/browser/")))
        return std::nullopt;
    QUrl address;
    address.setScheme(QStringLiteral("ws"));
    address.setHost(QStringLiteral("127.0.0.1"));
    address.setPort(port);
    address.setPath(path);
    return address;
}

bool Remove(const QString& profileFolder) {
    const QString path = FilePath(profileFolder);
    // A missing file counts as removed; false means it is still there.
    return !QFile::exists(path) || QFile::remove(path);
}

} // namespace DevToolsActivePort
