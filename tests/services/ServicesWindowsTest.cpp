#include "charts/frmChart.h"
#include "cli/CliCommands.h"
#include "import/ReportSamples.h"
#include "reports/ReportGridView.h"
#include "services/frmAllServices.h"
#include "services/frmOtherImport.h"
#include "store/StoreDb.h"
#include "support/DesignedWindow.h"
#include "support/RecordingDialogs.h"
#include "support/TempProgramFolder.h"
#include "teststore/StoreRows.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QTextStream>
#include <gtest/gtest.h>

namespace {

const QString Cp932File = QStringLiteral(PERUKION_TEST_DATA "/services/cp932_status.csv");
// A fixed clock for the import window, so that the time in its question about a file already
// imported can be compared as text.
const QDateTime Now(QDate(2024, 3, 1), QTime(9, 30));

// The assertion leaves only this function when the text is not in the list. The calling test goes
// on with the old choice, so look at the first failure reported.
void Choose(QComboBox* list, const QString& text) {
    const int at = list->findText(text);
    ASSERT_GE(at, 0) << text.toStdString();
    list->setCurrentIndex(at);
}

// Chooses JAネット and the code page 932 fixture through the file chooser.
void ChooseJanetFile(frmOtherImport& window, RecordingDialogs& dialogs) {
    Choose(window.cboService, QStringLiteral("JAネット"));
    // The answer has to be set before the click, because the file is asked for while the click is
    // handled.
    dialogs.FileAnswers = {Cp932File};
    QTest::mouseClick(window.cmdSelectFile, Qt::LeftButton);
}

// Chooses the fixture, maps its columns (its status too when asked) and imports it.
void ImportJanetFile(frmOtherImport& window, RecordingDialogs& dialogs, bool withStatus) {
    ChooseJanetFile(window, dialogs);
    Choose(window.cboDate, QStringLiteral("日付"));
    Choose(window.cboName, QStringLiteral("広告名"));
    Choose(window.cboReward, QStringLiteral("報酬"));
    if (withStatus)
        Choose(window.cboStatus, QStringLiteral("状態"));
    QTest::mouseClick(window.cmdImport, Qt::LeftButton);
}

} // namespace

