/*
 * Runs the readers for the amounts, dates and files of service reports against tables of inputs
 * and expected results. Amounts and dates are parsed from bare strings with a currency or format
 * beside them, and a refusal is an empty optional. Files come from the test data folder or as
 * bytes, and there a refusal is a set Message in the returned object. Each loop traces its current
 * row, so a failure names the input.
 */
#include "services/ServiceAmount.h"
#include "services/ServiceDate.h"
#include "services/ServiceReportFile.h"

#include <gtest/gtest.h>

// Amounts are counted in the currency's smallest unit: in USD 12.3 is filled up to two decimals
// and gives 1230, while JPY has none, so 12.5 is refused. Commas must group by three, and a second
// mark of a negative is refused: (500) gives -500, (-5) nothing.
TEST(ServiceAmount, ReadsTheWaysTheServicesWriteMoneyAndRefusesTheRest) {
    const struct {
        const char* Text;
        const char* Currency;
        // Empty braces make an optional without a value, which is not the 0 that the text 0 must
        // give.
        std::optional<std::int64_t> Units;
    } cases[] = {
        {"¥1,234", "JPY", 1234},
        {"￥1,234", "JPY", 1234},
        {"\\1,234", "JPY", 1234},
        {"1,234円", "JPY", 1234},
        {" 1234 ", "JPY", 1234},
        {"-500", "JPY", -500},
        {"△500", "JPY", -500},
        {"▲500", "JPY", -500},
        {"(500)", "JPY", -500},
        {"(¥1,000)", "JPY", -1000},
        {"0", "JPY", 0},
        {"$12.34", "USD", 1234},
        {"12.3", "USD", 1230},
        {"($0.99)", "USD", -99},
        {"1,234,567.89", "USD", 123456789},
        {"1,23", "JPY", {}},
        {"12.5", "JPY", {}},
        {"12.345", "USD", {}},
        {"", "JPY", {}},
        {"abc", "JPY", {}},
        {"--5", "JPY", {}},
        {"(-5)", "JPY", {}},
        {"1 234", "JPY", {}},
        {"99999999999999999999", "JPY", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(ServiceAmount::Parse(QString::fromUtf8(c.Text), QString::fromLatin1(c.Currency)), c.Units);
    }
    EXPECT_EQ(ServiceAmount::Format(-123456789, QStringLiteral("USD")), QStringLiteral("-1,234,567.89"));
    EXPECT_EQ(ServiceAmount::Format(1234, QStringLiteral("JPY")), QStringLiteral("1,234"));
}

TEST(ServiceDate, ReadsEachFormatWithOrWithoutPaddingAndTime) {
    const struct {
        const char* Text;
        const char* Format;
        QDate Date;
    } cases[] = {
        {"2024/01/05", "yyyy/MM/dd", {2024, 1, 5}},
        {"2024/1/5", "yyyy/MM/dd", {2024, 1, 5}},
        {"2024/1/5 23:59:59", "yyyy/MM/dd", {2024, 1, 5}},
        {"2024-02-29", "yyyy-MM-dd", {2024, 2, 29}},
        {"2024-02-29T10:00", "yyyy-MM-dd", {2024, 2, 29}},
        {"1-17-2024", "M-d-yyyy", {2024, 1, 17}},
        {"12/31/2023", "M/d/yyyy", {2023, 12, 31}},
        {"2023-02-29", "yyyy-MM-dd", {}},
        {"2024/13/01", "yyyy/MM/dd", {}},
        {"2024-01-05", "yyyy/MM/dd", {}},
        {"24/1/5", "yyyy/MM/dd", {}},
        {"", "yyyy/MM/dd", {}},
        {"2024/1/5", "dd.MM.yyyy", {}},
        {"2024/+1/5", "yyyy/MM/dd", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        const auto date = ServiceDate::Parse(QString::fromUtf8(c.Text), QString::fromLatin1(c.Format));
        // A refusal becomes the null date, which is what the table's empty braces hold.
        EXPECT_EQ(date.value_or(QDate()), c.Date);
    }
}

TEST(ServiceReportFile, FindsTheEncodingAndTheSeparatorOfEachLayout) {
    const struct {
        const char* File;
        const char* Encoding;
        QChar Separator;
        // The cells joined by tabs, even where the file separates them by commas; Rows leaves this
        // line out.
        const char* Header;
        int Rows;
    } cases[] = {
        {"utf8_bom_yen.csv", "UTF-8", u',', "成果ID\t発生日時\tプログラム名\t売上金額\t報酬額\tステータス",
         4},
        {"cp932_status.csv", "CP932", u',', "日付\t広告名\t報酬\t状態", 5},
        {"utf16_tab_usd.tsv", "UTF-16LE", u'\t', "Date\tItem Name\tEarnings\tStatus", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File);
        const ServiceReportFile file = ServiceReportFile::Read(
            QStringLiteral(PERUKION_TEST_DATA "/services/") + QString::fromLatin1(c.File));
        // Ends the test at a failed read. The streamed part runs only on failure, so Message is
        // dereferenced only when set.
        ASSERT_FALSE(file.Message) << file.Message->toStdString();
        EXPECT_EQ(file.Encoding, QString::fromLatin1(c.Encoding));
        EXPECT_EQ(file.Separator, c.Separator);
        EXPECT_EQ(file.HeaderLine, QString::fromUtf8(c.Header));
        EXPECT_EQ(file.Rows.size(), c.Rows);
        EXPECT_EQ(file.Sha256.size(), 64);
    }
    const ServiceReportFile cp932 =
        ServiceReportFile::Read(QStringLiteral(PERUKION_TEST_DATA "/services/cp932_status.csv"));
    // ㈱ and 髙 lie outside plain Shift_JIS, so they show that code page 932 was used.
    EXPECT_EQ(cp932.Rows.at(0).Cells.at(1), QStringLiteral("㈱テスト通販"));
    EXPECT_EQ(cp932.Rows.at(3).Cells.at(1), QStringLiteral("髙島屋のギフト"));

    // One byte after the UTF-16LE mark is half a code unit. The length is passed because the zero
    // byte would otherwise end the string.
    EXPECT_TRUE(ServiceReportFile::FromBytes(QByteArray("\xff\xfe\x00", 3), QStringLiteral("x.csv")).Message);
    // A lone surrogate in UTF-16, of either order.
    EXPECT_TRUE(ServiceReportFile::FromBytes(QByteArray("\xff\xfe"
                                                        "a\x00\xba\xdd",
                                                        6),
                                             QStringLiteral("x.csv"))
                    .Message);
    // D800 needs a low surrogate after it, but 0061 follows. The literal is split so that the a is
    // not taken as a further digit of the hex escape.
    EXPECT_TRUE(ServiceReportFile::FromBytes(QByteArray("\xfe\xff\xd8\x00\x00"
                                                        "a",
                                                        6),
                                             QStringLiteral("x.csv"))
                    .Message);
    EXPECT_TRUE(ServiceReportFile::FromBytes(QByteArray(), QStringLiteral("empty.csv")).Message);
    EXPECT_TRUE(ServiceReportFile::Read(QStringLiteral(PERUKION_TEST_DATA)).Message);
}
