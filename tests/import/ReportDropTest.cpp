/*
 * Feeds dropped paths to ReportDrop::Accept and checks the outcome, the texts shown and the copy
 * kept in the program folder. Accept judges the first path by its name, its file type and size,
 * and its header, and an accepted report replaces the earlier copy byte for byte. A refusal must
 * leave that copy as it was, so the tests look at the folder as well as at the result. The last
 * test runs the command line tool under a memory limit to show that a bad header is enough to
 * refuse a huge file.
 */
#include "import/ReportDrop.h"
#include "platform/ProgramFolder.h"
#include "support/CliTool.h"
#include "support/FileBytes.h"
#include "support/Sanitizers.h"
#include "support/TempProgramFolder.h"
#include "support/TestData.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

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
        // A fresh folder for each case, so a copy left by an accepted file cannot upset the check
        // that a refused one leaves none.
        TempProgramFolder home(false);
        // The spaces around the path must be trimmed: the accepted result is compared with the
        // bare path below.
        const ReportDrop::Result result = ReportDrop::Accept({u' ' + TestDataPath(name) + u' '}, home.Path());
        EXPECT_EQ(result.Kind, outcome);
        EXPECT_EQ(result.Title, title);
        const QString copy = ProgramFolder::ReportCopyPath(home.Path());
        if (outcome == Outcome::Accepted) {
            EXPECT_EQ(result.Path, TestDataPath(name));
            EXPECT_EQ(FileBytes(copy), FileBytes(TestDataPath(name)));
        } else {
            EXPECT_FALSE(QFile::exists(copy));
            EXPECT_FALSE(result.Message.isEmpty());
        }
    }
}

TEST(ReportDrop, RefusalsShowTheDesignedTexts) {
    TempProgramFolder home(false);
    EXPECT_EQ(ReportDrop::Accept({TestDataPath(QStringLiteral("report.txt"))}, home.Path()).Message,
              QStringLiteral("csvファイルをドロップしてください。"));
    EXPECT_EQ(
        ReportDrop::Accept({TestDataPath(QStringLiteral("header_missing_name.csv"))}, home.Path()).Message,
        QStringLiteral("ファイル形式が一致しません。正しいファイルか確認してください。\r\n"
                       "間違い無いのにこのエラーが発生する場合は、A8ネットの方でCSV形式に変更があった可能性が"
                       "あります。"));
    // An empty drop has an outcome of its own rather than counting as a wrong file.
    EXPECT_EQ(ReportDrop::Accept({}, home.Path()).Kind, ReportDrop::Outcome::NoFile);
}

TEST(ReportDrop, ARefusedDropKeepsTheEarlierCopy) {
    TempProgramFolder home(false);
    const QString copy = ProgramFolder::ReportCopyPath(home.Path());
    ASSERT_EQ(ReportDrop::Accept({TestDataPath(QStringLiteral("REPORT.CSV"))}, home.Path()).Kind,
              ReportDrop::Outcome::Accepted);
    // One file fails on its header and the other on its bytes; neither may touch the copy made
    // above.
    for (const QString& name : {QStringLiteral("header_fullwidth_id.csv"), QStringLiteral("bad_bytes.csv")})
        EXPECT_NE(ReportDrop::Accept({TestDataPath(name)}, home.Path()).Kind, ReportDrop::Outcome::Accepted);
    EXPECT_EQ(FileBytes(copy), FileBytes(TestDataPath(QStringLiteral("REPORT.CSV"))));

    // Of two files only the first counts, whatever the second is.
    EXPECT_EQ(ReportDrop::Accept({TestDataPath(QStringLiteral("header_only.csv")),
                                  TestDataPath(QStringLiteral("report.txt"))},
                                 home.Path())
                  .Kind,
              ReportDrop::Outcome::Accepted);
    // The new report has replaced REPORT.CSV, so an accepted drop overwrites and does not keep
    // both.
    EXPECT_EQ(FileBytes(copy), FileBytes(TestDataPath(QStringLiteral("header_only.csv"))));
    EXPECT_EQ(ReportDrop::Accept(
                  {TestDataPath(QStringLiteral("report.txt")), TestDataPath(QStringLiteral("REPORT.CSV"))},
                  home.Path())
                  .Kind,
              ReportDrop::Outcome::NotCsv);
    // The valid second file is not tried as a fallback when the first is refused, so the copy is
    // still header_only.csv.
    EXPECT_EQ(FileBytes(copy), FileBytes(TestDataPath(QStringLiteral("header_only.csv"))));
}

