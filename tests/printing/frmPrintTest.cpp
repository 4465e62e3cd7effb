/*
 * Drives the print preview window through its combo boxes, scroll bars and buttons, then checks
 * the widget state, the recorded dialogs and the PDF files that result. The fixture gives each
 * test fresh temporary folders, a fake printer catalog and queued dialog answers, and the size of
 * a grid from SampleGrids decides how many pages there are. Page counts follow from the rows that
 * fit a sheet, and scroll positions from 15 twips to a pixel. The last test leaves the samples and
 * compares the preview of the report views with the PDF the command line tool writes.
 */
#include "printing/frmPrint.h"
#include "FakePrinterCatalog.h"
#include "LargeFigureStore.h"
#include "PdfText.h"
#include "RecordingPaintDevice.h"
#include "SampleGrids.h"
#include "platform/Twips.h"
#include "printing/PreviewCanvas.h"
#include "printing/PrinterChoice.h"
#include "reports/MonthViews.h"
#include "support/CliTool.h"
#include "support/DesignedWindow.h"
#include "support/RecordingDialogs.h"
#include "support/TempProgramFolder.h"
#include "views/ReportViewTable.h"
#include "views/ViewChoice.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPicture>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {

QStringList Items(const QComboBox* list) {
    QStringList items;
    for (int index = 0; index < list->count(); ++index)
        items.append(list->itemText(index));
    return items;
}

std::string Text(const QString& text) {
    return text.toStdString();
}

// Declaration order matters: Printers is built from Catalog, so Catalog has to come first. A
// window made in a test body is destroyed before these members, which it needs because it is
// handed Printers and Dialogs. File() names paths in Folder, while OutputFileCheck gets
// ProgramFolder, so ordinary test output lies outside the folder where saving is refused.
class PrintPreview : public testing::Test {
protected:
    std::unique_ptr<frmPrint> Open(const ReportGrid& grid) {
        auto window = std::make_unique<frmPrint>(grid, QStringLiteral("2005年01月             200501"),
                                                 QStringLiteral("2005/01/17"), SampleGrids::ColumnsFor(grid),
                                                 Printers, Dialogs, OutputFileCheck(ProgramFolder.path()));
        window->show();
        return window;
    }
    QString File(const char* name) const { return Folder.filePath(QString::fromLatin1(name)); }

    QTemporaryDir Folder;
    QTemporaryDir ProgramFolder;
    RecordingDialogs Dialogs;
    std::shared_ptr<FakePrinterCatalog> Catalog = std::make_shared<FakePrinterCatalog>();
    PrinterChoice Printers{Catalog};
};

TEST_F(PrintPreview, OpensMaximisedOnTheFirstChoicesAndShowsPageOneOfOne) {
    const auto window = Open(SampleGrids::MonthTotals(3));
    EXPECT_EQ(Text(window->objectName()), "frmPrint");
    EXPECT_EQ(Text(window->windowTitle()), "印刷プレビュー");
    EXPECT_TRUE(window->windowState() & Qt::WindowMaximized);
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMinimizeButtonHint);

    DesignedWindow::ExpectDesignedControls(
        *window, {
                     {"cmdUnload", std::nullopt, QStringLiteral("閉じる")},
                     {"cmdPrintAll", QRect(1080, 120, 1935, 375), QStringLiteral("全てのページを印刷")},
                     {"cmdPrint", std::nullopt, QStringLiteral("このページを印刷")},
                     {"Label1_0", std::nullopt, QStringLiteral("用紙サイズ")},
                     {"Label1_1", std::nullopt, QStringLiteral("用紙方向")},
                     {"Label1_2", std::nullopt, QStringLiteral("Font")},
                     {"Label1_3", std::nullopt, QStringLiteral("プリンタ選択")},
                     {"hscPage", QRect(8520, 720, 2175, 255), std::nullopt},
                 });
    DesignedWindow::ExpectControlsApart(*window, {{"cmdPrint", "Label1_3"},
                                                  {"cboSize", "Label1_1"},
                                                  {"cboMuki", "Label1_2"},
                                                  {"cboFont", "frmPrint"},
                                                  {"hscPage", "frmPrint"}});

    EXPECT_EQ(Items(window->cboSize), (QStringList{QStringLiteral("A4用紙"), QStringLiteral("B5用紙")}));
    EXPECT_EQ(Items(window->cboMuki), (QStringList{QStringLiteral("縦向き"), QStringLiteral("横向き")}));
    EXPECT_EQ(Items(window->cboFont).size(), 5);
    EXPECT_EQ(Items(window->cboPrinter), QStringList{QStringLiteral("PDFファイルに出力")});
    for (const QComboBox* list : {window->cboSize, window->cboMuki, window->cboFont, window->cboPrinter})
        EXPECT_EQ(list->currentIndex(), 0) << qPrintable(list->objectName());
    EXPECT_EQ(Text(window->cboFont->currentText()), "ＭＳ Ｐ明朝");

    // With one page the bar is disabled, yet its range is still 1 to 2; the label, not the bar's
    // maximum, tells the real page count.
    EXPECT_FALSE(window->hscPage->isEnabled());
    EXPECT_EQ(window->hscPage->minimum(), 1);
    EXPECT_EQ(window->hscPage->maximum(), 2);
    EXPECT_EQ(window->hscPage->value(), 1);
    EXPECT_EQ(Text(window->lblPrint->text()), "1 / 1ページ");
    EXPECT_FALSE(window->picInner->Drawing().isNull());
    EXPECT_FALSE(Dialogs.WaitCursor);
}

