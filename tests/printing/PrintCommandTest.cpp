/*
 * Checks the print command from its arguments to the finished PDF, mostly by running the tool on a
 * temporary program folder and reading the file back. Where the pages matter, a test first fills
 * the store, then prints into a separate user folder and compares exit code, messages and page
 * texts. The printer test calls the command function directly instead, because it has to hand in a
 * fake printer catalog. Expected page counts follow from the number of periods added, plus one row
 * for the running total.
 */
#include "FakePrinterCatalog.h"
#include "PdfText.h"
#include "cli/CliCommands.h"
#include "printing/PrinterChoice.h"
#include "support/CliTool.h"
#include "support/TempProgramFolder.h"
#include "teststore/StoreRows.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <gtest/gtest.h>
#include <tuple>

namespace {

// Where the user keeps the PDFs: outside the program folder.
QString UserFile(const QTemporaryDir& folder, const char* name) {
    return folder.filePath(QString::fromLatin1(name));
}

// The caller's list follows the word "print", so it begins with the view and its options come
// after.
ToolRun PrintTool(const TempProgramFolder& home, const QStringList& arguments) {
    return RunCli(QStringList{QStringLiteral("--home"), home.Path(), QStringLiteral("print")} + arguments);
}

// Sixty periods from January 2001: the month totals view then has 61 data rows.
void AddPeriods(StoreDb& store, int count = 60, int firstYear = 2001) {
    StoreTransaction transaction(store);
    // Index 59 gives year 2001 + 4 and month 11 + 1, so the default sixty periods end with 200512.
    // The month is padded to two digits to keep the key six characters long.
    for (int index = 0; index < count; ++index) {
        const int year = firstYear + index / 12;
        const int month = index % 12 + 1;
        StoreRows::Add(store, StoreRows::Period{
                                  QStringLiteral("%1%2").arg(year).arg(month, 2, 10, QLatin1Char('0')),
                                  QStringLiteral("%1年%2月").arg(year).arg(month, 2, 10, QLatin1Char('0'))});
    }
    transaction.Commit();
}

} // namespace

TEST(PrintCommand, PrintsEveryPageOfAViewToPdf) {
    TempProgramFolder home;
    QTemporaryDir user;
    // The handle from OpenStore is not kept, so the test does not hold on to the store while the
    // tool reads it.
    AddPeriods(*home.OpenStore());

    const QString portrait = UserFile(user, "months.pdf");
    ToolRun run = PrintTool(home, {QStringLiteral("months"), QStringLiteral("--pdf"), portrait});
    ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    QStringList pages = PdfPageTexts(portrait); // 48 rows a page on A4 portrait
    // Of the 61 rows, 48 fill the first page and 13 are left for the second.
    ASSERT_EQ(pages.size(), 2);
    EXPECT_TRUE(pages.at(0).contains(QStringLiteral("月ごとの合計")));
    EXPECT_TRUE(pages.at(0).contains(QStringLiteral("これまでの累計")));
    EXPECT_TRUE(pages.at(1).contains(QStringLiteral("(2 / 2ページ)")));
    EXPECT_TRUE(pages.at(1).contains(QStringLiteral("2005年12月")));

    const QString landscape = UserFile(user, "months-b5.pdf");
    run = PrintTool(home,
                    {QStringLiteral("months"), QStringLiteral("--paper"), QStringLiteral("B5"),
                     QStringLiteral("--orientation"), QStringLiteral("landscape"), QStringLiteral("--font"),
                     QStringLiteral("ＭＳ ゴシック"), QStringLiteral("--pdf"), landscape});
    ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    pages = PdfPageTexts(landscape); // 29 rows a page on B5 landscape
    // 61 rows divide into 29, 29 and 3, hence the third page.
    ASSERT_EQ(pages.size(), 3);
    EXPECT_TRUE(pages.at(2).contains(QStringLiteral("(3 / 3ページ)")));

    // A month without dates, and one the store has not, print their title and headings alone.
    for (const char* month : {"200501", "209901"}) {
        const QString empty = UserFile(user, "days.pdf");
        // Both months print to the same days.pdf, so the second turn finds the first one's file
        // and needs --force.
        run = PrintTool(home, {QStringLiteral("month-days"), QString::fromLatin1(month),
                               QStringLiteral("--force"), QStringLiteral("--pdf"), empty});
        EXPECT_EQ(run.ExitCode, 0) << run.Err.toStdString();
        pages = PdfPageTexts(empty);
        ASSERT_EQ(pages.size(), 1) << month;
        EXPECT_TRUE(pages.first().contains(QStringLiteral("今月確定"))) << month;
        EXPECT_TRUE(pages.first().contains(QStringLiteral("この月の合計"))) << month;
    }
}

