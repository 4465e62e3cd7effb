/*
 * Drives the import window from its layout to a finished, refused, failed or undone import. A
 * typical test gives the window a report date, by login or by hand, drops a report, clicks the
 * import button, and then reads the status label, the recorded dialogs and the store. Date and
 * file must both be there before an import starts, so most tests set up both first. Dialog answers
 * are queued before the click that needs them, and the message list is cleared or trimmed where
 * earlier steps may have filled it. Several tests compare text dumps of the store to show that a
 * refusal or an undo leaves no trace.
 */
#include "InportWindowFixture.h"
#include "ReportSamples.h"

#include "import/A8ReportFormat.h"
#include "import/ReportDropFrame.h"
#include "platform/Cp932Text.h"
#include "platform/ProgramFolder.h"
#include "platform/Twips.h"
#include "support/CliTool.h"
#include "support/DesignedWindow.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>

namespace {

// The status after an import that ran to its end. It also appears when the date label holds no
// date and nothing is written, so tests that need rows look at the store too.
const QString Completion =
    QStringLiteral("読込みが完了しました。\r\nこの画面を閉じて【売上表を表示】を確認ください。");

// The count comes back as text and is compared with text. The table name goes straight into the
// SQL, so pass only fixed names. COUNT(*) gives one row even for an empty table, which is why the
// result of next() is not looked at.
QString Count(StoreDb& store, const QString& table) {
    QSqlQuery query = store.Run(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table));
    query.next();
    return query.value(0).toString();
}

} // namespace

TEST_F(InportWindowTest, OpensAsDesigned) {
    frmInport& window = Window();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("データの読込み"));
    EXPECT_EQ(window.size(), QSize(611, 480));
    // The rectangles are left, top, width and height in twips, not pixels.
    const std::vector<DesignedControl> controls{
        {QStringLiteral("lblFree_2"), QRect(240, 120, 8655, 375),
         QStringLiteral("A8ネットのサイトより、昨日分の売上データをダウンロードし、本ソフトに読込みます。")},
        {QStringLiteral("lblFree_3"), QRect(240, 480, 3735, 375),
         QStringLiteral("この作業は基本的に毎日行います。")},
        {QStringLiteral("lblFree_4"), QRect(240, 840, 8535, 615),
         QStringLiteral(
             "午前１時から午前６時までは、A８ネットの更新作業と重なることがあるので、この時間は避けることを"
             "オススメします。")},
        {QStringLiteral("Label1"), QRect(3360, 1080, 2895, 255), QStringLiteral("午前９時～午後12時を推奨")},
        {QStringLiteral("lblFree_0"), QRect(720, 1920, 6975, 375),
         QStringLiteral("１．↓のボタンを押し、A8ネットより【速報ダウンロード】を取得します。")},
        {QStringLiteral("cmdOpenA8"), QRect(960, 2280, 2295, 375), QStringLiteral("速報ダウンロードの取得")},
        {QStringLiteral("cmdIDPass"), QRect(3480, 2280, 1695, 375), QStringLiteral("ID・パスワード設定")},
        {QStringLiteral("lblFree_5"), QRect(720, 2880, 7815, 375),
         QStringLiteral("２．↓の日付はA8ネットの最終更新日です。この日付にデータをセットします。")},
        {QStringLiteral("lblReportDay"), QRect(1080, 3240, 5175, 255), QString()},
        {QStringLiteral("lblFree_1"), QRect(720, 3600, 7695, 375),
         QStringLiteral("３．↓のエリアに、ダウンロードしたファイルをドラッグドロップします。")},
        {QStringLiteral("fraDropSpace"), QRect(960, 3840, 6495, 855), QString()},
        {QStringLiteral("lblFree_6"), QRect(720, 4800, 4815, 375),
         QStringLiteral("４．↓のボタンを押して、データをセットします。")},
        {QStringLiteral("cmdDataInport"), QRect(960, 5280, 2295, 375), QStringLiteral("CSVファイルのセット")},
        {QStringLiteral("cmdUnload"), QRect(6360, 5280, 1095, 375), QStringLiteral("閉じる")},
        {QStringLiteral("cmdUndoImport"), QRect(3480, 5280, 2655, 375),
         QStringLiteral("直前の読込みを取り消す")},
        {QStringLiteral("lblState"), QRect(960, 5880, 7335, 855), QStringLiteral("作業状況")},
    };
    DesignedWindow::ExpectDesignedControls(window, controls);
    // In the design itself the two rectangles of each pair named here overlap. For example
    // lblFree_2 starts at 120 and is 375 high, so it reaches 495, while lblFree_3 starts at 480.
    // When a control in the table moves, check whether its pair still belongs in this list.
    DesignedWindow::ExpectControlsApart(window, {{"lblFree_2", "lblFree_3"},
                                                 {"lblFree_3", "lblFree_4"},
                                                 {"lblFree_4", "Label1"},
                                                 {"lblFree_0", "cmdOpenA8"},
                                                 {"lblFree_0", "cmdIDPass"},
                                                 {"lblFree_5", "lblReportDay"},
                                                 {"lblFree_1", "fraDropSpace"}});
    for (QLabel* red : {window.Label1, window.lblReportDay, window.lblState})
        EXPECT_EQ(red->palette().color(QPalette::WindowText), QColor(255, 0, 0))
            << red->objectName().toStdString();
    // pointSizeF is needed for 11.25, as pointSize gives whole numbers only.
    EXPECT_EQ(window.Label1->font().pointSizeF(), 11.25);
    EXPECT_EQ(window.lblFree[0]->font().pointSizeF(), 12);
    EXPECT_EQ(window.lblFree[0]->font().family(), QStringLiteral("ＭＳ Ｐゴシック"));
    EXPECT_EQ(window.Line1->geometry().top(), Twips::ToPixels(1560));
    EXPECT_EQ(window.lblPass->parentWidget(), window.fraDropSpace);
    // The position is relative to the frame, the label's parent, not to the window.
    EXPECT_EQ(window.lblPass->pos(), QPoint(Twips::ToPixels(120), Twips::ToPixels(120)));

    // The button added for a date typed by hand sits in free space (the check above keeps it
    // inside the window and off the designed controls).
    EXPECT_TRUE(window.cmdInputDate->isVisible());
    EXPECT_EQ(window.cmdInputDate->text(), QStringLiteral("日付を入力"));
    EXPECT_EQ(window.cmdInputDate->geometry(), Twips::ToPixelRect(6360, 3255, 1695, 315));
    // Apart from the caption of step 3 below it, not touching it.
    EXPECT_LT(window.cmdInputDate->geometry().bottom() + 1, window.lblFree[1]->geometry().top());
}