TEST(frmOtherImport, AFileIsMappedOnceAndTheSameHeaderComesBackMapped) {
    TempProgramFolder home;
    auto store = home.OpenStore();
    RecordingDialogs dialogs;
    {
        // This window ends with the block, so the mapping that the second window shows cannot come
        // from the first window's own fields.
        frmOtherImport window(*store, dialogs, QStringLiteral("/downloads"), [] { return Now; });
        window.show();
        DesignedWindow::ExpectControlsApart(window);
        EXPECT_EQ(window.cboService->count(), 5); // the services besides A8
        ChooseJanetFile(window, dialogs);
        ASSERT_EQ(dialogs.FileQuestions.size(), 1);
        EXPECT_EQ(dialogs.FileQuestions[0].StartFolder, QStringLiteral("/downloads"));
        EXPECT_EQ(window.msgPreview->rowCount(), 5);
        // The first character of this name also shows that the preview holds decoded text, not the
        // bytes of the file.
        EXPECT_EQ(window.msgPreview->item(0, 1)->text(), QStringLiteral("㈱テスト通販"));
        EXPECT_EQ(window.lblFile->toolTip(), Cp932File);

        // Nothing mapped yet: the import says which column is missing and writes nothing.
        QTest::mouseClick(window.cmdImport, Qt::LeftButton);
        // The count is asserted first because reading entry 0 of an empty list would end the whole
        // test program.
        ASSERT_EQ(dialogs.Messages.size(), 1);
        EXPECT_EQ(dialogs.Messages[0].Text, QStringLiteral("成果日の列が選ばれていません。"));
        Choose(window.cboDate, QStringLiteral("日付"));
        Choose(window.cboName, QStringLiteral("広告名"));
        Choose(window.cboReward, QStringLiteral("報酬"));
        Choose(window.cboStatus, QStringLiteral("状態"));
        QTest::mouseClick(window.cmdImport, Qt::LeftButton);
        EXPECT_EQ(window.lblState->text(),
                  QStringLiteral("読込みが完了しました。追加 5 件、更新 0 件、変更なし 0 件。"));
    }
    EXPECT_EQ(store->Run(QStringLiteral("SELECT COUNT(*) FROM TServiceResult")).next(), true);

    frmOtherImport again(*store, dialogs, QString(), [] { return Now; });
    ChooseJanetFile(again, dialogs);
    // Nothing was chosen in this window but the service and the file; the header of the file
    // brought the columns back.
    EXPECT_EQ(again.cboDate->currentText(), QStringLiteral("日付"));
    EXPECT_EQ(again.cboStatus->currentText(), QStringLiteral("状態"));
    // The same file is asked about first; No changes nothing.
    dialogs.Messages.clear();
    // Both windows share one dialogs object that keeps what it was asked, so the old messages are
    // cleared before the answer is set. Entry 0 below is then the question from this click.
    dialogs.MessageAnswers = {UserDialogs::Answer::No};
    QTest::mouseClick(again.cmdImport, Qt::LeftButton);
    ASSERT_EQ(dialogs.Messages.size(), 1);
    // The time is that of the first import, as given by the fixed clock.
    EXPECT_EQ(dialogs.Messages[0].Text,
              QStringLiteral("このファイルは 2024/03/01 09:30 に読み込み済みです。もう一度読み込みますか？"));
    EXPECT_EQ(dialogs.Messages[0].ButtonKind, UserDialogs::Buttons::YesNo);
    EXPECT_FALSE(again.lblState->text().startsWith(QStringLiteral("読込みが完了")));

    // A file that cannot be read keeps the one before.
    dialogs.Messages.clear();
    // The path is a folder, so it cannot be read as a report. One message appears and the label
    // still names the earlier file.
    again.AcceptFile(QStringLiteral(PERUKION_TEST_DATA "/services"));
    ASSERT_EQ(dialogs.Messages.size(), 1);
    EXPECT_EQ(again.lblFile->toolTip(), Cp932File);
}

// The window and the tool's import-other are one import: the same file, mapped alike, leaves the
// same store, its undo record byte for byte, with only the log's origin telling them apart.
TEST(frmOtherImport, LeavesTheStoreThatTheToolsImportOtherLeaves) {
    TempProgramFolder byWindow;
    auto store = byWindow.OpenStore();
    RecordingDialogs dialogs;
    frmOtherImport window(*store, dialogs, QString(), [] { return Now; });
    ImportJanetFile(window, dialogs, true);
    ASSERT_TRUE(window.lblState->text().startsWith(QStringLiteral("読込みが完了しました。")))
        << window.lblState->text().toStdString();

    TempProgramFolder byTool;
    byTool.OpenStore().reset();
    QString out;
    QString err;
    QTextStream outStream(&out);
    QTextStream errStream(&err);
    const CliContext context{byTool.Path(), byTool.AppSettings(), outStream, errStream, [] { return Now; }};
    ASSERT_EQ(RunMappingCommand(context,
                                {QStringLiteral("janet"), Cp932File, QStringLiteral("--date"),
                                 QStringLiteral("日付"), QStringLiteral("--name"), QStringLiteral("広告名"),
                                 QStringLiteral("--reward"), QStringLiteral("報酬"),
                                 QStringLiteral("--status"), QStringLiteral("状態")}),
              0)
        << err.toStdString();
    ASSERT_EQ(RunImportOtherCommand(context, {QStringLiteral("janet"), Cp932File}), 0) << err.toStdString();

    EXPECT_EQ(ReportSamples::ImportedStore(*store), ReportSamples::ImportedStore(*byTool.OpenStore()));
    EXPECT_EQ(
        ReportSamples::Query(*store, QStringLiteral("SELECT Service, Source, StartedAt FROM TImportLog")),
        QStringLiteral("janet|window|2024/03/01 09:30:00"));
}

