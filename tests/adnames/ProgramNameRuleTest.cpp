/*
 * Runs the name check on pairs of program ID and typed name, and compares the refusal text and the
 * name to be stored with a table. The titles of the refusals are checked separately at the end.
 */
#include "adnames/ProgramNameRule.h"

#include <gtest/gtest.h>

TEST(ProgramNameRule, StoresSixToAHundredCodeUnitsWithoutTheOuterHalfWidthSpaces) {
    const QString noProgram = QStringLiteral("広告が選択されていません。");
    const QString tooShort = QStringLiteral("登録ミスを防止するため、５文字以下の登録はできません。");
    struct Case {
        QString ProId;
        QString Typed;
        QString Refusal; // empty when the name is stored
        QString Stored;
    };
    // The length is taken from the name as it would be stored. Nine typed units with two spaces at
    // each end leave five and are refused, while five letters and a full-width space count as six
    // and pass. A line break adds two: "ab\ncd" is five typed units but six stored, and "ab\nc"
    // comes to five.
    const std::vector<Case> cases{
        {QString(), QStringLiteral("abcdefg"), noProgram, {}},
        {QStringLiteral("  "), QStringLiteral("abcdefg"), noProgram, {}},
        {QStringLiteral("P1"), QStringLiteral("abcde"), tooShort, {}},
        {QStringLiteral("P1"), QStringLiteral("abcdef"), {}, QStringLiteral("abcdef")},
        {QStringLiteral("P1"), QString(100, QChar(0x3042)), {}, QString(100, QChar(0x3042))},
        {QStringLiteral("P1"),
         QString(101, QChar(0x3042)),
         QStringLiteral("101文字です。\r\n100文字以内で設定してください。"),
         {}},
        {QStringLiteral("P1"), QStringLiteral("  abcdefg  "), {}, QStringLiteral("abcdefg")},
        {QStringLiteral("P1"), QStringLiteral("  abcde  "), tooShort, {}},
        {QStringLiteral("P1"), QStringLiteral("abcde　"), {}, QStringLiteral("abcde　")},
        // A line break counts as CR LF, whichever way it was typed.
        {QStringLiteral("P1"), QStringLiteral("ab\ncd"), {}, QStringLiteral("ab\r\ncd")},
        {QStringLiteral("P1"), QStringLiteral("ab\r\ncd"), {}, QStringLiteral("ab\r\ncd")},
        {QStringLiteral("P1"), QStringLiteral("ab\nc"), tooShort, {}},
        // Code units: three characters outside the basic plane are six.
        {QStringLiteral("P1"), QStringLiteral("𠮷𠮷𠮷"), {}, QStringLiteral("𠮷𠮷𠮷")},
    };
    for (const Case& c : cases) {
        const ProgramNameRule::Outcome outcome = ProgramNameRule::Check(c.ProId, c.Typed);
        // A missing refusal is compared as an empty text, so one line covers both outcomes.
        EXPECT_EQ(outcome.Refused ? outcome.Refused->Text : QString(), c.Refusal) << c.Typed.toStdString();
        EXPECT_EQ(outcome.Name, c.Stored) << c.Typed.toStdString();
    }
    EXPECT_EQ(ProgramNameRule::Check({}, {}).Refused->Title, QStringLiteral("登録できません"));
    EXPECT_EQ(ProgramNameRule::Check(QStringLiteral("P1"), QStringLiteral("abc")).Refused->Title,
              QStringLiteral("登録できません"));
    // Too long a name has a title of its own; a missing program and too short a name share one.
    EXPECT_EQ(ProgramNameRule::Check(QStringLiteral("P1"), QString(120, u'x')).Refused->Title,
              QStringLiteral("文字が長すぎます"));
}
