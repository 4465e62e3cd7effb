/*
 * Checks the steps that turn report text into cells ready for import, without a store. CsvReader
 * splits the text into rows with their line numbers, ReportCells cleans the cells and reads whole
 * numbers, ReportFile joins decoding, header and records, and A8ReportDate finds the report's date
 * in a longer text. Two rules run through the tests: a cell is never a null string, because the
 * store would take that as NULL, and a line number is that of the file, even after skipped or
 * multi-line rows.
 */
#include "import/A8ReportDate.h"
#include "import/A8ReportFormat.h"
#include "import/CsvReader.h"
#include "import/ReportCells.h"
#include "import/ReportFile.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace A8ReportFormat;

// Compares cells and starting lines for the quoting and line-end forms the reader accepts.
TEST(CsvReader, ReadsQuotedAndPlainFields) {
    struct Case {
        QString Text;
        QList<QStringList> Rows;
        // The line on which each row begins, counted from 1.
        QList<int> Lines;
    };
    const QList<Case> cases{
        {QStringLiteral("a,b,c\r\n1,2,3\r\n"), {{"a", "b", "c"}, {"1", "2", "3"}}, {1, 2}},
        {QStringLiteral("\"a,b\",\"say \"\"hi\"\"\",\"\"\n"), {{"a,b", "say \"hi\"", ""}}, {1}},
        {QStringLiteral("\"two\r\nlines\",x\r\nnext,row"), {{"two\r\nlines", "x"}, {"next", "row"}}, {1, 3}},
        {QStringLiteral("a,\r\r\n,\n\nlast"), {{"a", ""}, {"", ""}, {"last"}}, {1, 3, 5}},
        {QStringLiteral(" \"spaced\" , plain \r"), {{"spaced", " plain "}}, {1}},
        {QStringLiteral("in\"side,x"), {{"in\"side", "x"}}, {1}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Text.toStdString());
        const CsvReader::Table table = CsvReader::Parse(test.Text);
        EXPECT_FALSE(table.Message);
        // Has to stop the test on a mismatch, because the loop indexes both lists by the same
        // number.
        ASSERT_EQ(table.Rows.size(), test.Rows.size());
        for (int i = 0; i < test.Rows.size(); ++i) {
            EXPECT_EQ(table.Rows.at(i).Cells, test.Rows.at(i));
            EXPECT_EQ(table.Rows.at(i).Line, test.Lines.at(i));
            // The store tells a null string (NULL) from an empty one.
            for (const QString& cell : table.Rows.at(i).Cells)
                EXPECT_FALSE(cell.isNull());
        }
    }
    EXPECT_EQ(CsvReader::Parse(QStringLiteral("a\r\n\"open,b\r\nc")).Message,
              QStringLiteral("2行目の引用符が閉じられていません。"));
}

TEST(ReportCells, CleansEachValue) {
    // Markup goes before the trimming, so the spaces inside <b> 名前 </b> disappear too. Tags are
    // matched by case, which leaves <B> alone, and the full-width space U+3000 is not trimmed.
    // When nothing remains, a figure or the state becomes 0 and other columns become empty text.
    const QList<std::tuple<QString, int, QString>> cases{
        {QStringLiteral("  前<br>後  "), Description, QStringLiteral("前\r\n後")},
        {QStringLiteral("<b>太字</b>と<B>大文字</B>"), ProgramName, QStringLiteral("太字と<B>大文字</B>")},
        {QStringLiteral("<b> 名前 </b>"), ProgramName, QStringLiteral("名前")},
        {QStringLiteral("\u3000全角\u3000"), AdName, QStringLiteral("\u3000全角\u3000")},
        {QStringLiteral("   "), EndDate, QString()},
        {QStringLiteral("   "), RewardThisMonth, QStringLiteral("0")},
        {QStringLiteral("<b></b>"), ClickRate, QStringLiteral("0")},
        {QString(), State, QStringLiteral("0")},
        {QString(), StartDate, QString()},
    };
    for (const auto& [raw, column, cleaned] : cases) {
        const QString value = ReportCells::CleanValue(raw, column);
        EXPECT_EQ(value, cleaned) << raw.toStdString();
        // Needed besides the comparison, since Qt treats a null and an empty QString as equal.
        EXPECT_FALSE(value.isNull()) << raw.toStdString();
    }
    // A row cut short is filled up to the full number of columns, so later code can index any
    // column.
    const QStringList record = ReportCells::CleanRecord({QStringLiteral("only one")});
    EXPECT_EQ(record.size(), ColumnCount);
    for (const QString& value : record)
        EXPECT_FALSE(value.isNull());
}

TEST(ReportCells, ReadsWholeNumbers) {
    // Commas are accepted just where they split groups of three digits: 1,234 is read, while 1,23
    // and 1234,567 are refused. The limits are those of 32 bits, so -2,147,483,648 fits and
    // 2147483648 does not. A lone sign, a fraction and full-width digits give no number.
    const QList<std::pair<QString, std::optional<std::int32_t>>> cases{
        {QStringLiteral("0"), 0},
        {QStringLiteral("1234"), 1234},
        {QStringLiteral("1,234"), 1234},
        {QStringLiteral("-1,234,567"), -1234567},
        {QStringLiteral("+12"), 12},
        {QStringLiteral("2147483647"), 2147483647},
        {QStringLiteral("-2,147,483,648"), std::numeric_limits<std::int32_t>::min()},
        {QStringLiteral("2147483648"), std::nullopt},
        {QStringLiteral("99999999999999999999"), std::nullopt},
        {QStringLiteral("1,23"), std::nullopt},
        {QStringLiteral("1234,567"), std::nullopt},
        {QStringLiteral(",123"), std::nullopt},
        {QStringLiteral("123,"), std::nullopt},
        {QStringLiteral("1.5"), std::nullopt},
        {QStringLiteral("12a"), std::nullopt},
        {QStringLiteral("-"), std::nullopt},
        {QStringLiteral("１２"), std::nullopt},
    };
    for (const auto& [text, number] : cases)
        EXPECT_EQ(ReportCells::ParseWholeNumber(text), number) << text.toStdString();
}