TEST(frmAllServices, ShowsMonthsOrYearsAndAClickedServicesResults) {
    TempProgramFolder home;
    auto store = home.OpenStore();
    RecordingDialogs dialogs;
    {
        frmOtherImport import(*store, dialogs, QString(), [] { return Now; });
        ImportJanetFile(import, dialogs, false);
    }
    QStringList printed;
    TempProgramFolder saved(false);
    frmAllServices window(
        *store, dialogs, home.Path(),
        [&](QWidget*, const ReportGrid& grid, QString period, QString day, PrintColumns) {
            printed << grid.Text(0, 1) << period << day;
        },
        nullptr);
    window.show();
    DesignedWindow::ExpectControlsApart(window);
    const ReportGrid& grid = window.msgList->Grid();
    ASSERT_EQ(grid.RowCount(), 5); // header, 2024, 2024/01, 2023, 2023/12
    EXPECT_EQ(grid.Text(2, 0), QStringLiteral("2024年01月"));
    EXPECT_EQ(grid.Text(2, 1), QStringLiteral("4,200")); // every row confirmed without a status column

    window.ShowCell(2, 1);
    EXPECT_EQ(window.msgDetail->Grid().RowCount(), 5);
    EXPECT_EQ(window.lblDetail->text(), QStringLiteral("JAネット の 2024年01月の成果"));
    window.ShowCell(1, 1); // a year row has no one month
    EXPECT_EQ(window.lblDetail->text(), QStringLiteral("JAネット の 2024年01月の成果"));
    // The arrow keys show a month's results as a click does.
    window.msgList->setFocus();
    window.msgList->setCurrentIndex(window.msgList->model()->index(2, 0));
    QTest::keyClick(window.msgList, Qt::Key_Down);
    EXPECT_EQ(window.lblDetail->text(), QStringLiteral("JAネット の 2023年12月の成果"));

    window.optYears->setChecked(true);
    EXPECT_EQ(window.msgList->Grid().RowCount(), 3);
    QTest::mouseClick(window.cmdPrint, Qt::LeftButton);
    EXPECT_EQ(printed, (QStringList{"JAネット 確定", "全サービスの売上", "年ごと"}));

    // The chart follows the window: by month, the months oldest first with the yen confirmed.
    window.optMonths->setChecked(true);
    QTest::mouseClick(window.cmdChart, Qt::LeftButton);
    auto* chart = window.findChild<frmChart*>();
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->Data().Names, (QStringList{"2023年12月", "2024年01月"}));
    EXPECT_EQ(chart->Data().Values, (QList<double>{1000, 4200}));

    // The figures go to a file as numbers.
    const QString csv = saved.File(QStringLiteral("services.csv"));
    dialogs.SaveAnswers = {{csv, 0}};
    QTest::mouseClick(window.cmdExport, Qt::LeftButton);
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("2024年01月,4200,0,4200,0,4200"))) << text.toStdString();
}

// A clicked A8 month is the report window's view by program: the names take the room the figures
// leave (less a scroll bar's, as there), not a least width beside an empty part of the grid.
TEST(frmAllServices, AnA8MonthsResultsGiveTheNamesTheGridsRoom) {
    TempProgramFolder home;
    auto store = home.OpenStore();
    StoreRows::Add(*store, StoreRows::Period{"202401", "2024年01月"});
    StoreRows::AddWithOwners(
        *store, StoreRows::Program{.ProID = "s00001", .ProName = "とても長い名前の広告のキャンペーン"});
    StoreRows::Add(*store, StoreRows::Reward{.YMID = "202401", .ProID = "s00001", .Amount = 1200});
    RecordingDialogs dialogs;
    frmAllServices window(*store, dialogs, home.Path(), nullptr, nullptr);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.ShowCell(2, 1);
    ASSERT_EQ(window.lblDetail->text(), QStringLiteral("A8ネット の 2024年01月の成果"));
    const ReportGridView& detail = *window.msgDetail;
    int columns = 0;
    for (int column = 0; column < detail.model()->columnCount(); ++column)
        columns += detail.isColumnHidden(column) ? 0 : detail.columnWidth(column);
    EXPECT_GE(columns, detail.viewport()->width() * 95 / 100)
        << "the name column is " << detail.columnWidth(0) << " px";
}
