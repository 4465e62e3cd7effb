/*
 * Drives the report window and the chart window it opens by simulated clicks and list selections,
 * then checks what is drawn, saved and reported. The fixture gives each test a fresh filled store
 * in a temporary program folder; a test opens the report on it, clicks through to the chart and
 * reads the drawn bars back as plain numbers. File and message dialogs go through one recording
 * object: answers are queued before the click that uses them, and the recorded questions and
 * messages add up over the whole test. The expected figures depend on what ChartStore puts into
 * the store.
 */
#include "charts/frmChart.h"
#include "ChartStore.h"
#include "platform/Cp932Text.h"
#include "platform/Twips.h"
#include "reports/ReportGridView.h"
#include "reports/frmTotal.h"
#include "support/DesignedWindow.h"
#include "support/FileBytes.h"
#include "support/RecordingDialogs.h"
#include "support/TempProgramFolder.h"

#include <QAbstractBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

class ChartWindow : public ::testing::Test {
protected:
    void SetUp() override { ChartStore::Fill(*Store); }

    // The window works on the fixture's store and dialogs, so the returned pointer has to stay
    // local to the test, where it dies before the fixture's members. The exposure check is an
    // EXPECT because ASSERT cannot be used in a function that returns a value.
    std::unique_ptr<frmTotal> OpenReport() {
        auto window = std::make_unique<frmTotal>(*Store, Home.Path(), Dialogs, frmTotal::PrintOpener());
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return window;
    }

    // The chart is found as a QObject child of the report, so the report owns it and the pointer
    // is good only while the report lives. It is null when the click made no chart; check it
    // before use.
    static frmChart* PressChart(frmTotal& report) {
        QTest::mouseClick(report.cmdChart, Qt::LeftButton);
        return report.findChild<frmChart*>();
    }

    // Joins the first bar set of each bar series in drawing order and skips series of other kinds.
    // A bar series without a set would break first(), so each must have at least one.
    static QList<double> Bars(const frmChart& chart) {
        QList<double> values;
        for (QAbstractSeries* series : chart.picChart->chart()->series())
            if (auto* bars = qobject_cast<QAbstractBarSeries*>(series))
                for (int index = 0; index < bars->barSets().first()->count(); ++index)
                    values.append(bars->barSets().first()->at(index));
        return values;
    }

    QString OutFile(const QString& name) const { return Outside.filePath(name); }