// The cases cover a missing target, an unknown paper, orientation or view, a date in the wrong
// form, a month 13, a 30 February, a missing month and a folder that does not exist. A refusal
// means exit code 1 and a message on the error stream.
TEST(PrintCommand, RefusesWhatItCannotPrint) {
    TempProgramFolder home;
    QTemporaryDir user;
    const QString pdf = UserFile(user, "x.pdf");
    const std::vector<QStringList> refused{
        {QStringLiteral("months")},
        {QStringLiteral("months"), QStringLiteral("--paper"), QStringLiteral("A3"), QStringLiteral("--pdf"),
         pdf},
        {QStringLiteral("months"), QStringLiteral("--orientation"), QStringLiteral("up"),
         QStringLiteral("--pdf"), pdf},
        {QStringLiteral("weeks"), QStringLiteral("--pdf"), pdf},
        {QStringLiteral("day"), QStringLiteral("17/01/2005"), QStringLiteral("--pdf"), pdf},
        {QStringLiteral("month-days"), QStringLiteral("200513"), QStringLiteral("--pdf"), pdf},
        {QStringLiteral("day"), QStringLiteral("2005/02/30"), QStringLiteral("--pdf"), pdf},
        {QStringLiteral("month-days"), QStringLiteral("--pdf"), pdf},
        {QStringLiteral("months"), QStringLiteral("--pdf"), UserFile(user, "no/folder/x.pdf")},
    };
    for (const QStringList& arguments : refused) {
        const ToolRun run = PrintTool(home, arguments);
        EXPECT_EQ(run.ExitCode, 1) << arguments.join(u' ').toStdString();
        EXPECT_FALSE(run.Err.isEmpty()) << arguments.join(u' ').toStdString();
    }
    // The refused commands that name this path share it, so one check at the end shows that none
    // of them left a file there.
    EXPECT_FALSE(QFile::exists(pdf));
}

// The store's bytes are read before the prints and compared afterwards, so even a refused command
// that had touched the file would be noticed. The second half uses an ordinary file to show when
// replacing is allowed.
TEST(PrintCommand, NeverWritesOverTheStoreAndReplacesAFileOnlyWhenForced) {
    TempProgramFolder home;
    QTemporaryDir user;
    AddPeriods(*home.OpenStore());
    QFile store(home.File(QStringLiteral("afdata.mdb")));
    ASSERT_TRUE(store.open(QIODevice::ReadOnly));
    const QByteArray storeBytes = store.readAll();
    // The same QFile is opened again below, and open fails on a file that is still open.
    store.close();

    const QString slip = user.path() + QStringLiteral("/../") +
                         QDir(user.path()).relativeFilePath(home.File(QStringLiteral("afdata.mdb")));
    // --force is given here so that the refusal cannot be the one for a file that already exists.
    // /dev/full is a Linux device on which each write fails for lack of space.
    for (const QString& target :
         {home.File(QStringLiteral("afdata.mdb")), slip, QStringLiteral("/dev/full")}) {
        const ToolRun run = PrintTool(
            home, {QStringLiteral("months"), QStringLiteral("--force"), QStringLiteral("--pdf"), target});
        EXPECT_EQ(run.ExitCode, 1) << target.toStdString();
        EXPECT_EQ(run.Err.count(u'\n'), 1) << run.Err.toStdString(); // one line, as the README says
    }
    ASSERT_TRUE(store.open(QIODevice::ReadOnly));
    EXPECT_EQ(store.readAll(), storeBytes);

    const QString existing = UserFile(user, "months.pdf");
    {
        QFile file(existing);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("mine");
    }
    ToolRun run = PrintTool(home, {QStringLiteral("months"), QStringLiteral("--pdf"), existing});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_TRUE(run.Err.contains(QStringLiteral("--force"))) << run.Err.toStdString();
    // "mine" is no PDF, so pdftotext fails on it and the list is empty. Had the tool replaced the
    // file, its pages would show up here.
    EXPECT_TRUE(PdfPageTexts(existing).isEmpty());
    run = PrintTool(home,
                    {QStringLiteral("months"), QStringLiteral("--pdf"), existing, QStringLiteral("--force")});
    EXPECT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    EXPECT_EQ(PdfPageTexts(existing).size(), 2);
    EXPECT_EQ(PdfInfo(existing).value(QStringLiteral("Title")), QStringLiteral("月ごとの合計"));
}