// The 90 rows give ceil(90 / 48) = 2 pages upright and ceil(90 / 33) = 3 sideways, so each change
// of orientation has to move the bar's maximum.
TEST_F(PrintPreview, ThePageBarFollowsPaperAndOrientation) {
    const auto window = Open(SampleGrids::DayByProgram(90)); // 48 rows a page on A4 portrait, 33 on landscape
    EXPECT_TRUE(window->hscPage->isEnabled());
    EXPECT_EQ(window->hscPage->maximum(), 2);

    window->cboMuki->setCurrentIndex(1);
    EXPECT_EQ(window->hscPage->maximum(), 3);
    window->hscPage->setValue(3);
    EXPECT_EQ(Text(window->lblPrint->text()), "3 / 3ページ");
    const QPicture third = window->picInner->Drawing();

    // Page 3 no longer exists after this change. Clamping to the new maximum would leave the bar
    // on 2, so the expected 1 shows that a new layout starts again from the first page.
    window->cboMuki->setCurrentIndex(0);
    EXPECT_EQ(window->hscPage->maximum(), 2);
    EXPECT_EQ(window->hscPage->value(), 1);
    EXPECT_EQ(Text(window->lblPrint->text()), "1 / 2ページ");
    // Two char pointers are compared here, not the bytes behind them. The copy in third keeps the
    // old picture's data alive, so the new drawing cannot turn up at the same address.
    EXPECT_NE(window->picInner->Drawing().data(), third.data());

    // B5 portrait: 41 rows a page, and the columns past the page's width on pages of their own.
    window->cboSize->setCurrentIndex(1);
    // The 90 rows need three pages at 41 a page, and the columns split over two page widths, so 3
    // x 2 = 6.
    EXPECT_EQ(window->hscPage->maximum(), 6);
    // A QByteArray built from pointer and size copies the bytes, so this one outlives the redraw
    // caused by the font change and the two are compared by content.
    const QByteArray mincho(window->picInner->Drawing().data(), window->picInner->Drawing().size());
    window->cboFont->setCurrentIndex(3);
    const QByteArray gothic(window->picInner->Drawing().data(), window->picInner->Drawing().size());
    EXPECT_NE(mincho, gothic);
}

