#include "import/ReportDrop.h"
#include "platform/ProgramFolder.h"
#include "support/TempProgramFolder.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

QString Fixture(const QString& name) {
    return QStringLiteral(PERUKION_TEST_DATA "/") + name;
}

QByteArray Bytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const QString FormatError = QStringLiteral("ファイル形式エラー");

} // namespace

TEST(ReportDrop, AcceptsByNameAndHeaderOnly) {
    using Outcome = ReportDrop::Outcome;
    const QList<std::tuple<QString, Outcome, QString>> cases{
        {QStringLiteral("REPORT.CSV"), Outcome::Accepted, QString()},
        {QStringLiteral("header_22_columns.csv"), Outcome::Accepted, QString()},
        {QStringLiteral("header_only.csv"), Outcome::Accepted, QString()},
        // Refused by its name before anything is read: a missing .txt file is refused the same way.
        {QStringLiteral("report.txt"), Outcome::NotCsv, QStringLiteral("ドロップエラー")},
        {QStringLiteral("missing.txt"), Outcome::NotCsv, QStringLiteral("ドロップエラー")},
        {QStringLiteral("header_missing_name.csv"), Outcome::WrongFormat, FormatError},
        {QStringLiteral("header_space_after_comma.csv"), Outcome::WrongFormat, FormatError},
        {QStringLiteral("header_fullwidth_id.csv"), Outcome::WrongFormat, FormatError},
        {QStringLiteral("bad_bytes.csv"), Outcome::BadBytes, QStringLiteral("ファイルエラー")},
        {QStringLiteral("missing.csv"), Outcome::CannotRead, QStringLiteral("ファイルエラー")},
    };
    for (const auto& [name, outcome, title] : cases) {
        SCOPED_TRACE(name.toStdString());
        TempProgramFolder home(false);
        const ReportDrop::Result result = ReportDrop::Accept({u' ' + Fixture(name) + u' '}, home.Path());
        EXPECT_EQ(result.Kind, outcome);
        EXPECT_EQ(result.Title, title);
        const QString copy = ProgramFolder::ReportCopyPath(home.Path());
        if (outcome == Outcome::Accepted) {
            EXPECT_EQ(result.Path, Fixture(name));
            EXPECT_EQ(Bytes(copy), Bytes(Fixture(name)));
        } else {
            EXPECT_FALSE(QFile::exists(copy));
            EXPECT_FALSE(result.Text.isEmpty());
        }
    }
}

TEST(ReportDrop, RefusalsShowTheDesignedTexts) {
    TempProgramFolder home(false);
    EXPECT_EQ(ReportDrop::Accept({Fixture(QStringLiteral("report.txt"))}, home.Path()).Text,
              QStringLiteral("csvファイルをドロップしてください。"));
    EXPECT_EQ(
        ReportDrop::Accept({Fixture(QStringLiteral("header_missing_name.csv"))}, home.Path()).Text,
        QStringLiteral("ファイル形式が一致しません。正しいファイルか確認してください。\r\n"
                       "間違い無いのにこのエラーが発生する場合は、A8ネットの方でCSV形式に変更があった可能性が"
                       "あります。"));
    EXPECT_EQ(ReportDrop::Accept({}, home.Path()).Kind, ReportDrop::Outcome::NoFile);
}

TEST(ReportDrop, ARefusedDropKeepsTheEarlierCopy) {
    TempProgramFolder home(false);
    const QString copy = ProgramFolder::ReportCopyPath(home.Path());
    ASSERT_EQ(ReportDrop::Accept({Fixture(QStringLiteral("REPORT.CSV"))}, home.Path()).Kind,
              ReportDrop::Outcome::Accepted);
    for (const QString& name : {QStringLiteral("header_fullwidth_id.csv"), QStringLiteral("bad_bytes.csv")})
        EXPECT_NE(ReportDrop::Accept({Fixture(name)}, home.Path()).Kind, ReportDrop::Outcome::Accepted);
    EXPECT_EQ(Bytes(copy), Bytes(Fixture(QStringLiteral("REPORT.CSV"))));

    // Of two files only the first counts, whatever the second is.
    EXPECT_EQ(
        ReportDrop::Accept(
            {Fixture(QStringLiteral("header_only.csv")), Fixture(QStringLiteral("report.txt"))}, home.Path())
            .Kind,
        ReportDrop::Outcome::Accepted);
    EXPECT_EQ(Bytes(copy), Bytes(Fixture(QStringLiteral("header_only.csv"))));
    EXPECT_EQ(ReportDrop::Accept(
                  {Fixture(QStringLiteral("report.txt")), Fixture(QStringLiteral("REPORT.CSV"))}, home.Path())
                  .Kind,
              ReportDrop::Outcome::NotCsv);
    EXPECT_EQ(Bytes(copy), Bytes(Fixture(QStringLiteral("header_only.csv"))));
}

TEST(ReportDrop, ACopyThatFailsNamesTheFileAndKeepsTheOldOne) {
    TempProgramFolder home(false);
    // A folder named dl.csv cannot be replaced by a file.
    ASSERT_TRUE(QDir().mkpath(ProgramFolder::ReportCopyPath(home.Path())));
    const ReportDrop::Result result =
        ReportDrop::Accept({Fixture(QStringLiteral("REPORT.CSV"))}, home.Path());
    EXPECT_EQ(result.Kind, ReportDrop::Outcome::CannotCopy);
    EXPECT_TRUE(result.Text.contains(QStringLiteral("dl.csv"))) << result.Text.toStdString();
    EXPECT_TRUE(QFileInfo(ProgramFolder::ReportCopyPath(home.Path())).isDir());
}
