#pragma once

#include <QString>
#include <optional>

// The free space of a folder's file system as the user may use it. A reading can fail (a folder
// that is gone, a file system that does not say): that is unknown, never "no space".
namespace FreeSpace {

std::optional<qint64> Bytes(const QString& folder);
// "12.3 MB", or "不明" for an unknown reading.
QString Describe(std::optional<qint64> bytes);

} // namespace FreeSpace
