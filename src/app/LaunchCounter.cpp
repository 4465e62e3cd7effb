#include "app/LaunchCounter.h"

#include "platform/RegularFile.h"
#include "platform/SafeFileWriter.h"

#include <QFile>
#include <cmath>
#include <limits>

namespace LaunchCounter {

namespace {

QByteArray FirstItem(const QByteArray& content) {
    qsizetype i = 0;
    while (i < content.size() && content.at(i) == ' ')
        ++i;
    if (i < content.size() && content.at(i) == '"') {
        const qsizetype close = content.indexOf('"', i + 1);
        return close < 0 ? content.mid(i + 1) : content.mid(i + 1, close - i - 1);
    }
    qsizetype end = i;
    while (end < content.size() && content.at(end) != ',' && content.at(end) != '\r' &&
           content.at(end) != '\n')
        ++end;
    return content.mid(i, end - i);
}

} // namespace

std::int32_t Parse(const QByteArray& content) {
    const QByteArray item = FirstItem(content).trimmed();
    if (item.isEmpty())
        return 0;
    bool ok = false;
    const double value = item.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return 0;
    const double rounded = std::nearbyint(value); // the default rounding mode is half to even
    if (rounded >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    if (rounded <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(rounded);
}

std::int32_t Read(const QString& path) {
    // A folder or a named pipe in its place must not hold up the shutdown: it counts as 0.
    const RegularFile::Result read = RegularFile::Read(path, 1024 * 1024);
    return read.Kind == RegularFile::Status::Read ? Parse(read.Bytes) : 0;
}

QByteArray Format(std::int32_t count) {
    return "\"" + QByteArray::number(count) + "\"\r\n";
}

std::optional<QString> Write(const QString& path, std::int32_t count) {
    // Whole or not at all, and a failure named in Japanese.
    SafeFileWriter file(path, SafeFileWriter::Access::OwnerOnly);
    if (const std::optional<QString> failed = file.Open())
        return failed;
    // A failed write is the commit's failure.
    file.write(Format(count));
    return file.Commit();
}

} // namespace LaunchCounter