TEST_F(PrintPreview, TheCanvasCoversThePrintersPrintableAreaAndTheChoiceStays) {
    // The fixture's Printers was already built from the earlier Catalog, so the test makes a
    // PrinterChoice of its own from the new one. The margins are in points, left, top, right,
    // bottom, at 20 twips each: 12, 15, 9 and 18 become 240, 300, 180 and 360.
    Catalog = std::make_shared<FakePrinterCatalog>(
        QList<FakePrinterCatalog::Printer>{
            {QStringLiteral("Office"), QMarginsF(12, 15, 9, 18), File("office.pdf")}},
        QStringLiteral("Office"));
    PrinterChoice printers(Catalog);
    auto window =
        std::make_unique<frmPrint>(SampleGrids::MonthTotals(2), QStringLiteral("月ごとの合計"), QString(),
                                   PrintColumns{}, printers, Dialogs, OutputFileCheck(ProgramFolder.path()));
    EXPECT_EQ(Items(window->cboPrinter),
              (QStringList{QStringLiteral("Office"), QStringLiteral("PDFファイルに出力")}));
    EXPECT_EQ(Text(window->cboPrinter->currentText()), "Office");
    // The sheet is 11907 twips wide, but the canvas is worked out from 11900: 11900 - 240 - 180 =
    // 11480 across and 16840 - 300 - 360 = 16180 down.
    EXPECT_EQ(window->picPaper->size(), QSize(Twips::ToPixels(11907), Twips::ToPixels(16840)));
    // 240 and 300 twips in; the 180-twip right margin is true here, though the table keeps 567.
    EXPECT_EQ(window->picInner->geometry(), Twips::ToPixelRect(240, 300, 11480, 16180));
    // The table's width uses the 567-twip right margin instead of 180: 11900 - 240 - 567 = 11093.
    EXPECT_EQ(window->Geometry().printWidth, 11093);

    window->cboPrinter->setCurrentIndex(1);
    EXPECT_EQ(Text(printers.Current()), "PDFファイルに出力");
    EXPECT_EQ(window->picInner->geometry(), Twips::ToPixelRect(240, 240, 11420, 16360));
    // The first window goes before the second is built, so the PDF choice that the second opens on
    // can only have come from printers.
    window.reset();

    frmPrint again(SampleGrids::MonthTotals(2), QStringLiteral("月ごとの合計"), QString(), PrintColumns{},
                   printers, Dialogs, OutputFileCheck(ProgramFolder.path()));
    EXPECT_EQ(Text(again.cboPrinter->currentText()), "PDFファイルに出力");
}

TEST_F(PrintPreview, TheViewportBarsFollowTheWindowSize) {
    const auto window = Open(SampleGrids::MonthTotals(2));
    window->showNormal();
    window->resize(600, 500);
    const int barWidth = window->vscBar->width();
    const int barHeight = window->hscBar->height();
    EXPECT_EQ(window->picContainer->geometry(), QRect(0, 72, 600 - barWidth, 500 - 72 - barHeight));
    EXPECT_EQ(window->vscBar->geometry(), QRect(600 - barWidth, 72, barWidth, 500 - 72 - barHeight));
    EXPECT_EQ(window->hscBar->geometry(), QRect(0, 500 - barHeight, 600 - barWidth, barHeight));

    // The bars count twips: the range is the sheet's width less the viewport's at 15 twips a
    // pixel. With a bar 16 pixels wide that is 11907 - 584 * 15 = 3147, and the page step is 1049.
    const int horizontalRange = qRound(11907 - (600.0 - barWidth) * 15);
    EXPECT_TRUE(window->hscBar->isEnabled());
    EXPECT_EQ(window->hscBar->minimum(), 0);
    EXPECT_EQ(window->hscBar->maximum(), horizontalRange);
    EXPECT_EQ(window->hscBar->pageStep(), horizontalRange / 3);
    EXPECT_EQ(window->hscBar->singleStep(), 1);
    EXPECT_TRUE(window->vscBar->isEnabled());
    EXPECT_EQ(window->vscBar->maximum(), qRound(16839.9 - (500.0 - 72 - barHeight) * 15));

    window->hscBar->setValue(150);
    window->vscBar->setValue(300);
    // 150 and 300 twips are 10 and 20 pixels, and the sheet moves against the scroll direction,
    // hence the minus signs.
    EXPECT_EQ(window->picPaper->pos(), QPoint(-10, -20));

    // A window larger than the sheet needs no bars, and the sheet's corner is in view.
    window->resize(1400, 1400);
    EXPECT_FALSE(window->hscBar->isEnabled());
    EXPECT_FALSE(window->vscBar->isEnabled());
    EXPECT_EQ(window->picPaper->pos(), QPoint(0, 0));

    // Shrinking brings the bars back, but not the earlier offset of 150: the larger size has put
    // it back to 0.
    window->resize(600, 500);
    EXPECT_TRUE(window->hscBar->isEnabled());
    EXPECT_EQ(window->hscBar->value(), 0);
    EXPECT_EQ(window->picPaper->pos(), QPoint(0, 0));

    // Too small for the viewport: the steps that would go negative are skipped.
    const QRect before = window->picContainer->geometry();
    // The width, 20 less the bar, is still positive with a bar narrower than that and is applied.
    // The height, 20 - 72 less the bar, would be negative, so the old one stays.
    window->resize(20, 20);
    EXPECT_EQ(window->picContainer->width(), 20 - barWidth);
    EXPECT_EQ(window->picContainer->height(), before.height());
}

