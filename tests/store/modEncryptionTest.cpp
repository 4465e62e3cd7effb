/*
 * Checks that scrambled text reads back unchanged, both within one run and from fixed strings.
 * Each UTF-16 unit becomes a group of three printable symbols, and some symbols are random fillers
 * that reading must ignore. Tests therefore compare the text read back, and compare scrambled text
 * directly only where no filler occurs.
 */
#include "store/modEncryption.h"

#include <QSet>
#include <QStringList>
#include <gtest/gtest.h>

using modEncryption::ScrambleText;
using modEncryption::UnscrambleText;

TEST(modEncryption, RoundTripsEveryKindOfCodePageCharacter) {
    const QStringList plains{
        QStringLiteral("a"),
        QStringLiteral("user@example.com"),
        QStringLiteral("P@ss w0rd!~\"\\"),
        QString::fromUtf8("ｱｲｳｴｵﾊﾟ"),
        QString::fromUtf8("日本語のパスワード①㈱髙"),
        QString::fromUtf8("混在ABCｶﾅ123"),
    };
    for (const QString& plain : plains) {
        const auto scrambled = ScrambleText(plain);
        ASSERT_TRUE(scrambled) << plain.toStdString();
        EXPECT_EQ(scrambled->size(), plain.size() * 3) << plain.toStdString();
        EXPECT_FALSE(scrambled->contains(u' '));
        for (const QChar c : *scrambled)
            EXPECT_TRUE(c.unicode() > 0x20 && c.unicode() < 0x7F) << plain.toStdString();
        EXPECT_EQ(UnscrambleText(*scrambled), plain);
    }
}

// Texts scrambled by earlier runs must stay readable: a change of the tables fails here.
TEST(modEncryption, ReadsWhatEarlierRunsWrote) {
    // Both strings hold 24 symbols for the same eight characters; where they differ, as in the
    // third symbol, either one must read back alike.
    EXPECT_EQ(UnscrambleText(QStringLiteral("VV*f#:aV<hQmI/Ez4X6mMzQ.")), QString::fromUtf8("Ab1ｶ日本㈱~"));
    EXPECT_EQ(UnscrambleText(QStringLiteral("VV]f<<aV#hQmI{Ez4X6mMzQ)")), QString::fromUtf8("Ab1ｶ日本㈱~"));
    // Characters whose three fields are all non-zero take no filler, so they always scramble alike.
    EXPECT_EQ(ScrambleText(QString::fromUtf8("ｶ本㈱")).value(), QStringLiteral("hQmz4X6mM"));
}

TEST(modEncryption, ShortAndEmptyTexts) {
    EXPECT_EQ(ScrambleText(QString()).value(), QString());
    EXPECT_EQ(UnscrambleText(QString()), QString());
    // One or two symbols make no whole group of three, so nothing is read from them.
    EXPECT_EQ(UnscrambleText(QStringLiteral("k")), QString());
    EXPECT_EQ(UnscrambleText(QStringLiteral("kQ")), QString());
}

TEST(modEncryption, FillersVaryButReadBackTheSame) {
    // The low field of "a" comes out zero, so each of its groups ends in a drawn filler.
    const QString plain = QStringLiteral("aaaaaaaaaa");
    QSet<QString> seen;
    for (int i = 0; i < 8; ++i) {
        const QString scrambled = ScrambleText(plain).value();
        seen.insert(scrambled);
        EXPECT_EQ(UnscrambleText(scrambled), plain);
    }
    // Only more than one distinct result is asked for, since two random draws may coincide.
    EXPECT_GT(seen.size(), 1);
}

TEST(modEncryption, RefusesCharactersTheCodePageCannotHold) {
    // One character outside the code page refuses the whole text, even though "pass" alone would
    // scramble.
    EXPECT_FALSE(ScrambleText(QString::fromUtf8("pass😀")).has_value());
}

TEST(modEncryption, SwapBitsExchangesAndUndoes) {
    std::uint16_t value = 0x8001;
    // Bits count from 0 at the low end: 0x8001 has bits 15 and 0 set, and moving bit 15 to bit 1
    // gives 0x0003.
    modEncryption::SwapBits(value, 15, 1);
    EXPECT_EQ(value, 0x0003);
    modEncryption::SwapBits(value, 1, 15);
    EXPECT_EQ(value, 0x8001);
    // This also proves the 64 symbols distinct, as a shared one could not lead back to two values.
    for (int v = 0; v < 64; ++v)
        EXPECT_EQ(modEncryption::ValueForSymbol(modEncryption::SymbolForValue(v)), v);
}
