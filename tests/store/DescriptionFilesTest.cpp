/*
 * Checks the text files that keep a description, one per pair of identifiers, at data/a1/p1.txt
 * for a1 and p1. Writing puts the address on the first line and the description after it, in code
 * page 932 with CR LF, and reading gives the lines back in that order. Identifiers that are not
 * plain lead to no file at all. The last test covers which addresses may be opened.
 */
#include "store/DescriptionFiles.h"
#include "platform/Cp932Text.h"
#include "support/TempProgramFolder.h"

#include <QFile>
#include <gtest/gtest.h>

TEST(DescriptionFiles, PlainIdentifiers) {
    // Identifiers become a folder name and a file name, so separators, ".." and the empty text
    // must not pass. The full-width ａ is a letter too, but not an ASCII one.
    const std::vector<std::pair<QString, bool>> cases{
        {QStringLiteral("s00000001234"), true},
        {QStringLiteral("a-b_C9"), true},
        {QString(), false},
        {QStringLiteral(".."), false},
        {QStringLiteral("a/b"), false},
        {QStringLiteral("a b"), false},
        {QString::fromUtf8("ａ"), false},
        {QStringLiteral("a\\b"), false},
    };
    for (const auto& [text, plain] : cases)
        EXPECT_EQ(DescriptionFiles::IsPlainIdentifier(text), plain) << text.toStdString();
}

TEST(DescriptionFiles, WritesCodePage932WithCrLfAndReadsItBack) {
    TempProgramFolder home(false);
    // The ～ is a character that code page 932 and other Shift_JIS tables map differently, so it
    // would not survive a round trip through a mixture of them.
    const QString description = QString::fromUtf8("一行目\r\n二行目～");
    ASSERT_EQ(DescriptionFiles::Write(home.Path(), QStringLiteral("a1"), QStringLiteral("p1"),
                                      QStringLiteral("https://example.com/"), description),
              std::nullopt);
    QFile file(home.File(QStringLiteral("data/a1/p1.txt")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "https://example.com/\r\n" + Cp932Text::Encode(description).value() + "\r\n");
    const auto lines = DescriptionFiles::Read(home.Path(), QStringLiteral("a1"), QStringLiteral("p1"));
    // The CR LF that closes the file does not add an empty last line.
    EXPECT_EQ(lines.Items, (QStringList{QStringLiteral("https://example.com/"), QString::fromUtf8("一行目"),
                                        QString::fromUtf8("二行目～")}));
}

TEST(DescriptionFiles, EndsEveryLineWithCrLfWhateverBreaksTheCellsHold) {
    TempProgramFolder home(false);
    // CR LF counts as one break, so this text has four lines and not five.
    ASSERT_EQ(DescriptionFiles::Write(home.Path(), QStringLiteral("a1"), QStringLiteral("p1"),
                                      QStringLiteral("https://example.com/"), QStringLiteral("a\nb\rc\r\nd")),
              std::nullopt);
    QFile file(home.File(QStringLiteral("data/a1/p1.txt")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file was opened without the Text flag, so the line ends are compared as they lie on the
    // disk.
    EXPECT_EQ(file.readAll(), "https://example.com/\r\na\r\nb\r\nc\r\nd\r\n");
    file.close();

    // A file from elsewhere with bare CRs and LFs reads as the same lines.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("u\ra\nb\r\n");
    file.close();
    EXPECT_EQ(DescriptionFiles::Read(home.Path(), QStringLiteral("a1"), QStringLiteral("p1")).Items,
              (QStringList{"u", "a", "b"}));
}

TEST(DescriptionFiles, NoFileForIdentifiersThatAreNotPlain) {
    TempProgramFolder home(false);
    // Refusing the identifiers is not reported as an error: the result is nullopt, just as after a
    // successful write.
    EXPECT_EQ(DescriptionFiles::Write(home.Path(), QStringLiteral("a/b"), QStringLiteral(".."),
                                      QStringLiteral("u"), QStringLiteral("d")),
              std::nullopt);
    // Not even the data folder is made.
    EXPECT_FALSE(QFile::exists(home.File(QStringLiteral("data"))));
    EXPECT_TRUE(
        DescriptionFiles::Read(home.Path(), QStringLiteral("a/b"), QStringLiteral("..")).Items.isEmpty());
    // Here the identifiers are plain but there is no such file, and that reads as no lines too.
    EXPECT_TRUE(
        DescriptionFiles::Read(home.Path(), QStringLiteral("a1"), QStringLiteral("none")).Items.isEmpty());
}

TEST(DescriptionUrl, OnlyTextsBeginningWithLowerCaseHttpOpen) {
    // The cases fit a bare test for the prefix "http", with no trimming and no change of case: a
    // leading space or capitals fail, and "httpfoo" passes.
    const struct {
        const char* Text;
        bool Opens;
    } cases[] = {
        {"https://px.a8.net/x", true},
        {"http://example.jp/", true},
        {"HTTPS://px.a8.net/x", false},
        {" https://px.a8.net/x", false},
        {"", false},
        {"ftp://example.jp/", false},
        {"httpfoo", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DescriptionFiles::IsOpenableUrl(QString::fromUtf8(c.Text)), c.Opens) << c.Text;
}