TEST_F(PrintPreview, CancelInEitherConfirmationPrintsNothing) {
    const auto window = Open(SampleGrids::DayByProgram(250));
    // One Cancel for each button. The queued file name has to be left in FileAnswers at the end,
    // which shows that neither click got as far as asking for a file.
    Dialogs.MessageAnswers = {UserDialogs::Answer::Cancel, UserDialogs::Answer::Cancel};
    Dialogs.FileAnswers = {File("never.pdf")};
    QTest::mouseClick(window->cmdPrint, Qt::LeftButton);
    QTest::mouseClick(window->cmdPrintAll, Qt::LeftButton);

    ASSERT_EQ(Dialogs.Messages.size(), 2);
    const QString tail = QStringLiteral("\r\n\r\n印刷を開始する場合は、【OK】を押してください。");
    EXPECT_EQ(Text(Dialogs.Messages.at(0).Text),
              Text(QStringLiteral("現在、表示されているページを印刷します。") + tail));
    EXPECT_EQ(Text(Dialogs.Messages.at(1).Text), Text(QStringLiteral("すべてのページを印刷します。") + tail));
    for (const auto& message : Dialogs.Messages) {
        EXPECT_EQ(Text(message.Title), "印刷の確認");
        EXPECT_EQ(message.IconKind, UserDialogs::Icon::None);
        EXPECT_EQ(message.ButtonKind, UserDialogs::Buttons::OkCancel);
    }
    EXPECT_EQ(Dialogs.FileAnswers.size(), 1u);
    EXPECT_FALSE(QFile::exists(File("never.pdf")));
}

TEST_F(PrintPreview, PrintsAllPagesOrTheShownOneToAPdfFileAndKeepsThePage) {
    const auto window = Open(SampleGrids::DayByProgram(240)); // 5 pages
    window->hscPage->setValue(3);
    Dialogs.FileAnswers = {File("all.pdf"), File("shown")};
    QTest::mouseClick(window->cmdPrintAll, Qt::LeftButton);
    const QStringList all = PdfPageTexts(File("all.pdf"));
    ASSERT_EQ(all.size(), 5);
    for (int page = 1; page <= 5; ++page)
        EXPECT_TRUE(all.at(page - 1).contains(QStringLiteral("(%1 / 5ページ)").arg(page)));
    // Printing all pages leaves the preview where it was. The next click depends on this, as it
    // prints the shown page, still page 3.
    EXPECT_EQ(window->hscPage->value(), 3);
    EXPECT_EQ(Text(window->lblPrint->text()), "3 / 5ページ");
    EXPECT_FALSE(window->picInner->Drawing().isNull());

    QTest::mouseClick(window->cmdPrint, Qt::LeftButton);
    const QStringList shown = PdfPageTexts(File("shown.pdf")); // the file name gets its suffix
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.first().contains(QStringLiteral("(3 / 5ページ)")));
    // At 48 rows a page, page 3 holds rows 97 to 144, so Program 101 is on it.
    EXPECT_TRUE(shown.first().contains(QStringLiteral("Program 101")));
    EXPECT_FALSE(Dialogs.WaitCursor);
}

