/*
 * Turns text into groups of three printable symbols and back. A character becomes its code page
 * 932 code, whose sixteen bits trade places in fixed pairs and are then cut into fields of 6, 4
 * and 6 bits, one symbol for each field. Reading runs the steps backwards: join the fields, swap
 * the same pairs, look the code up. Compile-time checks hold the tables to the properties that
 * this round trip rests on.
 */
#include "store/modEncryption.h"

#include "platform/Cp932Text.h"

#include <QList>
#include <QRandomGenerator>
#include <array>
#include <utility>

namespace modEncryption {

namespace {

// These tables are fixed for the life of every store: a value scrambled with them can only
// be read back with the same tables. Never change them.
constexpr std::array<std::pair<int, int>, 8> BitPairs{
    {{0, 9}, {1, 14}, {2, 7}, {3, 12}, {4, 11}, {5, 15}, {6, 13}, {8, 10}}};
constexpr char Symbols[] = "kQ7mZ2xV9bN4cR8tL1wF6yH3jD0sG5pK_aTeMuBiXoCqEgWnYhJrAvSfPdUlOzI";
constexpr char Fillers[] = "!#$%&()*+-./:;<=>?@[]^{|}~";

// Each bit sits in exactly one pair, so the swaps can run in any order and a second run undoes the
// first.
constexpr bool PairsSwapEveryBitOnce() {
    int seen = 0;
    int holdingSignBit = 0;
    for (const auto& [a, b] : BitPairs) {
        if (a == b || a < 0 || b < 0 || a > 15 || b > 15 || (seen & (1 << a)) || (seen & (1 << b)))
            return false;
        seen |= 1 << a | 1 << b;
        holdingSignBit += a == 15 || b == 15;
    }
    return seen == 0xFFFF && holdingSignBit == 1;
}

constexpr bool Contains(const char* text, char c) {
    for (; *text; ++text) {
        if (*text == c)
            return true;
    }
    return false;
}

// Every symbol its own, no filler also a symbol, and all printable ASCII without the space,
// so that a scrambled text survives trimming and can be read back.
constexpr bool SymbolsAndFillersAreApart() {
    for (std::size_t i = 0; Symbols[i]; ++i) {
        if (Symbols[i] <= ' ' || Symbols[i] > '~' || Contains(Symbols + i + 1, Symbols[i]) ||
            Contains(Fillers, Symbols[i]))
            return false;
    }
    for (std::size_t i = 0; Fillers[i]; ++i) {
        if (Fillers[i] <= ' ' || Fillers[i] > '~')
            return false;
    }
    return sizeof(Fillers) > 1;
}

// Six bits hold 0 to 63; zero goes to the fillers, which leaves 63 values for symbols.
static_assert(sizeof(Symbols) - 1 == 63);
static_assert(PairsSwapEveryBitOnce());
static_assert(SymbolsAndFillersAreApart());

std::optional<QString> PlainChar(char32_t character) {
    const auto code = Cp932Text::CharCode(character);
    if (!code)
        return std::nullopt;
    std::uint16_t value = *code;
    // A code of 0x0041 has bits 0 and 6 set; they move to bits 9 and 13, giving 0x2200, which
    // splits into the fields 8, 8 and 0.
    for (const auto& [a, b] : BitPairs)
        SwapBits(value, a, b);
    return SplitToSymbols(value);
}

} // namespace

void SwapBits(std::uint16_t& value, int a, int b) {
    if (a > b)
        std::swap(a, b);
    // Both bits are read before either is written, or the second write would use the first one's
    // result.
    const bool bitB = (value >> b) & 1U;
    const bool bitA = (value >> a) & 1U;
    value = static_cast<std::uint16_t>(bitA ? value | (1U << b) : value & ~(1U << b));
    value = static_cast<std::uint16_t>(bitB ? value | (1U << a) : value & ~(1U << a));
}

// Takes 0 to 63. Zero gets a random filler, so the same text can scramble differently from call to
// call.
QChar SymbolForValue(int value) {
    if (value <= 0) {
        const auto index = QRandomGenerator::global()->bounded(static_cast<int>(sizeof(Fillers) - 1));
        return QChar::fromLatin1(Fillers[index]);
    }
    return QChar::fromLatin1(Symbols[value - 1]);
}

int ValueForSymbol(QChar symbol) {
    for (int i = 0; i < 63; ++i) {
        if (symbol == QChar::fromLatin1(Symbols[i]))
            return i + 1;
    }
    // Fillers end here, as does a character from outside the tables: both read as a zero field.
    return 0;
}

QString SplitToSymbols(std::uint16_t value) {
    QString symbols;
    symbols += SymbolForValue((value >> 10) & 0x3F);
    symbols += SymbolForValue((value >> 6) & 0x0F);
    symbols += SymbolForValue(value & 0x3F);
    return symbols;
}

std::uint16_t JoinSymbols(const QString& symbols) {
    const int high = ValueForSymbol(symbols.at(0));
    // The middle field has four bits; a symbol worth 16 or more would otherwise spill into the
    // high field.
    const int middle = ValueForSymbol(symbols.at(1)) & 0x0F;
    const int low = ValueForSymbol(symbols.at(2));
    return static_cast<std::uint16_t>(high << 10 | middle << 6 | low);
}

std::optional<QString> ScrambleChar(char32_t character) {
    return PlainChar(character);
}

std::optional<QString> UnscrambleChar(const QString& symbols) {
    std::uint16_t value = JoinSymbols(symbols);
    for (const auto& [a, b] : BitPairs)
        SwapBits(value, a, b);
    return Cp932Text::FromCharCode(value);
}

std::optional<QString> ScrambleText(const QString& plain) {
    QString scrambled;
    for (const char32_t character : plain.toUcs4()) {
        const auto symbols = ScrambleChar(character);
        if (!symbols)
            return std::nullopt;
        scrambled += *symbols;
    }
    return scrambled;
}

std::optional<QString> TryUnscrambleText(const QString& scrambled) {
    QString plain;
    if (scrambled.size() <= 2)
        return plain;
    // One or two symbols left over at the end are ignored: seven symbols give two characters.
    for (qsizetype i = 0; i + 3 <= scrambled.size(); i += 3) {
        const auto character = UnscrambleChar(scrambled.mid(i, 3));
        if (!character)
            return std::nullopt;
        plain += *character;
    }
    return plain;
}

QString UnscrambleText(const QString& scrambled) {
    QString plain;
    if (scrambled.size() <= 2)
        return plain;
    // A group that gives no character drops out and the rest is kept, where TryUnscrambleText
    // gives up the whole text.
    for (qsizetype i = 0; i + 3 <= scrambled.size(); i += 3)
        plain += UnscrambleChar(scrambled.mid(i, 3)).value_or(QString());
    return plain;
}

} // namespace modEncryption
