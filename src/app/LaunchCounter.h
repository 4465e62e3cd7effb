#pragma once

#include <QString>
#include <cstdint>
#include <optional>

// cnt.txt: the number of exits since the last compaction, one quoted item and CR LF.
namespace LaunchCounter {

// The first item of the text: leading spaces skipped, a quoted item up to its closing quote,
// an unquoted one up to the first comma or line end. Not a number: 0. A fraction is rounded
// half to even; a number outside the 32-bit range is clamped to it.
std::int32_t Parse(const QByteArray& content);
// A missing or unreadable file counts as 0.
std::int32_t Read(const QString& path);
QByteArray Format(std::int32_t count);
// Nullopt when written, else why not.
std::optional<QString> Write(const QString& path, std::int32_t count);

} // namespace LaunchCounter
