#include "adnames/SearchPattern.h"
#include "adnames/SearchTerms.h"

#include <gtest/gtest.h>

TEST(SearchPattern, ATermMatchesWhereverTheTextContainsIt) {
    struct Case {
        const char16_t* Term;
        const char16_t* Text;
        bool Found;
    };
    const Case cases[] = {
        {u"abc", u"xxabcxx", true},
        {u"abc", u"abxc", false},
        {u"旅行", u"海外旅行カード", true},
        {u"200#", u"2005年", true},
        {u"200#", u"200年", false},
        {u"#", u"２００５", false}, // a full-width digit is not a digit 0-9
        {u"ａｂ", u"ab", false},    // full-width and half-width letters differ
        {u"ｶｰﾄﾞ", u"カード", false},
        {u"a?c", u"abc", true},
        {u"a?c", u"ac", false},
        {u"?", u"", false},
        {u"a?b", u"a𠮷b", true}, // a character outside the basic plane is one character
        {u"a*c", u"ac", true},
        {u"a*c", u"a-long-c", true},
        {u"a*c", u"ca", false},
        {u"*", u"", true},
        {u"[a-c]x", u"bx", true},
        {u"[a-c]x", u"dx", false},
        {u"[!a-c]x", u"dx", true},
        {u"[!a-c]x", u"bx", false},
        {u"[!a-c]", u"abc", false},
        {u"[xyz]", u"--y--", true},
        {u"[-a]", u"-", true},   // a hyphen first in the list is itself
        {u"[c-a]", u"b", false}, // a range written backwards holds nothing
        {u"[?*#]", u"#", true},  // inside a list the pattern characters are themselves
        {u"[?*#]", u"5", false},
        {u"[[]", u"a[b", true},
        {u"a]b", u"a]b", true},
        {u"[]x", u"x", true}, // an empty list stands for no character
        {u"[", u"a[b", true}, // an unclosed bracket is itself
        {u"[ab", u"x[ab", true},
        {u"[ab", u"ab", false},
        {u"[a", u"[a]", true},
    };
    for (const Case& c : cases) {
        const QString term = QString::fromUtf16(c.Term);
        const QString text = QString::fromUtf16(c.Text);
        EXPECT_EQ(SearchPattern(term).IsFoundIn(text), c.Found)
            << term.toStdString() << " in " << text.toStdString();
    }
}

TEST(SearchTerms, SplitsAtBothSpacesAndLowerCases) {
    const std::vector<std::pair<QString, QStringList>> cases{
        {QStringLiteral("旅行　カード"), {QStringLiteral("旅行"), QStringLiteral("カード")}},
        {QStringLiteral("  ABC  "), {QStringLiteral("abc")}},
        {QStringLiteral("Ａ　 b　　C"), {QStringLiteral("ａ"), QStringLiteral("b"), QStringLiteral("c")}},
        {QStringLiteral("　　"), {}},
        {QStringLiteral("   "), {}},
        {QString(), {}},
    };
    for (const auto& [typed, terms] : cases)
        EXPECT_EQ(SearchTerms::Split(typed), terms) << typed.toStdString();
}
