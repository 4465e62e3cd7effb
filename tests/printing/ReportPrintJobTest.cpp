/*
 * Checks a print job as a whole: which pages it writes, how it names the document, what outcome it
 * reports and what it leaves on disk. A job is built from a grid, titles, page choices and
 * columns, and then prints to a target opened through PrinterChoice. The results are read back
 * from the PDF with pdftotext and pdfinfo, and from the job's own page count and message. The
 * failure cases also look at the folder, since a job that does not succeed must neither leave a
 * new file nor harm an old one.
 */
#include "printing/ReportPrintJob.h"
#include "FakePrinterCatalog.h"
#include "PdfText.h"
#include "SampleGrids.h"
#include "printing/PrinterChoice.h"

#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace {

// Opens the PDF target from a catalog without printers, so the tests need none installed. The
// caller owns the printer, and it outlives the PrinterChoice made here.
std::unique_ptr<QPrinter> PdfTarget() {
    return PrinterChoice(std::make_shared<FakePrinterCatalog>()).OpenPrinter(PrinterChoice::PdfTargetName());
}

// The first title is longer than what is printed: its first ten characters are the month and two
// spaces, so the trailing 200501 falls away.
const PageTitles DayTitles{QStringLiteral("2005年01月             200501"), QStringLiteral("2005/01/17")};

} // namespace

TEST(ReportPrintJob, EveryPageOfAThreePagePrintCarriesItsOwnIndicator) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("all.pdf"));
    // 120 rows make pages of 48, 48 and 24, so the third starts with row 97.
    const ReportGrid grid = SampleGrids::DayByProgram(120); // 48 rows a page on A4 portrait
    const ReportPrintJob job(grid, DayTitles, {0, 0, QStringLiteral("ＭＳ Ｐ明朝")},
                             SampleGrids::ColumnsFor(grid));
    ASSERT_EQ(job.SavePdf(*PdfTarget(), path, 1, 3), ReportPrintJob::Outcome::Printed);
    EXPECT_EQ(job.PagesPrinted(), 3);

    const QStringList pages = PdfPageTexts(path);
    ASSERT_EQ(pages.size(), 3);
    for (int page = 1; page <= 3; ++page) {
        EXPECT_TRUE(pages.at(page - 1).contains(QStringLiteral("(%1 / 3ページ)").arg(page)))
            << qPrintable(pages.at(page - 1));
        // pdftotext gives the gap between the two titles as a single space, whereas the document
        // title below keeps all three.
        EXPECT_TRUE(pages.at(page - 1).contains(QStringLiteral("2005年01月 2005/01/17")));
        EXPECT_TRUE(pages.at(page - 1).contains(QStringLiteral("クリック率")));
    }
    EXPECT_TRUE(pages.at(2).contains(QStringLiteral("Program 101")));
    // P101 is the hidden key of a row on this page, so its absence means the key column was left
    // out.
    EXPECT_FALSE(pages.at(2).contains(QStringLiteral("P101")));

    // The file is named by its pages' title and by the program that made it.
    const QMap<QString, QString> info = PdfInfo(path);
    // Ten characters of the first title, which end in two spaces, then one space and the second
    // title make the three spaces here.
    EXPECT_EQ(info.value(QStringLiteral("Title")), QStringLiteral("2005年01月   2005/01/17"));
    EXPECT_EQ(info.value(QStringLiteral("Creator")), QStringLiteral("ペルキオン"));
    EXPECT_TRUE(info.value(QStringLiteral("Page size")).endsWith(QStringLiteral("(A4)")));
}

TEST(ReportPrintJob, EveryWordStaysInsideThePdfMargins) {
    QTemporaryDir folder;
    // Millimetres to points, the unit of the word boxes: 72 points to 25.4 mm, so 10 mm would be
    // about 28.3 points.
    const double margin = PrinterChoice::PdfMarginMillimetres * 72 / 25.4;
    // The two choices differ in both size and orientation, so the margins are checked on an
    // upright and on a turned page.
    for (const PageChoices& choices : {PageChoices{0, 0, QStringLiteral("ＭＳ Ｐゴシック")},
                                       PageChoices{1, 1, QStringLiteral("ＭＳ 明朝")}}) {
        const QString path = folder.filePath(QStringLiteral("margins.pdf"));
        ASSERT_EQ(ReportPrintJob(SampleGrids::DayByProgram(120), DayTitles, choices,
                                 SampleGrids::ColumnsFor(SampleGrids::DayByProgram(0)))
                      .SaveAllPdf(*PdfTarget(), path),
                  ReportPrintJob::Outcome::Printed);
        const QList<PdfPageBoxes> pages = PdfWordBoxes(path);
        ASSERT_GE(pages.size(), 3);
        for (const PdfPageBoxes& page : pages) {
            // Without words the loop below would pass without having checked anything.
            ASSERT_FALSE(page.Words.isEmpty());
            // Both margins are taken off the width and the height, because the rectangle already
            // starts one margin in from the top left corner.
            const QRectF inside(margin, margin, page.PageSize.width() - 2 * margin,
                                page.PageSize.height() - 2 * margin);
            for (const QRectF& word : page.Words)
                EXPECT_TRUE(inside.contains(word))
                    << word.x() << "," << word.y() << " " << word.right() << "," << word.bottom()
                    << " on paper size " << choices.SizeIndex;
        }
    }
}