TEST_F(InportWindowTest, ADateTypedByHandIsCheckedAndLetsTheImportGoOn) {
    // The latest date allowed is the current day, so today and tomorrow are computed here rather
    // than written as fixed dates.
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd"));
    // Each entry breaks the rule in its own way: 2005/02/30 has the right form but does not exist,
    // 1999/12/31 is one day before the first date allowed, tomorrow is one day after the last, and
    // 17日 is not in the form at all.
    const QStringList refused{
        QStringLiteral("2005/02/30"),
        QStringLiteral("1999/12/31"),
        QDate::currentDate().addDays(1).toString(QStringLiteral("yyyy/MM/dd")),
        QStringLiteral("17日"),
        QString(""),
    };
    for (const QString& typed : refused) {
        SCOPED_TRACE(typed.toStdString());
        Dialogs.Messages.clear();
        Dialogs.TextAnswers = {typed};
        QTest::mouseClick(Window().cmdInputDate, Qt::LeftButton);
        ASSERT_EQ(Dialogs.Messages.size(), 1);
        EXPECT_EQ(
            Dialogs.Messages[0].Text,
            QStringLiteral("日付は yyyy/mm/dd の形で、2000/01/01 から今日（%1）までの実在する日を入力してく"
                           "ださい。\r\n入力された日付: %2")
                .arg(today, typed));
        EXPECT_EQ(Dialogs.Messages[0].IconKind, UserDialogs::Icon::Warning);
        // No date has been accepted yet in this test, so a refused one must leave both the value
        // and the label empty.
        EXPECT_TRUE(Window().ReportDate.isEmpty());
        EXPECT_TRUE(Window().lblReportDay->text().isEmpty());
    }
    // Cancelling the box changes nothing and says nothing.
    Dialogs.Messages.clear();
    // No answer is queued this time, which stands for the cancelled box.
    QTest::mouseClick(Window().cmdInputDate, Qt::LeftButton);
    EXPECT_TRUE(Dialogs.Messages.isEmpty());
    EXPECT_TRUE(Window().ReportDate.isEmpty());

    // Spaces around the date, full-width digits and a month without its leading zero are all
    // accepted, and the date is brought to the form 2005/01/17.
    Dialogs.TextAnswers = {QStringLiteral(" ２００５/１/１７ ")};
    QTest::mouseClick(Window().cmdInputDate, Qt::LeftButton);
    EXPECT_EQ(Dialogs.Questions.back().Title, QStringLiteral("日付の入力"));
    EXPECT_EQ(Dialogs.Questions.back().Initial, today);
    EXPECT_EQ(Window().ReportDate, QStringLiteral("2005/01/17"));
    // Only the label carries the mark for a date typed by hand. ReportDate stays plain, and the
    // end of this test finds the plain date in the store.
    EXPECT_EQ(Window().lblReportDay->text(), QStringLiteral("2005/01/17（手入力）"));
    DragAndDrop({Fixture(QStringLiteral("REPORT.CSV"))});
    Dialogs.Messages.clear();
    QTest::mouseClick(Window().cmdDataInport, Qt::LeftButton);
    EXPECT_TRUE(Dialogs.Messages.isEmpty());
    EXPECT_EQ(Window().lblState->text(), Completion);
    QSqlQuery day = Store->Run(QStringLiteral("SELECT DISTINCT ActDate FROM TActionMaster"));
    ASSERT_TRUE(day.next());
    EXPECT_EQ(day.value(0).toString(), QStringLiteral("2005/01/17"));
}

