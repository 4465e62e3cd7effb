#pragma once

#include <QString>
#include <cstdint>
#include <optional>

// Stored service logins are scrambled three symbols per character, so that they cannot be
// read at a glance. This is not encryption: the tables below are built into every copy.
namespace modEncryption {

// Nullopt when a character has no code page 932 code and so cannot be scrambled.
std::optional<QString> ScrambleText(const QString& plain);
// A text this module did not produce gives what its symbols spell, possibly nonsense.
QString UnscrambleText(const QString& scrambled);
// Nullopt when some group does not turn back into a character.
std::optional<QString> TryUnscrambleText(const QString& scrambled);

std::optional<QString> ScrambleChar(char32_t character);
std::optional<QString> UnscrambleChar(const QString& symbols);
void SwapBits(std::uint16_t& value, int a, int b);
QString SplitToSymbols(std::uint16_t value);
std::uint16_t JoinSymbols(const QString& symbols);
QChar SymbolForValue(int value);
int ValueForSymbol(QChar symbol);

} // namespace modEncryption