TEST(ReportFile, ReadsTheFixtureReport) {
    // The macro must expand to a string literal, as it is joined to the file name at compile time.
    const ReportFile::Loaded loaded = ReportFile::Load(QStringLiteral(PERUKION_TEST_DATA "/REPORT.CSV"));
    // The text after << is evaluated only when the check fails, and then Message does hold a
    // value.
    ASSERT_FALSE(loaded.Message) << loaded.Message->toStdString();
    EXPECT_EQ(loaded.Rows.Header, ColumnNames());
    ASSERT_EQ(loaded.Rows.Records.size(), 3);
    const QStringList& first = loaded.Rows.Records.at(0).Cells;
    // Characters where code page 932 differs from plain Shift_JIS.
    EXPECT_EQ(first.at(ProgramName - 1), QStringLiteral("髙島屋～ギフト①特集"));
    EXPECT_EQ(loaded.Rows.Records.at(1).Cells.at(AdName - 1), QStringLiteral("㈱サンプル"));
    // A comma and quotes inside a field must not split it or be lost.
    EXPECT_EQ(loaded.Rows.Records.at(1).Cells.at(ProgramName - 1),
              QStringLiteral("カード \"ゴールド\", 新規"));
    EXPECT_EQ(loaded.Rows.Records.at(2).Cells.size(), ColumnCount);

    // Bytes that cannot be decoded refuse the whole file: the message names it and no records are
    // returned.
    const ReportFile::Loaded bad = ReportFile::Load(QStringLiteral(PERUKION_TEST_DATA "/bad_bytes.csv"));
    EXPECT_TRUE(bad.Message.value_or(QString()).contains(QStringLiteral("bad_bytes.csv")));
    EXPECT_TRUE(bad.Rows.Records.isEmpty());
}

TEST(ReportFile, ALineOfOnlySpacesAndCommasIsNoRecord) {
    const QString header = HeaderText() + QStringLiteral("\r\n");
    const QString record = QStringLiteral("s1,広告主,カテゴリ,p1\r\n");
    const QList<std::pair<QString, QList<int>>> cases{
        {header + record + QStringLiteral("   \r\n"), {2}},
        {header + record + QStringLiteral(",,, ,,,,,,,,,,,,,,,,,\r\n"), {2}},
        {header + QStringLiteral(" , \r\n") + record + QStringLiteral("\"\"\r\n"), {3}},
        {header + record + QStringLiteral("\" \",p2\r\n"), {2, 3}},
    };
    for (const auto& [text, lines] : cases) {
        SCOPED_TRACE(text.toStdString());
        const ReportRows rows = ReportFile::FromText(text);
        EXPECT_EQ(rows.Header, ColumnNames());
        QList<int> read;
        for (const CsvReader::Row& row : rows.Records)
            read.append(row.Line);
        EXPECT_EQ(read, lines);
    }
}

TEST(A8ReportDate, ReadsTheDateAfterTheLabel) {
    // Short months and days are padded to two digits, and hyphens or 年月日 come out as slashes.
    // 2005/01/170 must not be read as the 17th with a digit left over, and 2005 has no 29
    // February.
    const QList<std::pair<QString, std::optional<QString>>> dates{
        {QStringLiteral("2005/01/17 "), QStringLiteral("2005/01/17")},
        {QStringLiteral("2005/1/7 12:"), QStringLiteral("2005/01/07")},
        {QStringLiteral(" 2005-01-17"), QStringLiteral("2005/01/17")},
        {QStringLiteral("2005年1月17日"), QStringLiteral("2005/01/17")},
        {QStringLiteral("2005/02/29 "), std::nullopt},
        {QStringLiteral("2005/01/170"), std::nullopt},
        {QStringLiteral("05/01/17"), std::nullopt},
        {QStringLiteral("集計中です"), std::nullopt},
        {QString(), std::nullopt},
    };
    for (const auto& [text, date] : dates)
        EXPECT_EQ(A8ReportDate::ParseDate(text), date) << text.toStdString();

    // The excerpt starts at the label, so the line before it is dropped.
    const A8ReportDate::Found found =
        A8ReportDate::Read(QStringLiteral("前\nレポート最終更新日：2005/01/17"));
    EXPECT_TRUE(found.HasLabel);
    EXPECT_EQ(found.Excerpt, QStringLiteral("レポート最終更新日：2005/01/17"));
    EXPECT_EQ(found.Date, QStringLiteral("2005/01/17"));
    // The label includes the full-width colon; with an ASCII one it is not found.
    EXPECT_FALSE(A8ReportDate::Read(QStringLiteral("レポート最終更新日:2005/01/17")).HasLabel);
}