// The comparisons with lblPass hold on any fonts: here a font so large that the fixture's own
// path is cut, as a clone's long path or a desktop's wider fonts cut it.
TEST_F(InportWindowTest, APathCutByTheLabelsFontIsShownCutWithTheWholeInItsTooltip) {
    QFont large = Window().lblPass->font();
    large.setPixelSize(60);
    Window().lblPass->setFont(large);
    DragAndDrop({Fixture(QStringLiteral("REPORT.CSV"))});
    // Makes sure the path really was cut. Without this the next check could pass on a path shown
    // whole and prove nothing about cutting.
    EXPECT_NE(Window().lblPass->text(), Fixture(QStringLiteral("REPORT.CSV")));
    EXPECT_TRUE(ShowsPath(Fixture(QStringLiteral("REPORT.CSV"))));
}

TEST_F(InportWindowTest, LongTextsStayInsideTheirLabelsAndShowWholeInATooltip) {
    // Eight nested folders with long names make a path far too wide for the label. They have to
    // exist, since a real file is dropped from the innermost one.
    QString folder = Home.Path();
    for (int i = 0; i < 8; ++i)
        folder += QStringLiteral("/とても長いフォルダの名前-%1").arg(i);
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString report = folder + QStringLiteral("/REPORT.CSV");
    ASSERT_TRUE(QFile::copy(Fixture(QStringLiteral("REPORT.CSV")), report));
    DragAndDrop({report});
    QLabel* path = Window().lblPass;
    EXPECT_EQ(path->toolTip(), report);
    EXPECT_TRUE(ShowsPath(report));
    // The path is cut in the middle: its start and the file name at its end stay readable.
    EXPECT_TRUE(path->text().startsWith(Home.Path().left(4))) << path->text().toStdString();
    EXPECT_TRUE(path->text().endsWith(QStringLiteral("/REPORT.CSV"))) << path->text().toStdString();
    // The label starts 120 twips inside the frame, and the same margin must stay free on the
    // right.
    EXPECT_LE(path->geometry().right(), Window().fraDropSpace->width() - Twips::ToPixels(120));
    EXPECT_LE(path->fontMetrics().horizontalAdvance(path->text()), path->width());

    // A status of many lines: what is shown fits the label's height.
    StoreCredentials(QStringLiteral("user01"), QStringLiteral("pw"));
    ServeReportDate(QStringLiteral("2005/01/17"));
    // The status text names the site the login ended on, so a very long site name makes the text
    // too tall for its label.
    A8Site->AfterLogin.Origin =
        QStringLiteral("https://a-console-host-with-a-rather-long-name-that-goes-on-and-on-for-a-good-while-"
                       "and-then-some-more.service-console.example:8443");
    ClickOpenA8();
    QLabel* state = Window().lblState;
    ASSERT_FALSE(state->toolTip().isEmpty());
    EXPECT_TRUE(state->toolTip().contains(A8Site->AfterLogin.Origin));
    // U+2026 is the ellipsis that ends a shortened status.
    EXPECT_TRUE(state->text().endsWith(QChar(0x2026)));
    EXPECT_LE(state->heightForWidth(state->width()), state->height());
    // Without its last character, the ellipsis, the shown text must be the beginning of the whole
    // one. The status is thus cut only at its end, unlike the path.
    EXPECT_TRUE(state->toolTip().startsWith(state->text().chopped(1)));
}

