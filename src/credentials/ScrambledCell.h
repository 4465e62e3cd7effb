#pragma once

#include "store/StoreValue.h"
#include "store/modEncryption.h"

#include <QString>
#include <QVariant>
#include <optional>

// The login table's cells as the designed scrambler keeps them.
namespace ScrambledCell {

// A value that is Null or that this program did not scramble (wrong length, stray symbols) reads
// as the empty text rather than as nonsense.
inline QString Read(const QVariant& value) {
    const std::optional<QString> stored = StoreValue::Text(value);
    if (!stored || stored->size() % 3 != 0)
        return QString();
    return modEncryption::TryUnscrambleText(*stored).value_or(QString());
}

// The value to store for a text; nullopt when a character has no code or shares one with another
// character (WAVE DASH, YEN SIGN) and would come back as that one. The empty text stays empty
// rather than Null.
inline std::optional<QString> For(const QString& plain) {
    const std::optional<QString> scrambled = modEncryption::ScrambleText(plain);
    if (!scrambled || modEncryption::TryUnscrambleText(*scrambled) != plain)
        return std::nullopt;
    return scrambled->isEmpty() ? QString(QLatin1String("")) : *scrambled;
}

} // namespace ScrambledCell
