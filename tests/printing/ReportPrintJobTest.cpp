#include "printing/ReportPrintJob.h"
#include "FakePrinterCatalog.h"
#include "PdfText.h"
#include "SampleGrids.h"
#include "printing/PrinterChoice.h"

#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

std::unique_ptr<QPrinter> PdfPrinter(const QString& path) {
    auto printer =
        PrinterChoice(std::make_shared<FakePrinterCatalog>()).OpenPrinter(PrinterChoice::PdfTargetName());
    printer->setOutputFileName(path);
    return printer;
}

} // namespace

TEST(ReportPrintJob, EveryPageOfAThreePagePrintCarriesItsOwnIndicator) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("all.pdf"));
    const ReportGrid grid = SampleGrids::DayByProgram(120); // 50 rows a page on A4 portrait
    const ReportPrintJob job(grid, {QStringLiteral("2005年01月"), QStringLiteral("2005/01/17")},
                             {0, 0, QStringLiteral("ＭＳ Ｐ明朝")});
    auto printer = PdfPrinter(path);
    ASSERT_EQ(job.Print(*printer, 1, 3), ReportPrintJob::Outcome::Printed);
    EXPECT_EQ(job.PagesPrinted(), 3);

    const QStringList pages = PdfPageTexts(path);
    ASSERT_EQ(pages.size(), 3);
    for (int page = 1; page <= 3; ++page) {
        EXPECT_TRUE(pages.at(page - 1).contains(QStringLiteral("(%1 / 3ページ)").arg(page)))
            << qPrintable(pages.at(page - 1));
        EXPECT_TRUE(pages.at(page - 1).contains(QStringLiteral("2005年01月 2005/01/17")));
        EXPECT_TRUE(pages.at(page - 1).contains(QStringLiteral("クリック率")));
    }
    EXPECT_TRUE(pages.at(2).contains(QStringLiteral("Program 101")));
    EXPECT_FALSE(pages.at(2).contains(QStringLiteral("P101")));
}

TEST(ReportPrintJob, OnePageOfThreeAndNothingForAnEmptyGrid) {
    QTemporaryDir folder;
    const ReportGrid grid = SampleGrids::DayByProgram(120);
    const PageChoices choices{0, 0, QStringLiteral("ＭＳ ゴシック")};
    const QString single = folder.filePath(QStringLiteral("second.pdf"));
    auto printer = PdfPrinter(single);
    ASSERT_EQ(ReportPrintJob(grid, {}, choices).Print(*printer, 2, 2), ReportPrintJob::Outcome::Printed);
    const QStringList pages = PdfPageTexts(single);
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(pages.first().contains(QStringLiteral("(2 / 3ページ)")));

    // Nothing to print leaves no file behind, not even an empty one.
    const QString none = folder.filePath(QStringLiteral("none.pdf"));
    printer = PdfPrinter(none);
    const ReportGrid headerOnly = SampleGrids::DayByProgram(0);
    EXPECT_EQ(ReportPrintJob(headerOnly, {}, choices).Print(*printer, 1, 1),
              ReportPrintJob::Outcome::NothingToPrint);
    EXPECT_EQ(ReportPrintJob(grid, {}, choices).Print(*printer, 3, 4),
              ReportPrintJob::Outcome::NothingToPrint);
    EXPECT_FALSE(QFile::exists(none));

    // A file that cannot be written is reported, not taken for a print.
    printer = PdfPrinter(folder.filePath(QStringLiteral("missing/folder/x.pdf")));
    EXPECT_EQ(ReportPrintJob(grid, {}, choices).Print(*printer, 1, 1), ReportPrintJob::Outcome::NotStarted);
}