TEST_F(InportWindowTest, TakesADroppedReportAndKeepsItThroughARefusal) {
    const QString copy = ProgramFolder::ReportCopyPath(Home.Path());
    EXPECT_TRUE(DragAndDrop({Fixture(QStringLiteral("REPORT.CSV"))}));
    EXPECT_TRUE(ShowsPath(Fixture(QStringLiteral("REPORT.CSV"))));
    EXPECT_TRUE(QFile::exists(copy));

    // DragAndDrop returns true although the files are refused: its result tells that the window
    // took the drop, not that the report was accepted. The web address further down is not taken
    // at all, and so brings no message.
    EXPECT_TRUE(
        DragAndDrop({Fixture(QStringLiteral("report.txt")), Fixture(QStringLiteral("header_only.csv"))}));
    EXPECT_TRUE(DragAndDrop({Fixture(QStringLiteral("header_missing_name.csv"))}));
    ASSERT_EQ(Dialogs.Messages.size(), 2);
    EXPECT_EQ(Dialogs.Messages[0].Title, QStringLiteral("ドロップエラー"));
    EXPECT_EQ(Dialogs.Messages[0].IconKind, UserDialogs::Icon::Warning);
    EXPECT_EQ(Dialogs.Messages[1].Title, QStringLiteral("ファイル形式エラー"));
    EXPECT_TRUE(ShowsPath(Fixture(QStringLiteral("REPORT.CSV"))));
    QFile copied(copy);
    QFile original(Fixture(QStringLiteral("REPORT.CSV")));
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly) && original.open(QIODevice::ReadOnly));
    // The copy in the program folder is what the import reads, so a refused drop must not touch
    // it. It still equals the first report byte for byte.
    EXPECT_EQ(copied.readAll(), original.readAll());

    // Only local files are taken.
    EXPECT_FALSE(DragAndDrop({QStringLiteral("https://example.com/report.csv")}));
    EXPECT_EQ(Dialogs.Messages.size(), 2);
}

TEST_F(InportWindowTest, ImportRefusesToStartWithoutDateOrFile) {
    // Three clicks for three states: neither date nor file, a file without a date, and a date
    // without a file. The date is asked for first, so the first two give the same text.
    QTest::mouseClick(Window().cmdDataInport, Qt::LeftButton);
    DragAndDrop({Fixture(QStringLiteral("REPORT.CSV"))});
    QTest::mouseClick(Window().cmdDataInport, Qt::LeftButton);
    Window().lblPass->clear();
    // The test writes the label directly and leaves ReportDate alone. That is enough to get past
    // the date check, and the third click complains about the file instead.
    Window().lblReportDay->setText(QStringLiteral("レポート最終更新日：2005/01/17"));
    QTest::mouseClick(Window().cmdDataInport, Qt::LeftButton);
    ASSERT_EQ(Dialogs.Messages.size(), 3);
    const QString first =
        QStringLiteral("先に【１．速報ダウンロード】をしてください。\r\n"
                       "ここで【最終更新日】を取得するため、他の方法でCSVをダウンロードしている場合は、"
                       "ログインだけ行ってください。\r\n"
                       "日付が分かっている場合は、【日付を入力】で入力して読込みを続けられます。");
    EXPECT_EQ(Dialogs.Messages[0].Text, first);
    EXPECT_EQ(Dialogs.Messages[1].Text, first);
    EXPECT_EQ(Dialogs.Messages[2].Text, QStringLiteral("先に【３．CSVのドロップ】をしてください。"));
    for (const auto& message : Dialogs.Messages) {
        EXPECT_EQ(message.Title, QStringLiteral("データをセットできません"));
        EXPECT_EQ(message.IconKind, UserDialogs::Icon::Warning);
    }
    EXPECT_EQ(Count(*Store, QStringLiteral("TYMMaster")), QStringLiteral("0"));
}