TEST_F(PrintPreview, AsksBeforeReplacingAFileAndNeverWritesIntoTheProgramFolder) {
    const auto window = Open(SampleGrids::DayByProgram(10));
    {
        // The inner scope closes the file, which also flushes it, before the window is asked to
        // replace it.
        QFile old(File("old.pdf"));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    // The confirmation, then the question to replace: cancelled, then accepted.
    Dialogs.MessageAnswers = {UserDialogs::Answer::Ok, UserDialogs::Answer::Cancel, UserDialogs::Answer::Ok,
                              UserDialogs::Answer::Ok};
    Dialogs.FileAnswers = {File("old.pdf"), File("old.pdf")};
    QTest::mouseClick(window->cmdPrintAll, Qt::LeftButton);
    // The plain text "old" yields no pages; a replaced file would yield one, as the next click
    // shows.
    EXPECT_TRUE(PdfPageTexts(File("old.pdf")).isEmpty());
    QTest::mouseClick(window->cmdPrintAll, Qt::LeftButton);
    EXPECT_EQ(PdfPageTexts(File("old.pdf")).size(), 1);
    ASSERT_EQ(Dialogs.Messages.size(), 4);
    EXPECT_TRUE(Dialogs.Messages.at(1).Text.contains(QStringLiteral("上書きしますか")));

    const QString store = ProgramFolder.filePath(QStringLiteral("afdata.mdb"));
    Dialogs.FileAnswers = {store};
    QTest::mouseClick(window->cmdPrintAll, Qt::LeftButton);
    // The first two clicks left four messages. This one adds the confirmation and the warning,
    // with no question about replacing, since afdata.mdb does not exist.
    ASSERT_EQ(Dialogs.Messages.size(), 6);
    EXPECT_TRUE(
        Dialogs.Messages.last().Text.contains(QStringLiteral("ペルキオンのフォルダの中には保存できません")))
        << Text(Dialogs.Messages.last().Text);
    EXPECT_EQ(Dialogs.Messages.last().IconKind, UserDialogs::Icon::Warning);
    EXPECT_FALSE(QFile::exists(store));
}

// The grid has its heading row and nothing else. The page label stays empty, and both buttons stop
// at the notice before a file name is asked for, so the queued one is left over.
TEST_F(PrintPreview, AGridWithoutRowsSaysSoAndPrintsNothing) {
    const auto window = Open(SampleGrids::DayByProgram(0));
    EXPECT_TRUE(window->lblPrint->text().isEmpty());
    Dialogs.FileAnswers = {File("empty.pdf")};
    QTest::mouseClick(window->cmdPrint, Qt::LeftButton);
    QTest::mouseClick(window->cmdPrintAll, Qt::LeftButton);
    ASSERT_EQ(Dialogs.Messages.size(), 2); // no confirmation, the notice once per button
    for (const auto& message : Dialogs.Messages) {
        EXPECT_EQ(Text(message.Text), "印刷するデータがありません。");
        EXPECT_EQ(Text(message.Title), "印刷");
        EXPECT_EQ(message.IconKind, UserDialogs::Icon::Information);
        EXPECT_EQ(message.ButtonKind, UserDialogs::Buttons::Ok);
    }
    EXPECT_EQ(Dialogs.FileAnswers.size(), 1u);
    EXPECT_FALSE(QFile::exists(File("empty.pdf")));
}

TEST_F(PrintPreview, APrinterNeedsNoFileNameAndAFailedStartIsReported) {
    // Each fake printer writes to the file named in its entry. Offline points into a folder that
    // does not exist, so its print job cannot start, which is how the failure is brought about.
    Catalog = std::make_shared<FakePrinterCatalog>(
        QList<FakePrinterCatalog::Printer>{
            {QStringLiteral("Office"), QMarginsF(12, 15, 9, 18), File("office.pdf")},
            {QStringLiteral("Offline"), QMarginsF(12, 15, 9, 18), File("no/such/folder/offline.pdf")}},
        QStringLiteral("Office"));
    PrinterChoice printers(Catalog);
    frmPrint window(SampleGrids::DayByProgram(60), QStringLiteral("広告ごとの合計"), QString(),
                    SampleGrids::ColumnsFor(SampleGrids::DayByProgram(0)), printers, Dialogs,
                    OutputFileCheck(ProgramFolder.path()));
    QTest::mouseClick(window.cmdPrintAll, Qt::LeftButton);
    // 60 rows fill one page of 48 and part of a second. FileAnswers is never filled here: the
    // printer's output goes to its own file without a question.
    EXPECT_EQ(PdfPageTexts(File("office.pdf")).size(), 2);

    window.cboPrinter->setCurrentIndex(1);
    QTest::mouseClick(window.cmdPrint, Qt::LeftButton);
    ASSERT_EQ(Dialogs.Messages.size(), 3);
    EXPECT_EQ(Text(Dialogs.Messages.last().Text), "「Offline」に印刷できませんでした。");
    EXPECT_EQ(Dialogs.Messages.last().IconKind, UserDialogs::Icon::Warning);
}

TEST_F(PrintPreview, TheViewportAndTheCanvasTakeTheFocusUnderTheMouse) {
    const auto window = Open(SampleGrids::MonthTotals(2));
    window->activateWindow();
    // hasFocus() is true only in the active window, so without this wait the checks below could
    // fail for reasons that have nothing to do with the mouse.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QTest::mouseMove(window->picInner, QPoint(5, 5));
    EXPECT_TRUE(window->picInner->hasFocus());
    QMouseEvent move(QEvent::MouseMove, QPointF(2, 2), window->picContainer->mapToGlobal(QPointF(2, 2)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    // sendEvent delivers straight to the container, so a child lying at that point cannot take the
    // event instead.
    QApplication::sendEvent(window->picContainer, &move);
    EXPECT_TRUE(window->picContainer->hasFocus());
}

// The texts a page's drawing holds, in the order drawn, without spaces.
QString DrawnText(const QPicture& picture) {
    RecordingPaintDevice device;
    QPainter painter(&device);
    painter.drawPicture(0, 0, picture);
    painter.end();
    QString text;
    for (const auto& drawn : device.Texts())
        text += drawn.Text;
    return text.remove(u' ');
}

// A PDF's pages as the file holds them, in the order drawn, without white space.
QStringList PdfPagesInOrder(const QString& path) {
    // The -raw option keeps the order of the content stream, and "-" sends the text to standard
    // output. pdftotext has to be on the path; if it cannot start or takes over 20 seconds, the
    // empty list fails the caller's page count check.
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), QStringLiteral("-enc"),
                                                  QStringLiteral("UTF-8"), path, QStringLiteral("-")});
    if (!pdftotext.waitForFinished(20000))
        return {};
    QStringList pages = QString::fromUtf8(pdftotext.readAllStandardOutput()).split(u'\f');
    // pdftotext ends each page with a form feed, so two pages split into three parts, and only the
    // empty tail is dropped.
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    // Without Unicode properties \s matches ASCII white space only. A full-width space therefore
    // stays, just as DrawnText keeps it by removing nothing but the plain space.
    for (QString& page : pages)
        page.remove(QRegularExpression(QStringLiteral("\\s")));
    return pages;
}

