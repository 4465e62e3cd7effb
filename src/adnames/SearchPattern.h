#pragma once

#include <QList>
#include <QString>
#include <QStringView>

// One search term read as a pattern that a text must contain: ? one character, * any run,
// # one digit 0-9, [a-c] one of a list, [!a-c] one not in it; every other character must be
// equal code for code. An unclosed [ stands for itself. Characters are Unicode code points,
// so a character outside the basic plane is one character too. Letter case is the caller's:
// the search lower-cases both sides.
class SearchPattern {
public:
    explicit SearchPattern(QStringView term);

    bool IsFoundIn(QStringView text) const;

private:
    struct Range {
        uint First;
        uint Last;
    };
    struct Token {
        enum class Kind { Literal, AnyOne, AnyRun, Digit, List, Nothing };
        Kind What = Kind::Literal;
        uint Character = 0;
        QList<Range> Ranges;
        bool Negated = false;
    };

    static Token ParseList(const QList<uint>& list);
    static bool Matches(const Token& token, uint character);

    QList<Token> Tokens;
};