TEST_F(InportWindowTest, ImportsTheDroppedReportUnderTheReportDate) {
    LogInForTheReportDate();
    DragAndDrop({Fixture(QStringLiteral("REPORT.CSV"))});
    // Login and drop come first, so the list is emptied to leave only what the import itself says.
    Dialogs.Messages.clear();

    QTest::mouseClick(Window().cmdDataInport, Qt::LeftButton);
    EXPECT_TRUE(Dialogs.Messages.isEmpty());
    EXPECT_EQ(Window().lblState->text(), Completion);
    EXPECT_EQ(Dialogs.Beeps, 1);
    // The window must be usable again and the wait cursor gone once the import is over. The tests
    // of a refused, a stopped and an undone import check the same.
    EXPECT_TRUE(Window().isEnabled());
    EXPECT_FALSE(Dialogs.WaitCursor);
    EXPECT_EQ(Count(*Store, QStringLiteral("TProgramMaster")), QStringLiteral("3"));
    QSqlQuery day = Store->Run(QStringLiteral("SELECT DISTINCT ActDate FROM TActionMaster"));
    ASSERT_TRUE(day.next());
    EXPECT_EQ(day.value(0).toString(), QStringLiteral("2005/01/17"));

    // The same file again: the window asks first, and on Yes it imports; it adds nothing new.
    Dialogs.MessageAnswers = {UserDialogs::Answer::Yes};
    QTest::mouseClick(Window().cmdDataInport, Qt::LeftButton);
    ASSERT_EQ(Dialogs.Messages.size(), 1);
    EXPECT_EQ(Dialogs.Messages.at(0).ButtonKind, UserDialogs::Buttons::YesNo);
    EXPECT_TRUE(Dialogs.Messages.at(0).Text.endsWith(
        QStringLiteral(" に読み込み済みです。もう一度読み込みますか？")));
    // The second beep shows that the import really ran again. The row count alone could not tell,
    // as it would also stay at 1 if nothing had happened.
    EXPECT_EQ(Dialogs.Beeps, 2);
    EXPECT_EQ(Count(*Store, QStringLiteral("TActionMaster")), QStringLiteral("1"));
    EXPECT_TRUE(ShowsPath(Fixture(QStringLiteral("REPORT.CSV"))));
}

TEST_F(InportWindowTest, LeavesTheStoreThatTheToolsImportLeaves) {
    LogInForTheReportDate();
    DragAndDrop({Fixture(QStringLiteral("REPORT.CSV"))});
    QTest::mouseClick(Window().cmdDataInport, Qt::LeftButton);
    ASSERT_EQ(Window().lblState->text(), Completion);

    // A second program folder gets the same report and date through the command line tool, so the
    // two stores can be compared as a whole.
    TempProgramFolder byTool;
    ASSERT_EQ(
        RunCli({QStringLiteral("--home"), byTool.Path(), QStringLiteral("import"), QStringLiteral("--date"),
                QStringLiteral("2005/01/17"), Fixture(QStringLiteral("REPORT.CSV"))})
            .ExitCode,
        0);
    EXPECT_EQ(ReportSamples::ImportedStore(*Store), ReportSamples::ImportedStore(*byTool.OpenStore()));
    // ImportedStore leaves out where an import came from, so the origin is checked on its own
    // here.
    EXPECT_EQ(ReportSamples::Query(*Store, QStringLiteral("SELECT Source FROM TImportLog")),
              QStringLiteral("window"));
    // Both counted the report and kept what it says of each program.
    EXPECT_EQ(ReportSamples::Query(*Store, QStringLiteral("SELECT ReportDate FROM TReportDateMaster")),
              QStringLiteral("2005/01/17"));
    // Fields are joined by bars and rows by semicolons. Nothing between two bars, as in p0001's
    // EndDate, is an empty text, since a Null would read as <null>.
    EXPECT_EQ(ReportSamples::Query(*Store, QStringLiteral("SELECT ProID, EndDate, State, Listed FROM "
                                                          "TProgramReportMaster ORDER BY ProID")),
              QStringLiteral("p0001||契約中|1;p0002|2005/03/31|提携解除|1;p0003||契約中|1"));
}

