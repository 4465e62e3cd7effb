#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

// Code page 932 (Windows-31J) text, through glibc iconv. Nothing is ever replaced:
// bytes that do not decode and characters that cannot be encoded are errors.
namespace Cp932Text {

struct Decoded {
    QString Text;
    bool Ok = false;
    qsizetype ErrorOffset = -1; // first byte that did not decode
};

Decoded Decode(const QByteArray& bytes);
// Nullopt when a character has no code, or only one that reads back as another character.
std::optional<QByteArray> Encode(const QString& text);
bool CanEncode(const QString& text);

// A character's code: its byte, or lead byte * 256 + trail byte.
std::optional<std::uint16_t> CharCode(char32_t character);
std::optional<QString> FromCharCode(std::uint16_t code);

struct FileText {
    QString Text;
    std::optional<QString> Message; // why the file could not be read or decoded
};

FileText ReadFile(const QString& path);
// Writes the text as given; nullopt when written, else why not.
std::optional<QString> WriteFile(const QString& path, const QString& text);

} // namespace Cp932Text