    // A folder that refuses new files; the superuser passes permission bits, so it gets one of the
    // system's own.
    QString ReadOnlyFile(const QString& name) {
        // Read and execute without write: the folder can still be entered and looked into, but
        // creating a file in it fails.
        QFile::setPermissions(ReadOnly.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        return (::geteuid() == 0 ? QStringLiteral("/sys/kernel") : ReadOnly.path()) + u'/' + name;
    }

    // The order of these members matters: Store is opened from Home, and destruction runs
    // backwards, so the store is closed before its folder object goes.
    TempProgramFolder Home;
    std::unique_ptr<StoreDb> Store = Home.OpenStore();
    RecordingDialogs Dialogs;
    QTemporaryDir Outside;
    QTemporaryDir ReadOnly;
};

TEST_F(ChartWindow, TheNewButtonsSitInTheFreeTopRowAndShowTheirWholeCaptions) {
    auto report = OpenReport();
    report->showNormal();
    // A twip is 1/1440 inch, so at 96 dpi this is 669 by 487 pixels. showNormal comes first
    // because a maximised window would not keep the size, and the events are processed so that the
    // controls are measured after the resize.
    report->resize(Twips::ToPixels(10035), Twips::ToPixels(7305));
    QApplication::processEvents();
    // The design's label of the figures reaches past the window's edge.
    DesignedWindow::ExpectControlsApart(*report, {{"lblEx", "frmTotal"}});
    for (QPushButton* button : {report->cmdChart, report->cmdExport}) {
        SCOPED_TRACE(button->objectName().toStdString());
        EXPECT_TRUE(button->isVisible());
        EXPECT_EQ(button->y(), report->cmdPrint->y());
        EXPECT_GE(button->width(), button->fontMetrics().horizontalAdvance(button->text()) + 8);
    }
    EXPECT_EQ(report->cmdChart->text(), "グラフ");
    EXPECT_EQ(report->cmdExport->text(), "ファイルに保存");
}

TEST_F(ChartWindow, FollowsTheReportWindowAndClosesWithIt) {
    auto report = OpenReport();
    EXPECT_FALSE(report->findChild<frmChart*>()) << "made only when asked for";
    frmChart* chart = PressChart(*report);
    ASSERT_TRUE(chart);
    EXPECT_TRUE(chart->isVisible());
    EXPECT_TRUE(chart->isWindow());
    EXPECT_FALSE(chart->isModal());
    EXPECT_EQ(chart->objectName(), "frmChart");
    DesignedWindow::ExpectControlsApart(*chart);
    EXPECT_EQ(chart->picChart->chart()->title(), "月ごとの合計");
    // The months are not sorted by size: 500000, then 7 * 276 = 1932, then 1000 * 276 = 276000.
    EXPECT_EQ(Bars(*chart), (QList<double>{500000, 7 * 276, 1000 * 276}));

    // From here on the chart button is not pressed again: changing the selection alone must redraw
    // the open chart.
    report->cboYM->setCurrentIndex(2); // 2005年01月: its days
    EXPECT_EQ(chart->picChart->chart()->title(), "2005年01月 この月の合計");
    EXPECT_EQ(chart->Data().Names, (QStringList{"2005/01/17", "2005/01/18"}));
    EXPECT_EQ(Bars(*chart), (QList<double>{276, 12}));

    report->lstDay->setCurrentRow(3); // 2005/01/18: three programs
    EXPECT_EQ(chart->picChart->chart()->title(), "2005年01月 2005/01/18");
    // A horizontal bar chart draws its first value at the bottom, so ascending values put the
    // largest on top.
    EXPECT_EQ(Bars(*chart), (QList<double>{150, 300, 450})) << "largest at the top";

    report->cboYM->setCurrentIndex(1);
    EXPECT_EQ(chart->Data().Names.last(), "その他");
    // Twenty bars with names of their own and one for the rest, which stays last in the data.
    EXPECT_EQ(chart->Data().Names.size(), 21);

    // A second press brings the same window back.
    chart->hide();
    EXPECT_EQ(PressChart(*report), chart);
    EXPECT_TRUE(chart->isVisible());
    // The report is still owned by the test after it closes, so both windows can be asked whether
    // they are visible.
    QTest::mouseClick(report->cmdUnload, Qt::LeftButton);
    EXPECT_FALSE(report->isVisible());
    EXPECT_FALSE(chart->isVisible());
}

TEST_F(ChartWindow, TakesClicksWhileTheModalReportWindowIsOpen) {
    auto report = OpenReport();
    // Without a modal report the clicks below would prove nothing, so the test stops here if it is
    // not.
    ASSERT_TRUE(report->isModal());
    frmChart* chart = PressChart(*report);
    ASSERT_TRUE(chart);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(chart));
    // Through the window system, where a modal window blocks every window but its own.
    QWindow* window = chart->windowHandle();
    // A click on a QWindow takes window coordinates, so the button's centre is mapped to the
    // top-level chart first.
    const QPoint button = chart->cmdSaveImage->mapTo(chart, chart->cmdSaveImage->rect().center());
    QTest::mouseClick(window, Qt::LeftButton, {}, button);
    // No answer was queued; the recorded question alone shows that the click reached the button.
    EXPECT_EQ(Dialogs.SaveQuestions.size(), 1);

    // The same click on a window of nobody's gets nowhere: the modality is real.
    QPushButton stranger(QStringLiteral("x"));
    stranger.resize(80, 30);
    stranger.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&stranger));
    int pressed = 0;
    QObject::connect(&stranger, &QPushButton::clicked, [&] { ++pressed; });
    // The centre of the 80 by 30 button, so a miss cannot be the reason that nothing is pressed.
    QTest::mouseClick(stranger.windowHandle(), Qt::LeftButton, {}, QPoint(40, 15));
    EXPECT_EQ(pressed, 0);
}