TEST_F(InportWindowTest, AsksBeforeAnOlderReportAndOnNoImportsNothing) {
    LogInForTheReportDate();
    DragAndDrop({Fixture(QStringLiteral("REPORT.CSV"))});
    QTest::mouseClick(Window().cmdDataInport, Qt::LeftButton);
    ASSERT_EQ(Dialogs.Beeps, 1);
    const QString imported = ReportSamples::Dump(*Store);

    // One day before the date already imported, with the same file still in place. This brings two
    // questions: the file was read before, and the date is older than the newest.
    ServeReportDate(QStringLiteral("2005/01/16"));
    ClickOpenA8();
    Dialogs.Messages.clear();
    // The order of the answers follows the order of the questions: Yes to reading the file again,
    // then No to the older date.
    Dialogs.MessageAnswers = {UserDialogs::Answer::Yes, UserDialogs::Answer::No};
    QTest::mouseClick(Window().cmdDataInport, Qt::LeftButton);
    ASSERT_EQ(Dialogs.Messages.size(), 2);
    EXPECT_TRUE(Dialogs.Messages.at(0).Text.contains(QStringLiteral("に読み込み済みです。")));
    // The months named are that of the report and the one before it, so a January report reaches
    // back into December of the previous year.
    EXPECT_EQ(
        Dialogs.Messages.at(1).Text,
        QStringLiteral("この速報の日付 2005/01/16 は、読み込み済みの最新の日付 2005/01/17 より前です。\r\n"
                       "読み込むと、2005年01月と2004年12月の報酬が、この速報の古い数字に置き換わります。\r\n"
                       "読み込みますか？"));
    EXPECT_EQ(Dialogs.Messages.at(1).ButtonKind, UserDialogs::Buttons::YesNo);
    // The dump covers the import log too, so a No may not leave an entry there either.
    EXPECT_EQ(ReportSamples::Dump(*Store), imported);
    EXPECT_EQ(Dialogs.Beeps, 1);
    // The status is back at the text the window opens with, not at the completion text of the
    // first import.
    EXPECT_EQ(Window().lblState->text(), QStringLiteral("作業状況"));
    EXPECT_TRUE(Window().isEnabled());
    EXPECT_FALSE(Dialogs.WaitCursor);
}

