/*
 * Compiles a search term into tokens and tests whether a text contains a match for them. The
 * constructor fills Tokens once, leaving bracketed lists to ParseList. IsFoundIn then carries the
 * set of possible end positions from one token to the next, asking Matches about single
 * characters, so it needs no backtracking however many runs the term has.
 */
#include "adnames/SearchPattern.h"

#include <vector>

SearchPattern::SearchPattern(QStringView term) {
    const QList<uint> characters = term.toUcs4();
    for (qsizetype i = 0; i < characters.size(); ++i) {
        const uint c = characters.at(i);
        Token token;
        if (c == U'?') {
            token.What = Token::Kind::AnyOne;
        } else if (c == U'*') {
            token.What = Token::Kind::AnyRun;
        } else if (c == U'#') {
            token.What = Token::Kind::Digit;
        } else if (c == U'[' && characters.indexOf(U']', i + 1) > i) {
            // For [a-c]x the closing bracket is at 4, so the list is the three characters a-c.
            const qsizetype close = characters.indexOf(U']', i + 1);
            token = ParseList(characters.mid(i + 1, close - i - 1));
            // The loop's own increment then steps past the closing bracket.
            i = close;
        } else {
            token.Character = c;
        }
        Tokens.append(token);
    }
}

SearchPattern::Token SearchPattern::ParseList(const QList<uint>& list) {
    Token token;
    token.What = Token::Kind::List;
    qsizetype i = 0;
    if (!list.isEmpty() && list.first() == U'!') {
        // A lone [!] ends up negated with no ranges, so it matches any one character.
        token.Negated = true;
        i = 1;
    }
    // An empty list stands for no character at all.
    if (!token.Negated && list.isEmpty()) {
        token.What = Token::Kind::Nothing;
        return token;
    }
    // A hyphen first or last in the list is itself; between two characters it makes a range.
    while (i < list.size()) {
        // In a-cx, i = 0 takes the range a to c and i = 3 takes x alone. In a- the test 0 + 2 < 2
        // fails, so both characters are added singly.
        if (i + 2 < list.size() && list.at(i + 1) == U'-') {
            token.Ranges.append({list.at(i), list.at(i + 2)});
            i += 3;
        } else {
            token.Ranges.append({list.at(i), list.at(i)});
            ++i;
        }
    }
    return token;
}

bool SearchPattern::Matches(const Token& token, uint character) {
    switch (token.What) {
    case Token::Kind::Literal:
        return character == token.Character;
    case Token::Kind::AnyOne:
        return true;
    case Token::Kind::Digit:
        return character >= U'0' && character <= U'9';
    case Token::Kind::List: {
        // A range written backwards, such as [c-a], holds no character.
        bool inList = false;
        for (const Range& range : token.Ranges)
            inList = inList || (character >= range.First && character <= range.Last);
        return inList != token.Negated;
    }
    case Token::Kind::AnyRun:
    case Token::Kind::Nothing:
        break;
    }
    return false;
}

bool SearchPattern::IsFoundIn(QStringView text) const {
    const QList<uint> characters = text.toUcs4();
    const std::size_t size = static_cast<std::size_t>(characters.size());
    // reached[p]: the tokens so far can end just before character p. Every start is allowed,
    // since the term may occur anywhere in the text.
    std::vector<char> reached(size + 1, 1);
    std::vector<char> next(size + 1);
    // For the text ab and the term b, reached goes from 1,1,1 to 0,0,1: the match ends after the
    // second character.
    for (const Token& token : Tokens) {
        std::fill(next.begin(), next.end(), 0);
        if (token.What == Token::Kind::AnyRun) {
            char any = 0;
            for (std::size_t p = 0; p <= size; ++p) {
                // A run may be empty or of any length, so each position from the first reachable
                // one on becomes reachable.
                any = any || reached[p];
                next[p] = any;
            }
        } else if (token.What == Token::Kind::Nothing) {
            // This token takes up no character, so the positions stay as they are and Matches is
            // not asked.
            next = reached;
        } else {
            for (std::size_t p = 0; p < size; ++p)
                next[p + 1] = reached[p] && Matches(token, characters.at(static_cast<qsizetype>(p)));
        }
        reached.swap(next);
    }
    // A term without tokens leaves the initial ones in place and is found in any text, even an
    // empty one.
    for (const char end : reached) {
        if (end)
            return true;
    }
    return false;
}
