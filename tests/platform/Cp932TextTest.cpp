#include "platform/Cp932Text.h"

#include <gtest/gtest.h>

TEST(Cp932Text, DecodesTheCharactersWhereWindows31JDiffersFromShiftJis) {
    // ～ － ① ㈱ № 髙 as Windows writes them.
    const QByteArray bytes = QByteArray::fromHex("8160817c8740878a8782fbfc");
    const auto decoded = Cp932Text::Decode(bytes);
    ASSERT_TRUE(decoded.Ok);
    EXPECT_EQ(decoded.Text, QString::fromUtf8("～－①㈱№髙"));
    EXPECT_EQ(Cp932Text::Encode(decoded.Text).value(), bytes);
    // The IBM extension codes of the same characters decode too.
    EXPECT_EQ(Cp932Text::Decode(QByteArray::fromHex("fa59")).Text, QString::fromUtf8("№"));
}

TEST(Cp932Text, ReportsUndecodableBytesInsteadOfReplacingThem) {
    const auto decoded = Cp932Text::Decode(QByteArray("ab\x82", 3));
    EXPECT_FALSE(decoded.Ok);
    EXPECT_EQ(decoded.ErrorOffset, 2);
    EXPECT_FALSE(Cp932Text::Decode(QByteArray("\x85\x40", 2)).Ok);
}

TEST(Cp932Text, RefusesCharactersOutsideTheCodePage) {
    EXPECT_FALSE(Cp932Text::Encode(QString::fromUtf8("a😀")).has_value());
    EXPECT_FALSE(Cp932Text::CharCode(U'😀').has_value());
    // The wave dash that input methods type shares its code with the full-width tilde.
    EXPECT_FALSE(Cp932Text::Encode(QString::fromUtf8("〜")).has_value());
    EXPECT_FALSE(Cp932Text::Encode(QString::fromUtf8("¥")).has_value());
    EXPECT_TRUE(Cp932Text::Encode(QString::fromUtf8("～")).has_value());
    EXPECT_EQ(Cp932Text::CharCode(U'A').value(), 0x41);
    EXPECT_EQ(Cp932Text::CharCode(U'ｱ').value(), 0xB1);
    EXPECT_EQ(Cp932Text::CharCode(U'あ').value(), 0x82A0);
    EXPECT_EQ(Cp932Text::FromCharCode(0x82A0).value(), QString::fromUtf8("あ"));
}