TEST_F(InportWindowTest, TheUndoButtonAsksThenTakesTheImportBack) {
    StoreCredentials(QStringLiteral("user01"), QStringLiteral("pw"));
    // Taken before the import, to be compared after the undo. The import log is skipped because
    // its entry outlives the undo. The credentials are stored first, so that whatever they change
    // is on both sides of the comparison.
    const QString before = ReportSamples::Dump(*Store, {QStringLiteral("TImportLog")});
    ServeReportDate(QStringLiteral("2005/01/17"));
    ClickOpenA8();
    DragAndDrop({Fixture(QStringLiteral("REPORT.CSV"))});
    EXPECT_EQ(Window().cmdUndoImport->toolTip(), QStringLiteral("取り消せる読込みはありません。"));
    QTest::mouseClick(Window().cmdDataInport, Qt::LeftButton);
    // This dump includes the log, so answering No must leave the entry as it was as well.
    const QString imported = ReportSamples::Dump(*Store);
    Dialogs.Messages.clear();
    // The button names what it would take back.
    EXPECT_TRUE(Window().cmdUndoImport->toolTip().endsWith(
        QStringLiteral("に読み込んだA8ネットの 2005/01/17 の速報「REPORT.CSV」")))
        << Window().cmdUndoImport->toolTip().toStdString();
    EXPECT_EQ(Window().cmdUndoImport->accessibleDescription(), Window().cmdUndoImport->toolTip());

    Dialogs.MessageAnswers = {UserDialogs::Answer::No};
    QTest::mouseClick(Window().cmdUndoImport, Qt::LeftButton);
    ASSERT_EQ(Dialogs.Messages.size(), 1);
    EXPECT_EQ(Dialogs.Messages.at(0).Title, QStringLiteral("読込みの取り消し"));
    EXPECT_EQ(Dialogs.Messages.at(0).ButtonKind, UserDialogs::Buttons::YesNo);
    EXPECT_TRUE(Dialogs.Messages.at(0).Text.contains(
        QStringLiteral("に読み込んだA8ネットの 2005/01/17 の速報「REPORT.CSV」を取り消しますか？\r\n"
                       "プログラムの追加 3 件、日別の実績 1 件、報酬の書込み 3 件")))
        << Dialogs.Messages.at(0).Text.toStdString();
    EXPECT_EQ(ReportSamples::Dump(*Store), imported);

    // A damaged undo record (a table name cut off before its end, on which SQLite's own reader
    // never returns) is refused, the store and its log entry as they were.
    QSqlQuery kept = Store->Run(QStringLiteral("SELECT UndoData FROM TImportLog"));
    ASSERT_TRUE(kept.next());
    const QByteArray undoData = kept.value(0).toByteArray();
    // Ends the SELECT, so that it is no longer reading the table when the table is updated and the
    // undo runs.
    kept.finish();
    // An SQLite changeset begins with a marker byte, the number of columns, one key flag for each
    // column, and then the table name ended by a zero byte. The name therefore starts at 2 plus
    // the count: at byte 4 for a table of two columns. Cutting at the first zero from there leaves
    // the name without its end. The UPDATE needs no WHERE, as the log holds one entry.
    Store->Run(QStringLiteral("UPDATE TImportLog SET UndoData = ?"),
               {undoData.left(undoData.indexOf('\0', 2 + undoData.at(1)))});
    // Taken after the damage, so the comparison below shows that the refused undo changed nothing,
    // not even the damaged record.
    const QString damaged = ReportSamples::Dump(*Store);
    Dialogs.MessageAnswers = {UserDialogs::Answer::Yes};
    QTest::mouseClick(Window().cmdUndoImport, Qt::LeftButton);
    // The earlier question answered No, the question answered Yes, and the error.
    ASSERT_EQ(Dialogs.Messages.size(), 3);
    EXPECT_EQ(Dialogs.Messages.at(2).IconKind, UserDialogs::Icon::Error);
    EXPECT_TRUE(Dialogs.Messages.at(2).Text.startsWith(QStringLiteral(
        "取り消しに使うデータが壊れているため、取り消せません。データは何も変更していません。\r\n")))
        << Dialogs.Messages.at(2).Text.toStdString();
    EXPECT_EQ(ReportSamples::Dump(*Store), damaged);
    EXPECT_TRUE(Window().isEnabled());
    // Puts the intact bytes back, so the same entry can be undone after all.
    Store->Run(QStringLiteral("UPDATE TImportLog SET UndoData = ?"), {undoData});
    // Keeps only the first question, so the next attempt adds its question at index 1 and its
    // result at index 2.
    Dialogs.Messages.resize(1);

    Dialogs.MessageAnswers = {UserDialogs::Answer::Yes};
    QTest::mouseClick(Window().cmdUndoImport, Qt::LeftButton);
    ASSERT_EQ(Dialogs.Messages.size(), 3);
    EXPECT_EQ(Dialogs.Messages.at(2).Text, QStringLiteral("2005/01/17 の速報の読込みを取り消しました。"));
    EXPECT_EQ(Window().cmdUndoImport->toolTip(), QStringLiteral("取り消せる読込みはありません。"));
    EXPECT_EQ(Window().lblState->text(), Dialogs.Messages.at(2).Text);
    EXPECT_EQ(ReportSamples::Dump(*Store, {QStringLiteral("TImportLog")}), before);
    // The undo reaches beyond the store: the program's text file may not be in the data folder
    // afterwards.
    EXPECT_FALSE(QFile::exists(Home.File(QStringLiteral("data/s00000001/p0001.txt"))));
    EXPECT_TRUE(Window().isEnabled());
    EXPECT_FALSE(Dialogs.WaitCursor);

    // With nothing left to undo there is no question, just one message, so the count goes from 3
    // to 4.
    QTest::mouseClick(Window().cmdUndoImport, Qt::LeftButton);
    ASSERT_EQ(Dialogs.Messages.size(), 4);
    EXPECT_EQ(Dialogs.Messages.at(3).Text, QStringLiteral("取り消せる読込みがありません。"));
}

