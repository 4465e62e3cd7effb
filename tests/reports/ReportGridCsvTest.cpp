/*
 * Checks the CSV bytes written from a hand-made grid, and the sheet names made from view titles.
 * AwkwardGrid gives its figures display texts that differ from their numbers, so the expected file
 * shows which of the two is exported. One grid goes through both encodings; a second one, with a
 * name outside code page 932, must be refused there and accepted as UTF-8.
 */
#include "reports/ReportGridCsv.h"
#include "platform/Cp932Text.h"
#include "reports/ReportGridXlsx.h"

#include <gtest/gtest.h>

namespace {

// A view by program with a name of every awkward kind, an emptied zero and a negative sum.
ReportGrid AwkwardGrid(const QString& lastName) {
    using K = ReportGrid::ColumnKind;
    ReportGrid grid;
    grid.Reset(1, 4, 0);
    // The last header is empty, as in the views with a key column; the export has to supply
    // プログラムID itself and to add (%) to the rate.
    const QStringList headers{"広告名", "売上(確定)", "クリック率", ""};
    const QList<K> kinds{K::Text, K::Money, K::Rate, K::Hidden};
    for (int column = 0; column < 4; ++column) {
        grid.SetText(0, column, headers[column]);
        grid.SetColumnKind(column, kinds[column]);
    }
    const struct {
        QString Name;
        std::int64_t Yen;
        double Percent;
    } rows[] = {
        {"髙橋①の広告, \"特価\"", 1234567, 1.25},
        {"=HYPERLINK(\"x\")", 0, 0.0},
        {"二行\r\n目", -500, 250.0},
        {lastName, 3, 33.33},
    };
    int id = 0;
    for (const auto& r : rows) {
        const int row = grid.AppendRow();
        grid.SetText(row, 0, r.Name);
        grid.SetWhole(row, 1, r.Yen);
        // The text is replaced after the number is set: 0 becomes empty and 1234567 becomes
        // "shown". The file must still hold 0 and 1234567.
        grid.SetText(row, 1, r.Yen == 0 ? QString() : QStringLiteral("shown"));
        grid.SetPercent(row, 2, r.Percent);
        grid.SetText(row, 2, QStringLiteral("shown%"));
        grid.SetText(row, 3, QStringLiteral("s%1").arg(++id));
    }
    grid.AppendRow(); // nothing in it: left out
    return grid;
}

// A field with a comma, quote or line break is quoted and its quotes are doubled. A name that
// begins with = gets an apostrophe in front, so a spreadsheet takes it as text. Rates keep two
// decimals: 250.0 becomes 250.00.
const char* const ExpectedCsv = "広告名,売上(確定),クリック率(%),プログラムID\r\n"
                                "\"髙橋①の広告, \"\"特価\"\"\",1234567,1.25,s1\r\n"
                                "\"'=HYPERLINK(\"\"x\"\")\",0,0.00,s2\r\n"
                                "\"二行\r\n目\",-500,250.00,s3\r\n"
                                "最後,3,33.33,s4\r\n";

} // namespace

TEST(ReportGridCsv, WritesPlainNumbersQuotedTextsAndEitherEncoding) {
    const ReportGrid grid = AwkwardGrid("最後");
    const auto utf8 = ReportGridCsv::Write(grid, ReportGridCsv::Encoding::Utf8WithBom);
    ASSERT_FALSE(utf8.Message);
    EXPECT_EQ(utf8.Bytes, QByteArray("\xEF\xBB\xBF") + QByteArray(ExpectedCsv));

    const auto cp932 = ReportGridCsv::Write(grid, ReportGridCsv::Encoding::Cp932);
    ASSERT_FALSE(cp932.Message);
    // Decoding the bytes again lets one expected text serve both encodings.
    const auto decoded = Cp932Text::Decode(cp932.Bytes);
    ASSERT_TRUE(decoded.Ok);
    EXPECT_EQ(decoded.Text, QString::fromUtf8(ExpectedCsv));
}

TEST(ReportGridCsv, RefusesCodePage932ForANameItCannotHold) {
    // Code page 932 has no euro sign. The message must name the text at fault and point to UTF-8.
    const ReportGrid grid = AwkwardGrid("€ユーロ");
    const auto cp932 = ReportGridCsv::Write(grid, ReportGridCsv::Encoding::Cp932);
    EXPECT_TRUE(cp932.Bytes.isEmpty());
    ASSERT_TRUE(cp932.Message);
    EXPECT_TRUE(cp932.Message->contains("€ユーロ")) << cp932.Message->toStdString();
    EXPECT_TRUE(cp932.Message->contains("UTF-8"));
    EXPECT_FALSE(ReportGridCsv::Write(grid, ReportGridCsv::Encoding::Utf8WithBom).Message);
}

TEST(ReportGridXlsx, NamesTheSheetWithinTheRules) {
    const struct {
        const char* Title;
        const char* Sheet;
    } cases[] = {
        {"月ごとの合計", "月ごとの合計"},
        {"2005/01/17", "2005-01-17"},
        {"a[b]:c*d?e\\f", "a-b--c-d-e-f"},
        {"'quoted'", "quoted"},
        {"", "売上レポート"},
        {"2005年01月     この月の合計  ", "2005年01月 この月の合計"},
        {"1234567890123456789012345678901234", "1234567890123456789012345678901"},
    };
    // Forbidden characters become one dash apiece, so "]:" gives two. Outer apostrophes go, runs
    // of spaces shrink to one, and the title of 34 characters is cut to the 31 that Excel allows.
    for (const auto& c : cases)
        EXPECT_EQ(ReportGridXlsx::SheetName(QString::fromUtf8(c.Title)), QString::fromUtf8(c.Sheet))
            << c.Title;
}