TEST(PrintCommand, AFailedWriteIsAFailureAndLeavesNoFile) {
    TempProgramFolder home;
    QTemporaryDir user;
    // 1200 periods and the running total make 1201 rows: 25 full pages of 48 and one row on page
    // 26. The store is filled before the limit is set, so these writes are not affected.
    AddPeriods(*home.OpenStore(), 1200, 1900); // 26 pages: about 60 KB
    const QString pdf = UserFile(user, "months.pdf");
    // The shell's file size limit fails the tool's writes the way a full disk does: 40 KB lets the
    // store's 32 KB shared-memory file be made, not the PDF.
    QProcess shell;
    // An ignored signal stays ignored across exec, so a write over the limit returns an error
    // instead of killing the tool. The first argument after the script becomes $0 and the others
    // $@; exec puts the tool in the shell's place, so the exit code read below is the tool's own.
    shell.start(QStringLiteral("bash"),
                {QStringLiteral("-c"), QStringLiteral("trap '' XFSZ; ulimit -f 40; exec \"$0\" \"$@\""),
                 CliTool::CliPath(), QStringLiteral("--home"), home.Path(), QStringLiteral("print"),
                 QStringLiteral("months"), QStringLiteral("--pdf"), pdf});
    ASSERT_TRUE(shell.waitForFinished(60000));
    const QString err = QString::fromUtf8(shell.readAllStandardError());
    EXPECT_EQ(shell.exitCode(), 1) << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("保存できませんでした"))) << err.toStdString();
    EXPECT_TRUE(QString::fromUtf8(shell.readAllStandardOutput()).isEmpty());
    // Hidden files are listed as well, so a temporary file whose name starts with a dot would also
    // fail the test.
    EXPECT_TRUE(QDir(user.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST(PrintCommand, PrintsToAnInstalledPrinterByNameOrListsThem) {
    TempProgramFolder home;
    AddPeriods(*home.OpenStore());
    QTemporaryDir spool;
    const QString output = spool.filePath(QStringLiteral("queue.pdf"));
    // Each fake printer has its own output file, so the file that appears tells which printer was
    // used.
    const PrinterChoice printers(std::make_shared<FakePrinterCatalog>(QList<FakePrinterCatalog::Printer>{
        {QStringLiteral("事務所のプリンタ"), QMarginsF(12, 12, 12, 12), output},
        {QStringLiteral("Other"), QMarginsF(), spool.filePath("other.pdf")}}));
    // Runs the command in this process with the fake printers and returns the exit code with the
    // text of both streams.
    const auto run = [&](const QStringList& arguments) {
        QString out;
        QString err;
        QTextStream outStream(&out);
        QTextStream errStream(&err);
        const CliContext context{home.Path(), home.AppSettings(), outStream, errStream};
        const int exitCode = RunPrintCommandOn(context, arguments, printers);
        outStream.flush();
        errStream.flush();
        return std::tuple{exitCode, out, err};
    };

    auto [exitCode, out, err] =
        run({QStringLiteral("months"), QStringLiteral("--printer"), QStringLiteral("事務所のプリンタ")});
    ASSERT_EQ(exitCode, 0) << err.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("2ページを印刷しました"))) << out.toStdString();
    const QStringList pages = PdfPageTexts(output);
    ASSERT_EQ(pages.size(), 2);
    EXPECT_TRUE(pages.at(0).contains(QStringLiteral("月ごとの合計")));

    // Structured bindings cannot be assigned as a group, so std::tie puts the next run's three
    // results into the same names.
    std::tie(exitCode, out, err) =
        run({QStringLiteral("months"), QStringLiteral("--printer"), QStringLiteral("なし")});
    EXPECT_EQ(exitCode, 1);
    EXPECT_TRUE(err.contains(QStringLiteral("そのプリンタはありません: なし"))) << err.toStdString();
    // The message offers the installed printers in catalog order, joined by a comma and a space.
    EXPECT_TRUE(err.contains(QStringLiteral("事務所のプリンタ, Other"))) << err.toStdString();
    EXPECT_FALSE(err.contains(PrinterChoice::PdfTargetName())) << "the PDF target is no printer";

    // One target only.
    std::tie(exitCode, out, err) =
        run({QStringLiteral("months"), QStringLiteral("--printer"), QStringLiteral("Other"),
             QStringLiteral("--pdf"), spool.filePath(QStringLiteral("x.pdf"))});
    EXPECT_EQ(exitCode, 1);
    EXPECT_TRUE(err.contains(QStringLiteral("使い方")));
    EXPECT_FALSE(QFile::exists(spool.filePath(QStringLiteral("other.pdf"))));
    EXPECT_FALSE(QFile::exists(spool.filePath(QStringLiteral("x.pdf"))));
}