TEST_F(InportWindowTest, AnImportThatStopsSaysWhereAndGivesTheWindowBack) {
    using namespace A8ReportFormat;
    const QString report = Home.File(QStringLiteral("report.csv"));
    // WriteFile returns something only when it fails. The first record is fine; the second has 1.5
    // as its click count, where a whole number is needed.
    ASSERT_FALSE(Cp932Text::WriteFile(
        report, ReportSamples::FileText({ReportSamples::Record({{ClickCount, QStringLiteral("1")}}),
                                         ReportSamples::Record({{ProgramId, QStringLiteral("p2")},
                                                                {ClickCount, QStringLiteral("1.5")}})})));
    LogInForTheReportDate();
    DragAndDrop({report});
    Dialogs.Messages.clear();

    QTest::mouseClick(Window().cmdDataInport, Qt::LeftButton);
    ASSERT_EQ(Dialogs.Messages.size(), 1);
    EXPECT_EQ(Dialogs.Messages[0].Title, QStringLiteral("読込みエラー"));
    EXPECT_EQ(Dialogs.Messages[0].IconKind, UserDialogs::Icon::Warning);
    EXPECT_TRUE(Dialogs.Messages[0].Text.contains(QStringLiteral("3行目（2件目）")))
        << Dialogs.Messages[0].Text.toStdString();
    EXPECT_EQ(Window().lblState->text(), QStringLiteral("読込みを中止しました。"));
    EXPECT_EQ(Dialogs.Beeps, 0);
    EXPECT_TRUE(Window().isEnabled());
    EXPECT_FALSE(Dialogs.WaitCursor);
    // The import does not take back what came before the bad record: the first program stays, and
    // p2 is not added.
    EXPECT_EQ(Count(*Store, QStringLiteral("TProgramMaster")), QStringLiteral("1"));
}

TEST_F(InportWindowTest, WithoutAReportDateTheImportSaysErrorAndWritesNothing) {
    DragAndDrop({Fixture(QStringLiteral("REPORT.CSV"))});
    // The label has its caption but no date after the colon. It is not empty, so the click gets
    // past the check that asks for a date.
    Window().lblReportDay->setText(QStringLiteral("レポート最終更新日："));
    QTest::mouseClick(Window().cmdDataInport, Qt::LeftButton);
    ASSERT_EQ(Dialogs.Messages.size(), 1);
    EXPECT_EQ(Dialogs.Messages[0].Text, QStringLiteral("error"));
    EXPECT_TRUE(Dialogs.Messages[0].Title.isEmpty());
    EXPECT_EQ(Dialogs.Messages[0].IconKind, UserDialogs::Icon::None);
    // The import ends with the usual status and beep even so. The message and the empty table are
    // what set this case apart.
    EXPECT_EQ(Window().lblState->text(), Completion);
    EXPECT_EQ(Dialogs.Beeps, 1);
    EXPECT_EQ(Count(*Store, QStringLiteral("TProgramMaster")), QStringLiteral("0"));
}

TEST_F(InportWindowTest, AReportCopyThatCannotBeReadIsNamed) {
    LogInForTheReportDate();
    DragAndDrop({Fixture(QStringLiteral("REPORT.CSV"))});
    Dialogs.Messages.clear();
    // Removes the copy made by the drop, not the file that was dropped. The import reads the copy,
    // so it fails and names the copy's path.
    ASSERT_TRUE(QFile::remove(ProgramFolder::ReportCopyPath(Home.Path())));
    QTest::mouseClick(Window().cmdDataInport, Qt::LeftButton);
    ASSERT_EQ(Dialogs.Messages.size(), 1);
    EXPECT_TRUE(Dialogs.Messages[0].Text.contains(ProgramFolder::ReportCopyPath(Home.Path())));
    EXPECT_EQ(Dialogs.Messages[0].IconKind, UserDialogs::Icon::Error);
    EXPECT_EQ(Dialogs.Beeps, 0);
    // The failure keeps the dropped path on show, and nothing has been written to the store.
    EXPECT_TRUE(ShowsPath(Fixture(QStringLiteral("REPORT.CSV"))));
    EXPECT_EQ(Count(*Store, QStringLiteral("TProgramMaster")), QStringLiteral("0"));
}
