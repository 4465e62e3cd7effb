#pragma once

#include <QString>
#include <QVariant>
#include <cstdint>
#include <optional>

// Reads of fields that may be Null: every caller says what a Null becomes.
namespace StoreValue {

inline bool IsNull(const QVariant& value) {
    return value.isNull() || !value.isValid();
}

inline QString TextOrEmpty(const QVariant& value) {
    return IsNull(value) ? QString() : value.toString();
}

inline std::optional<QString> Text(const QVariant& value) {
    if (IsNull(value))
        return std::nullopt;
    return value.toString();
}

inline std::int64_t WholeOrZero(const QVariant& value) {
    return IsNull(value) ? 0 : value.toLongLong();
}

} // namespace StoreValue