TEST_F(ChartWindow, SavesTheChartAsPngOrPdfAndRefusesWhatItMustNotWrite) {
    auto report = OpenReport();
    frmChart* chart = PressChart(*report);
    ASSERT_TRUE(chart);

    // The number in each answer is the index of the chosen filter: 0 is PNG and 1 is PDF, so
    // "chart" with 1 must end up as chart.pdf.
    Dialogs.SaveAnswers = {{OutFile("chart.png"), 0}, {OutFile("chart"), 1}};
    QTest::mouseClick(chart->cmdSaveImage, Qt::LeftButton);
    QTest::mouseClick(chart->cmdSaveImage, Qt::LeftButton);
    ASSERT_EQ(Dialogs.SaveQuestions.size(), 2);
    EXPECT_EQ(Dialogs.SaveQuestions[0].Title, "画像として保存");
    EXPECT_EQ(Dialogs.SaveQuestions[0].Filters, (QStringList{"PNG画像 (*.png)", "PDFファイル (*.pdf)"}));
    QImage png;
    ASSERT_TRUE(png.loadFromData(FileBytes(OutFile("chart.png")), "PNG"));
    EXPECT_EQ(png.size(), chart->picChart->size());
    EXPECT_TRUE(FileBytes(OutFile("chart.pdf")).startsWith("%PDF")) << "the kind's suffix is added";
    EXPECT_TRUE(Dialogs.Messages.isEmpty());

    // Existing: asked, and kept on a cancel. Read-only and the program folder: refused with a message.
    Dialogs.SaveAnswers = {
        {OutFile("chart.png"), 0}, {ReadOnlyFile("chart.png"), 0}, {Home.File("chart.png"), 0}};
    // The single answer goes to the first message, the question about overwriting.
    Dialogs.MessageAnswers = {UserDialogs::Answer::Cancel};
    const QByteArray before = FileBytes(OutFile("chart.png"));
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(chart->cmdSaveImage, Qt::LeftButton);
    ASSERT_EQ(Dialogs.Messages.size(), 3);
    EXPECT_EQ(Dialogs.Messages[0].ButtonKind, UserDialogs::Buttons::OkCancel);
    EXPECT_EQ(FileBytes(OutFile("chart.png")), before);
    EXPECT_TRUE(Dialogs.Messages[1].Text.contains("保存できませんでした"))
        << Dialogs.Messages[1].Text.toStdString();
    EXPECT_EQ(Dialogs.Messages[1].IconKind, UserDialogs::Icon::Warning);
    EXPECT_FALSE(Dialogs.Messages[2].Text.isEmpty());
    EXPECT_FALSE(QFile::exists(Home.File("chart.png")));
    EXPECT_FALSE(QFile::exists(ReadOnlyFile("chart.png")));
}

TEST_F(ChartWindow, TheReportWindowSavesItsViewInTheChosenKind) {
    auto report = OpenReport();
    report->cboYM->setCurrentIndex(2);
    report->lstDay->setCurrentRow(2); // 2005/01/17 by program
    // Filter 0 gives CSV in UTF-8, 1 CSV in code page 932 and 2 a workbook. "day" can be used
    // twice because the added suffixes keep the files apart, while a suffix already typed is not
    // doubled.
    Dialogs.SaveAnswers = {{OutFile("day"), 0}, {OutFile("day-sjis.csv"), 1}, {OutFile("day"), 2}};
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(report->cmdExport, Qt::LeftButton);
    ASSERT_EQ(Dialogs.SaveQuestions.size(), 3);
    EXPECT_EQ(Dialogs.SaveQuestions[0].Title, "ファイルに保存");
    EXPECT_TRUE(Dialogs.Messages.isEmpty()) << Dialogs.Messages.value(0).Text.toStdString();

    const QByteArray utf8 = FileBytes(OutFile("day.csv"));
    EXPECT_TRUE(utf8.startsWith("\xEF\xBB\xBF広告名,今月確定,"));
    const auto sjis = Cp932Text::Decode(FileBytes(OutFile("day-sjis.csv")));
    ASSERT_TRUE(sjis.Ok);
    // The UTF-8 file opens with the three bytes EF BB BF; with them cut off, both encodings must
    // hold the same text.
    EXPECT_EQ(sjis.Text, QString::fromUtf8(utf8.mid(3)));
    EXPECT_TRUE(sjis.Text.contains("\r\n広告1,2300,1,0,0,0,0,10,0.00,s00001\r\n")) << sjis.Text.toStdString();
    EXPECT_TRUE(FileBytes(OutFile("day.xlsx")).startsWith("PK")) << "a workbook is a zip file";

    // A read-only place is refused with a message; an empty view has nothing to save.
    Dialogs.SaveAnswers = {{ReadOnlyFile("day.csv"), 0}};
    QTest::mouseClick(report->cmdExport, Qt::LeftButton);
    ASSERT_EQ(Dialogs.Messages.size(), 1);
    EXPECT_TRUE(Dialogs.Messages[0].Text.contains("保存できませんでした"));
    report->cboYM->setCurrentIndex(4); // a month without dates
    QTest::mouseClick(report->cmdExport, Qt::LeftButton);
    ASSERT_EQ(Dialogs.Messages.size(), 2);
    EXPECT_EQ(Dialogs.Messages[1].Text, "保存するデータがありません。");
    // Three saves and the refused one make four; the empty view is turned down before the file
    // dialog opens.
    EXPECT_EQ(Dialogs.SaveQuestions.size(), 4) << "no file is asked for";
}

} // namespace