TEST(ReportDrop, ACopyThatFailsNamesTheFileAndKeepsTheOldOne) {
    TempProgramFolder home(false);
    // A folder named dl.csv cannot be replaced by a file.
    ASSERT_TRUE(QDir().mkpath(ProgramFolder::ReportCopyPath(home.Path())));
    const ReportDrop::Result result =
        ReportDrop::Accept({TestDataPath(QStringLiteral("REPORT.CSV"))}, home.Path());
    EXPECT_EQ(result.Kind, ReportDrop::Outcome::CannotCopy);
    EXPECT_TRUE(result.Message.contains(QStringLiteral("dl.csv"))) << result.Message.toStdString();
    // The reason in Japanese, never Qt's "unknown error".
    EXPECT_TRUE(result.Message.contains(QStringLiteral("エラーが発生しました")))
        << result.Message.toStdString();
    EXPECT_FALSE(result.Message.contains(QStringLiteral("未知のエラー")));
    // The folder in the way must survive the failed copy.
    EXPECT_TRUE(QFileInfo(ProgramFolder::ReportCopyPath(home.Path())).isDir());
}

TEST(ReportDrop, AcceptsOnlyARegularFileOfASaneSize) {
    using Outcome = ReportDrop::Outcome;
    TempProgramFolder home(false);
    QTemporaryDir user;
    const auto path = [&](const char* name) { return user.filePath(QString::fromLatin1(name)); };
    // Opening a FIFO for reading blocks until a writer appears, and none ever does here, so the
    // file type has to be checked before an ordinary open.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("fifo.csv")).constData(), 0600), 0);
    // The link has a .csv name but leads to a device that never ends; reading until end of file
    // would not return.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), path("zero.csv")));
    ASSERT_TRUE(QDir().mkpath(path("folder.csv")));
    {
        // Sparse: large, yet it takes no room on the disk.
        QFile huge(path("huge.csv"));
        ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
        // One byte over the limit, the smallest size that must be refused.
        ASSERT_TRUE(huge.resize(ReportDrop::MaxReportBytes + 1));
    }
    const struct {
        const char* Name;
        Outcome Expected;
        const char* Text;
    } cases[] = {
        {"fifo.csv", Outcome::CannotRead, "通常のファイルではない"},
        {"zero.csv", Outcome::CannotRead, "通常のファイルではない"},
        {"folder.csv", Outcome::CannotRead, "通常のファイルではない"},
        {"huge.csv", Outcome::TooLarge, "大きすぎる"},
        {"missing.csv", Outcome::CannotRead, "見つかりません"},
    };
    // The cases can share one folder because none of them may leave a copy, which the check after
    // the loop confirms.
    for (const auto& c : cases) {
        const ReportDrop::Result result = ReportDrop::Accept({path(c.Name)}, home.Path());
        EXPECT_EQ(result.Kind, c.Expected) << c.Name;
        EXPECT_TRUE(result.Message.contains(QString::fromUtf8(c.Text))) << result.Message.toStdString();
        EXPECT_EQ(result.Title, QStringLiteral("ファイルエラー"));
    }
    EXPECT_FALSE(QFile::exists(ProgramFolder::ReportCopyPath(home.Path())));
}

TEST(ReportDrop, ALargeFileThatIsNoReportIsRefusedByItsHeaderAlone) {
    // AddressSanitizer reserves a huge range of virtual addresses at startup, which the ulimit
    // below would forbid.
    if (UnderAddressSanitizer)
        GTEST_SKIP() << "the address sanitizer needs more address space than the limit leaves";
    TempProgramFolder home;
    QTemporaryDir user;
    const QString junk = user.filePath(QStringLiteral("junk.csv"));
    {
        QFile file(junk);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(200LL * 1024 * 1024)); // sparse zeros
    }
    // Within 400 MB of address space the tool has no room to read the file, let alone decode it.
    QProcess shell;
    // bash takes the first argument after the command string as $0, here the tool's path, and the
    // rest as $@. With exec the tool replaces the shell, so it runs under the limit and the exit
    // code read below is its own. The limit is in units of 1024 bytes: the 200 MiB file is 204800
    // of them, and decoded to UTF-16 it would need 409600, more than the 400000 allowed.
    shell.start(QStringLiteral("bash"),
                {QStringLiteral("-c"), QStringLiteral("ulimit -v 400000; exec \"$0\" \"$@\""),
                 CliTool::CliPath(), QStringLiteral("--home"), home.Path(), QStringLiteral("import"),
                 QStringLiteral("--date"), QStringLiteral("2005/01/17"), junk});
    ASSERT_TRUE(shell.waitForFinished(60000));
    const QString err = QString::fromUtf8(shell.readAllStandardError());
    // A crash for lack of memory would show up here, apart from the ordinary refusal with code 1.
    EXPECT_EQ(shell.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(shell.exitCode(), 1) << err.toStdString();
    // The refusal has to be about the format, not about memory or size.
    EXPECT_TRUE(err.startsWith(QStringLiteral("ファイル形式が一致しません。"))) << err.toStdString();
}