TEST(ReportPrintJob, OnePageOfThreeAndNothingForAnEmptyGrid) {
    QTemporaryDir folder;
    const ReportGrid grid = SampleGrids::DayByProgram(120);
    const PageChoices choices{0, 0, QStringLiteral("ＭＳ ゴシック")};
    const QString single = folder.filePath(QStringLiteral("second.pdf"));
    // First and last page are both 2, so one page is written, but its indicator still counts
    // against all three.
    ASSERT_EQ(
        ReportPrintJob(grid, {}, choices, SampleGrids::ColumnsFor(grid)).SavePdf(*PdfTarget(), single, 2, 2),
        ReportPrintJob::Outcome::Printed);
    const QStringList pages = PdfPageTexts(single);
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(pages.first().contains(QStringLiteral("(2 / 3ページ)")));

    // Nothing to print leaves no file behind, not even an empty one.
    const QString none = folder.filePath(QStringLiteral("none.pdf"));
    const ReportGrid headerOnly = SampleGrids::DayByProgram(0);
    EXPECT_EQ(ReportPrintJob(headerOnly, {}, choices, SampleGrids::ColumnsFor(headerOnly))
                  .SavePdf(*PdfTarget(), none, 1, 1),
              ReportPrintJob::Outcome::NothingToPrint);
    // Page 4 does not exist, and the range 3 to 4 is turned down as a whole; page 3 is not printed
    // on its own.
    EXPECT_EQ(
        ReportPrintJob(grid, {}, choices, SampleGrids::ColumnsFor(grid)).SavePdf(*PdfTarget(), none, 3, 4),
        ReportPrintJob::Outcome::NothingToPrint);
    EXPECT_FALSE(QFile::exists(none));

    // A file that cannot be made is reported, not taken for a print.
    const ReportPrintJob job(grid, {}, choices, SampleGrids::ColumnsFor(grid));
    // The parent folder is missing, so the job ends before a page is drawn and reports NotStarted,
    // not Failed.
    EXPECT_EQ(job.SavePdf(*PdfTarget(), folder.filePath(QStringLiteral("missing/folder/x.pdf")), 1, 1),
              ReportPrintJob::Outcome::NotStarted);
    EXPECT_TRUE(job.Message().contains(QStringLiteral("フォルダがありません"))) << qPrintable(job.Message());
}

TEST(ReportPrintJob, AFailedWriteIsReportedAndLeavesTheOldFile) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("old.pdf"));
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    // A file size limit fails the writes as a full disk does.
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default SIGXFSZ ends the process, here the test program itself. Ignored, it lets the
    // write return an error that the job can report, so this must come before the limit is set.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = saved;
    // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
    // again afterwards.
    limited.rlim_cur = 8192;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    // 400 rows make nine pages, enough for the file to pass 8192 bytes.
    const ReportGrid grid = SampleGrids::DayByProgram(400);
    const ReportPrintJob job(grid, DayTitles, {0, 0, QStringLiteral("ＭＳ Ｐ明朝")},
                             SampleGrids::ColumnsFor(grid));
    const ReportPrintJob::Outcome outcome = job.SaveAllPdf(*PdfTarget(), path);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    // Limit and handler are put back before the checks, so that neither affects the output of a
    // failed check or later tests.
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(outcome, ReportPrintJob::Outcome::Failed);
    // Pages drawn before the write failed do not count as printed.
    EXPECT_EQ(job.PagesPrinted(), 0);
    EXPECT_TRUE(job.Message().contains(QStringLiteral("保存できませんでした"))) << qPrintable(job.Message());
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "old");
    // The folder is listed with hidden files, so a temporary file left beside the old one would
    // show.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("old.pdf")});
}

TEST(ReportPrintJob, APrintJobIsNamedByItsTitle) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("printer.pdf"));
    // The fake printer prints into a PDF, whose title is the job's name.
    PrinterChoice printers(std::make_shared<FakePrinterCatalog>(
        QList<FakePrinterCatalog::Printer>{{QStringLiteral("Office"), QMarginsF(12, 15, 9, 18), path}}));
    const auto printer = printers.OpenPrinter(QStringLiteral("Office"));
    const ReportGrid grid = SampleGrids::MonthTotals(3);
    // The second title is empty, and the job's name is then the first title alone, without
    // trailing spaces.
    const ReportPrintJob job(grid, {QStringLiteral("月ごとの合計"), QString()},
                             {0, 0, QStringLiteral("ＭＳ Ｐ明朝")}, SampleGrids::ColumnsFor(grid));
    ASSERT_EQ(job.PrintAll(*printer), ReportPrintJob::Outcome::Printed);
    EXPECT_EQ(printer->docName(), QStringLiteral("月ごとの合計"));
    EXPECT_EQ(PdfInfo(path).value(QStringLiteral("Title")), QStringLiteral("月ごとの合計"));
}