// What the preview shows of each view, page by page, is what perukion-cli print --pdf writes.
TEST_F(PrintPreview, ShowsEveryViewAsPrintWritesItToPdf) {
    TempProgramFolder home;
    LargeFigureStore::Fill(*home.OpenStore());
    const auto store = home.OpenStore();
    for (const ReportView& view : ReportViewTable::All()) {
        // The same words are parsed here and passed to the command line tool below, so both sides
        // work from one description of the view.
        ViewChoice choice = ViewChoice::Parse(LargeFigureStore::Words(view));
        const ReportGrid grid = choice.Build(*store, ReportViews::DesignGridWidth);
        const ViewPageTitles titles = choice.PageTitles();
        frmPrint window(grid, titles.PeriodItemText, titles.DayItemText, choice.Print(), Printers, Dialogs,
                        OutputFileCheck(ProgramFolder.path()));
        window.show();
        // Each setup pairs the combo box indexes with the tool's words for the same choice; the
        // first test checks that index 0 is A4 and upright.
        const struct {
            int Size;
            int Orientation;
            const char* Paper;
            const char* Direction;
        } setups[] = {{0, 0, "A4", "portrait"}, {1, 1, "B5", "landscape"}};
        for (const auto& setup : setups) {
            SCOPED_TRACE(view.CliName.toStdString() + " " + setup.Paper + " " + setup.Direction);
            window.cboSize->setCurrentIndex(setup.Size);
            window.cboMuki->setCurrentIndex(setup.Orientation);
            const QString pdf = File("view.pdf");
            const ToolRun run =
                RunCli(QStringList{"--home", home.Path(), "print"} + LargeFigureStore::Words(view) +
                       QStringList{"--paper", setup.Paper, "--orientation", setup.Direction, "--font",
                                   window.cboFont->currentText(), "--force", "--pdf", pdf});
            ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
            const QStringList pages = PdfPagesInOrder(pdf);
            // The loop below runs over the PDF's pages, so a page that only the preview has would
            // go unnoticed without this check.
            ASSERT_EQ(window.Geometry().pageCount, pages.size());
            for (int page = 1; page <= pages.size(); ++page) {
                window.hscPage->setValue(page);
                EXPECT_EQ(DrawnText(window.picInner->Drawing()), pages.at(page - 1)) << "page " << page;
            }
        }
    }
}

} // namespace
