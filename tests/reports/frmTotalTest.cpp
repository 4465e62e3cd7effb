/*
 * Drives the report window frmTotal as a user would, with clicks, keys, wheel turns and resizing,
 * and checks its lists, grid, notice, detail area and print hand-over. A test fills the fixture's
 * store first and then opens the window on it, since the window lists the periods as it opens.
 * From there cboYM chooses the period, lstDay the sub-view or date within a month, and the grid in
 * msgList follows both; a click on a program fills the detail boxes. Messages, opened URLs and
 * print requests end up in the fixture's lists, where the tests read them.
 */
#include "reports/frmTotal.h"
#include "platform/Twips.h"
#include "reports/ReportGridView.h"
#include "reports/WheelHook.h"
#include "store/DescriptionFiles.h"
#include "support/DesignedWindow.h"
#include "support/RecordingDialogs.h"
#include "support/TempProgramFolder.h"
#include "teststore/StoreRows.h"

#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QAccessibleTableInterface>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

using namespace StoreRows;

namespace {

// Holds copies of what the opener was given, because the grid comes by reference and shows
// something else once the view changes.
struct PrintCall {
    QString FirstCell;
    int Rows;
    QString PeriodText;
    QString DayText;
};

class ReportWindow : public ::testing::Test {
protected:
    // Without print the opener stays default-constructed, which the window answers by disabling
    // its print button. The lambda writes to the fixture's PrintCalls, so the window must not
    // outlive the fixture.
    std::unique_ptr<frmTotal> Open(bool withPrint = true) {
        frmTotal::PrintOpener opener;
        if (withPrint) {
            opener = [this](QWidget*, const ReportGrid& grid, QString period, QString day, PrintColumns) {
                PrintCalls.append({grid.Text(0, 0), grid.RowCount(), period, day});
            };
        }
        return std::make_unique<frmTotal>(*Store, Home.Path(), Dialogs, opener);
    }

    // For tests that depend on visibility, on geometry or on where a click lands: these hold only
    // once the window is really on screen, hence the wait.
    std::unique_ptr<frmTotal> OpenShown() {
        auto window = Open();
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return window;
    }

    // The figures are chosen for the checks below: rewards of 1500 and 700 add up to 2,200,
    // January 2005 has the only two dates, and November 2004 has a period but no figures at all.
    // Just the first program gets a description file, so the second shows what the detail looks
    // like without one.
    void AddMonths() {
        Add(*Store, Period{"200411", "2004年11月以前"});
        Add(*Store, Period{"200412", "2004年12月"});
        Add(*Store, Period{"200501", "2005年01月"});
        AddWithOwners(*Store, Program{.ProID = "s00001", .ProName = "一の広告", .ADID = "a001"});
        AddWithOwners(*Store, Program{.ProID = "s00002", .ProName = "二の広告", .ADID = "a002"});
        Add(*Store, Reward{.YMID = "200501", .ProID = "s00001", .Amount = 1500});
        Add(*Store, Reward{.YMID = "200412", .ProID = "s00002", .Amount = 700});
        Add(*Store, Day{.ProID = "s00001",
                        .ActDate = "2005/01/17",
                        .Uriage = 1500,
                        .YesUri = 300,
                        .YesClickCnt = 3,
                        .YesInpCnt = 400});
        Add(*Store, Day{.ProID = "s00002", .ActDate = "2005/01/17", .Uriage = 0, .YesUri = 20});
        Add(*Store, Day{.ProID = "s00001", .ActDate = "2005/01/18", .Uriage = 1600});
        // Write's result is false on success here, so the assertion stops at a file that could not
        // be written.
        ASSERT_FALSE(DescriptionFiles::Write(Home.Path(), "a001", "s00001", "https://px.example/a?b=1",
                                             "説明の一行目。\r\n二行目。"));
    }

    static QStringList Items(const QListWidget* list) {
        QStringList items;
        for (int row = 0; row < list->count(); ++row)
            items.append(list->item(row)->text());
        return items;
    }

    // Returns the full item texts, including the padding and the key that the list itself does not
    // show.
    static QStringList Items(const QComboBox* combo) {
        QStringList items;
        for (int index = 0; index < combo->count(); ++index)
            items.append(combo->itemText(index));
        return items;
    }

    // Rows are counted as in the grid, where row 0 is the headings; the model has no heading row,
    // so grid row 1 is model row 0. The click goes to the cell's place in the viewport, so the row
    // must be in view.
    static void ClickRow(frmTotal& window, int gridRow) {
        ReportGridView* grid = window.msgList;
        const QModelIndex cell = grid->model()->index(gridRow - 1, 0);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
    }

    // The notice is blue when the figures are confirmed and red when unconfirmed ones are among
    // them, so the tests read the colour along with the text.
    static QColor NoticeColour(const frmTotal& window) {
        return window.lblEx->palette().color(QPalette::WindowText);
    }

    // Store is opened from Home and must be declared after it; destruction runs the other way
    // round, so the store is gone before its folder.
    TempProgramFolder Home;
    std::unique_ptr<StoreDb> Store = Home.OpenStore();
    // Stands in for real message boxes, which would wait for a click and halt the test.
    RecordingDialogs Dialogs;
    QList<PrintCall> PrintCalls;
};

TEST_F(ReportWindow, HasTheDesignedControls) {
    auto window = Open(false);
    EXPECT_EQ(window->objectName(), "frmTotal");
    EXPECT_EQ(window->windowTitle(), "売上レポート");
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(window->isModal());
    EXPECT_TRUE(window->windowState() & Qt::WindowMaximized);

    // The rectangles are in twips. The window is not shown in this test, so its controls still
    // stand where they were built and not where the maximised window moves them. The controls with
    // std::nullopt have no caption to compare, whereas lblEx has one that must be empty.
    DesignedWindow::ExpectDesignedControls(
        *window, {
                     {"cmdUnload", QRect(120, 120, 975, 375), QStringLiteral("閉じる")},
                     {"cmdPrint", QRect(1320, 120, 1215, 375), QStringLiteral("印刷プレビュ")},
                     {"Label1", QRect(2640, 240, 5175, 255),
                      QStringLiteral("※広告名をクリックすると、最下部に詳細が表示されます。")},
                     {"lblEx", QRect(2760, 600, 7695, 255), QStringLiteral("")},
                     {"cboYM", QRect(120, 960, 1695, 300), std::nullopt},
                     {"lstDay", QRect(120, 1440, 1695, 5100), std::nullopt},
                     {"msgList", QRect(1920, 960, 7935, 4575), std::nullopt},
                     {"cmdURL", QRect(1920, 5640, 1335, 255), QStringLiteral("URLを開く")},
                     {"txtURL", QRect(3360, 5640, 4215, 270), std::nullopt},
                     {"txtData", QRect(1920, 6000, 6735, 1095), std::nullopt},
                 });
    DesignedWindow::ExpectControlsApart(*window, {{"lblEx", "frmTotal"}});
    EXPECT_EQ(window->lblEx->font().pointSizeF(), 11.25);
    EXPECT_EQ(window->lblEx->font().family(), "ＭＳ Ｐゴシック");
    // The label is red before a view has set its notice.
    EXPECT_EQ(NoticeColour(*window), QColor(255, 0, 0));
    EXPECT_EQ(window->msgList->font().pointSizeF(), 9.0);
    EXPECT_TRUE(window->txtURL->isReadOnly());
    EXPECT_TRUE(window->txtData->isReadOnly());
    EXPECT_FALSE(window->cboYM->isEditable());
    EXPECT_FALSE(window->lstDay->isSortingEnabled());
    EXPECT_FALSE(window->cmdPrint->isEnabled()) << "no print preview to open";
    // The same button with an opener given, which shows that the opener alone makes the
    // difference.
    EXPECT_TRUE(Open(true)->cmdPrint->isEnabled());
}

TEST_F(ReportWindow, TheEndingsButtonOpensItsWindowOverThisOne) {
    auto window = Open(false);
    DesignedWindow::ExpectDesignedControls(
        *window, {{"cmdEndings", QRect(120, 540, 2535, 375), QStringLiteral("終了・変更のお知らせ")}});
    EXPECT_FALSE(window->cmdEndings->isEnabled()) << "no window to open";
    QList<QWidget*> parents;
    // The print opener stays empty while the endings opener is given, so the endings button
    // depends on its own argument only.
    window = std::make_unique<frmTotal>(*Store, Home.Path(), Dialogs, frmTotal::PrintOpener(),
                                        [&parents](QWidget* parent) { parents.append(parent); });
    QTest::mouseClick(window->cmdEndings, Qt::LeftButton);
    // The opener must receive this very window as the parent, since the new window is to lie over
    // it.
    EXPECT_EQ(parents, QList<QWidget*>{window.get()});
}

TEST_F(ReportWindow, OpensOnAnEmptyStoreWithTheMonthTotals) {
    auto window = OpenShown();
    EXPECT_TRUE(window->isMaximized());
    EXPECT_EQ(Items(window->cboYM), (QStringList{"月ごとの合計", "広告ごとの合計"}));
    EXPECT_EQ(window->cboYM->currentIndex(), 0);
    EXPECT_EQ(window->lstDay->count(), 0);
    const ReportGrid& grid = window->msgList->Grid();
    // A heading row and one blank row without a background; with data that row is the yellow total
    // row.
    EXPECT_EQ(grid.RowCount(), 2);
    EXPECT_EQ(grid.Text(0, 0), "年月");
    EXPECT_TRUE(grid.Text(1, 0).isEmpty());
    EXPECT_FALSE(grid.Background(1, 0));
    EXPECT_TRUE(window->lblEx->text().isEmpty());
    EXPECT_TRUE(window->msgList->isVisible());
    EXPECT_TRUE(Dialogs.Messages.isEmpty());
}

TEST_F(ReportWindow, WalksPeriodsSubViewsAndDates) {
    AddMonths();
    auto window = OpenShown();
    // Watches the model through all the view changes below. In Fatal mode a broken model rule
    // aborts the test program at once. It is declared after the window, so it goes before the
    // model it watches.
    QAbstractItemModelTester tester(window->msgList->model(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    // The two fixed entries come first, then the months from newest to oldest, so index 2 is
    // 200501, 3 is 200412 and 4 is 200411. The tests select by these indices.
    EXPECT_EQ(Items(window->cboYM),
              (QStringList{"月ごとの合計", "広告ごとの合計", "2005年01月             200501",
                           "2004年12月             200412", "2004年11月以前             200411"}));
    // Row 1 is the total over the months: 1500 + 700.
    EXPECT_EQ(window->msgList->Grid().Text(1, 1), "2,200");
    EXPECT_EQ(window->lblEx->text(), "このデータは【確定済み】の売上データを使用しています。");
    EXPECT_EQ(NoticeColour(*window), QColor(0, 0, 255));

    window->cboYM->setCurrentIndex(2);
    // A month fills the list with two fixed sub-views and then its dates from the oldest, so rows
    // 2 and 3 are the 17th and the 18th. Row 0 is selected without a click.
    EXPECT_EQ(Items(window->lstDay),
              (QStringList{"この月の合計", "広告ごとの合計", "2005/01/17", "2005/01/18"}));
    EXPECT_EQ(window->lstDay->currentRow(), 0);
    EXPECT_EQ(window->msgList->Grid().Text(0, 0), "年月日");
    // The headings and one row for each of the two dates.
    EXPECT_EQ(window->msgList->Grid().RowCount(), 3);
    EXPECT_EQ(window->lblEx->text(), "このデータには【未確定分】の売上データが含まれています。");
    EXPECT_EQ(NoticeColour(*window), QColor(255, 0, 0));
    // The date column is fixed: it is the vertical header and stays put when the cells scroll.
    EXPECT_TRUE(window->msgList->verticalHeader()->isVisible());
    EXPECT_EQ(window->msgList->model()->headerData(0, Qt::Vertical).toString(), "2005/01/17");
    // At least its designed width, and wide enough that no date loses its last digit.
    const QHeaderView* dates = window->msgList->verticalHeader();
    EXPECT_GE(dates->width(), Twips::ToPixels(1100));
    EXPECT_GE(dates->width(), dates->fontMetrics().horizontalAdvance("2005/01/17") +
                                  2 * dates->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, dates));

    // Measured in twips, the unit of the grid's widths. In the program views the name column takes
    // what the other columns leave: 8500 twips go to them here, 10000 in the view of a single day,
    // and the name never gets less than 1500. A grid of 12000 would give 3500 here; one of 9000
    // would leave 500 and so give 1500.
    const int gridWidth = Twips::FromPixels(window->msgList->width());
    window->lstDay->setCurrentRow(1);
    EXPECT_EQ(window->msgList->Grid().Text(0, 1), "売上(確定)");
    EXPECT_EQ(window->msgList->Grid().ColumnWidth(0), std::max(gridWidth - 8500, 1500));
    // The program names are an ordinary column, so the header that held the dates has to go when
    // the view changes.
    EXPECT_FALSE(window->msgList->verticalHeader()->isVisible());
    // The program key is neither shown nor offered as a column.
    EXPECT_EQ(window->msgList->model()->columnCount(), window->msgList->Grid().ColumnCount() - 1);

    // Chosen with the mouse rather than by setCurrentRow, so that the path from a real click is
    // covered too.
    const QRect dateItem = window->lstDay->visualItemRect(window->lstDay->item(3));
    QTest::mouseClick(window->lstDay->viewport(), Qt::LeftButton, {}, dateItem.center());
    EXPECT_EQ(window->lstDay->currentRow(), 3);
    EXPECT_EQ(window->msgList->Grid().Text(0, 3), "未確定累計");
    // The 18th has a single day row, that of the first program with 1600.
    EXPECT_EQ(window->msgList->Grid().Text(1, 1), "1,600");
    EXPECT_EQ(window->msgList->Grid().ColumnWidth(0), std::max(gridWidth - 10000, 1500));

    window->cboYM->setCurrentIndex(1);
    // The dates belong to a month, so leaving the month must empty the list.
    EXPECT_EQ(window->lstDay->count(), 0);
    EXPECT_EQ(window->msgList->Grid().RowCount(), 3);
    EXPECT_TRUE(window->msgList->Grid().HasProgramKeyColumn());
    // Two columns are shown of the grid's three; the third is the program key.
    EXPECT_EQ(window->msgList->model()->columnCount(), 2);
    EXPECT_EQ(NoticeColour(*window), QColor(0, 0, 255));

    // A month without dates: the two fixed items, the header row only, and a word why.
    window->cboYM->setCurrentIndex(4);
    EXPECT_EQ(Items(window->lstDay), (QStringList{"この月の合計", "広告ごとの合計"}));
    EXPECT_EQ(window->lstDay->currentRow(), 0);
    EXPECT_EQ(window->msgList->Grid().RowCount(), 1);
    EXPECT_EQ(window->msgList->Grid().Text(0, 0), "年月日");
    EXPECT_EQ(window->lblEx->text(), "この月には日ごとの売上データがありません。");
    // The other sub-view of the empty month must give the same reason and not fall back to a
    // notice about confirmed figures.
    window->lstDay->setCurrentRow(1);
    EXPECT_EQ(window->lblEx->text(), "この月には日ごとの売上データがありません。");
    EXPECT_TRUE(Dialogs.Messages.isEmpty());
}

TEST_F(ReportWindow, ShowsTheGridColoursAndHeights) {
    AddMonths();
    auto window = OpenShown();
    const QAbstractItemModel* model = window->msgList->model();
    // Model row 0 is the yellow total row at the grid's own height; row 1 is grid row 2, shaded.
    EXPECT_EQ(model->data(model->index(0, 1), Qt::BackgroundRole).value<QBrush>().color(),
              QColor(255, 255, 0));
    EXPECT_EQ(model->data(model->index(1, 0), Qt::BackgroundRole).value<QBrush>().color(),
              QColor(192, 192, 192));
    // No value at all, rather than white, leaves the cell to the view's own background.
    EXPECT_FALSE(model->data(model->index(2, 0), Qt::BackgroundRole).isValid());
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), "合計(円)");
    EXPECT_EQ(window->msgList->rowHeight(1), Twips::ToPixels(250));
    // The total row is left out of the 250-twip height of the data rows and stays taller.
    EXPECT_GT(window->msgList->rowHeight(0), Twips::ToPixels(250));
    EXPECT_EQ(window->msgList->columnWidth(0), Twips::ToPixels(1500));

    // The next view starts from the default heights: its first data row is 250 twips high too.
    window->cboYM->setCurrentIndex(1);
    // Row 0 was the tall total row in the view before; if heights were carried over, the first
    // program would inherit it.
    EXPECT_EQ(window->msgList->rowHeight(0), Twips::ToPixels(250));
    EXPECT_EQ(window->msgList->rowHeight(1), Twips::ToPixels(250));
}

TEST_F(ReportWindow, HidesTheGridWhileAViewIsBuilt) {
    AddMonths();
    auto window = OpenShown();
    QStringList seen;
    // Connected after the window has opened, so the resets of the first view are not counted.
    QObject::connect(window->msgList->model(), &QAbstractItemModel::modelReset, window.get(), [&] {
        seen.append(window->msgList->isVisible() ? "reset while shown" : "reset while hidden");
    });
    // Notes hide and show events in the same list as the resets, which gives their order.
    // Returning false lets each event go on to the grid.
    struct VisibilityRecorder : QObject {
        QStringList* Seen;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Hide || event->type() == QEvent::Show)
                Seen->append(event->type() == QEvent::Hide ? "hide" : "show");
            return false;
        }
    } recorder;
    recorder.Seen = &seen;
    window->msgList->installEventFilter(&recorder);
    window->cboYM->setCurrentIndex(1);
    // The shortest good run is a hide, one reset and a show; a shorter list would also make the
    // slice below meaningless.
    ASSERT_GE(seen.size(), 3);
    EXPECT_EQ(seen.first(), "hide");
    EXPECT_EQ(seen.last(), "show");
    // Between the first and last entry nothing but resets of the hidden grid may stand. With five
    // entries, three lie between and all three must match; a flicker in the middle would add a
    // "show" and a "hide" and break the count.
    EXPECT_EQ(seen.mid(1, seen.size() - 2).filter("reset while hidden").size(), seen.size() - 2)
        << seen.join(", ").toStdString();
}

TEST_F(ReportWindow, ClickingAProgramShowsItsDetailAndItsUrlOpens) {
    AddMonths();
    auto window = OpenShown();
    window->cboYM->setCurrentIndex(1);
    ClickRow(*window, 1);
    EXPECT_EQ(window->txtURL->text(), "https://px.example/a?b=1");
    EXPECT_EQ(window->txtURL->cursorPosition(), 0) << "shown from its start";
    EXPECT_EQ(window->txtURL->toolTip(), "https://px.example/a?b=1");
    // The line break inside the description file is dropped, so its two lines run together; the
    // lines above it come from the program's own record.
    EXPECT_EQ(window->txtData->toPlainText(), "[カテゴリ]カテゴリ1　[会社名]広告主a001\n"
                                              "[開始日]2005/01/01　[終了日]2006/12/31　[契約日]2004/12/20\n"
                                              "説明の一行目。二行目。");
    // The focus is put on the button first, as otherwise its return to the grid would prove
    // nothing.
    window->cmdURL->setFocus();
    QTest::mouseClick(window->cmdURL, Qt::LeftButton);
    EXPECT_EQ(Dialogs.OpenedUrls, QStringList{"https://px.example/a?b=1"});
    EXPECT_EQ(window->focusWidget(), window->msgList);

    // Changing the view keeps the detail; a click in a view without programs empties it.
    window->cboYM->setCurrentIndex(0);
    EXPECT_FALSE(window->txtURL->text().isEmpty());
    // Row 2 of the month totals is a month and not a program.
    ClickRow(*window, 2);
    EXPECT_TRUE(window->txtURL->text().isEmpty());
    EXPECT_TRUE(window->txtURL->toolTip().isEmpty());
    EXPECT_TRUE(window->txtData->toPlainText().isEmpty());

    window->cboYM->setCurrentIndex(1);
    ClickRow(*window, 1);
    ASSERT_FALSE(window->txtURL->text().isEmpty());
    // A point inside the first heading: a click on the headings empties the detail as well, though
    // the view does have programs.
    QTest::mouseClick(window->msgList->horizontalHeader()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(window->txtURL->text().isEmpty());
    EXPECT_TRUE(window->txtData->toPlainText().isEmpty());

    // Only a text that begins with "http" is handed on; the focus goes back to the grid anyway.
    for (const QString url : {"HTTPS://px.example/", " https://px.example/", ""}) {
        // The box is read-only for the user but can be set from code. Capitals and a leading blank
        // both fail the test on the beginning, so the text is neither trimmed nor compared without
        // regard to case.
        window->txtURL->setText(url);
        window->cmdURL->setFocus();
        QTest::mouseClick(window->cmdURL, Qt::LeftButton);
        EXPECT_EQ(window->focusWidget(), window->msgList);
    }
    // Still the one URL from the click further up.
    EXPECT_EQ(Dialogs.OpenedUrls.size(), 1);
}

TEST_F(ReportWindow, TheArrowKeysShowTheDetailOfTheRowTheyReach) {
    AddMonths();
    auto window = OpenShown();
    window->cboYM->setCurrentIndex(1);
    window->msgList->setFocus(Qt::TabFocusReason);
    // Starting on the second row gives the Up key a row to move to; on the first it would change
    // nothing.
    window->msgList->setCurrentIndex(window->msgList->model()->index(1, 0));
    QTest::keyClick(window->msgList, Qt::Key_Up);
    EXPECT_EQ(window->txtURL->text(), "https://px.example/a?b=1");
    QTest::keyClick(window->msgList, Qt::Key_Down);
    EXPECT_TRUE(window->txtURL->text().isEmpty()) << "the second program has no description file";
    // The category line comes from the store, so it is there without a description file while the
    // URL stays empty.
    EXPECT_TRUE(window->txtData->toPlainText().startsWith("[カテゴリ]"));
}

// What a screen reader reads of the grid is what the grid shows: its view's name, the visible
// columns with their headings, each cell's text, and no hidden program key.
TEST_F(ReportWindow, TheGridAnswersAScreenReaderAsItShowsTheView) {
    AddMonths();
    auto window = OpenShown();
    // KeyColumns is the number of hidden key columns the view has: one where the rows are
    // programs, none where they are dates.
    struct Case {
        int Period;
        int Day; // -1: no sub-view
        int KeyColumns;
    };
    // The totals by program, January 2005 by day, and the 17th by program: together they cover a
    // view with a fixed date column and views with a hidden key.
    for (const Case& test : {Case{1, -1, 1}, Case{2, 0, 0}, Case{2, 2, 1}}) {
        window->cboYM->setCurrentIndex(test.Period);
        if (test.Day >= 0)
            window->lstDay->setCurrentRow(test.Day);
        const ReportGrid& grid = window->msgList->Grid();
        SCOPED_TRACE(grid.Text(0, 0).toStdString());
        // Read afresh, as after the model-reset event that Qt sends only while a reader listens.
        if (QAccessibleInterface* earlier = QAccessible::queryAccessibleInterface(window->msgList))
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(earlier));
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(window->msgList);
        ASSERT_NE(accessible, nullptr);
        EXPECT_EQ(accessible->role(), QAccessible::Table);
        EXPECT_FALSE(accessible->text(QAccessible::Name).isEmpty());
        EXPECT_EQ(accessible->text(QAccessible::Name), window->msgList->accessibleName());
        QAccessibleTableInterface* table = accessible->tableInterface();
        ASSERT_NE(table, nullptr);
        // A visible vertical header holds grid column 0, which the accessible table does not count
        // among its columns. Column 0 of the table is then grid column 1, and every look-up in the
        // grid below is shifted by this number.
        const int fixed = window->msgList->verticalHeader()->isVisible() ? 1 : 0;
        // The headings are not a row of the table, so its row 0 is grid row 1.
        EXPECT_EQ(table->rowCount(), grid.RowCount() - 1);
        // Fatal, because the loop below uses the table's columns to index the grid.
        ASSERT_EQ(table->columnCount(), grid.ColumnCount() - fixed - test.KeyColumns);
        for (int column = 0; column < table->columnCount(); ++column) {
            QAccessibleInterface* cell = table->cellAt(0, column);
            ASSERT_NE(cell, nullptr);
            const QList<QAccessibleInterface*> headings = cell->tableCellInterface()->columnHeaderCells();
            ASSERT_EQ(headings.size(), 1);
            EXPECT_EQ(headings.first()->text(QAccessible::Name), grid.Text(0, column + fixed));
            // Qt makes the heading cells anew at each call and registers them nowhere: they are ours.
            for (QAccessibleInterface* heading : headings)
                QAccessible::deleteAccessibleInterface(QAccessible::registerAccessibleInterface(heading));
            EXPECT_EQ(cell->text(QAccessible::Name), grid.Text(1, column + fixed));
        }
    }
}

TEST_F(ReportWindow, HandsTheShownGridToThePrintPreview) {
    AddMonths();
    auto window = OpenShown();
    QTest::mouseClick(window->cmdPrint, Qt::LeftButton);
    window->cboYM->setCurrentIndex(2);
    // Row 2 of the list is the first date, after the two fixed sub-views.
    window->lstDay->setCurrentRow(2);
    QTest::mouseClick(window->cmdPrint, Qt::LeftButton);
    ASSERT_EQ(PrintCalls.size(), 2);
    EXPECT_EQ(PrintCalls[0].FirstCell, "年月");
    EXPECT_EQ(PrintCalls[0].PeriodText, "月ごとの合計");
    // The month totals have no sub-view, so there is no day text to hand on.
    EXPECT_TRUE(PrintCalls[0].DayText.isEmpty());
    EXPECT_EQ(PrintCalls[1].FirstCell, "広告名");
    // The headings and the two programs that have a row for the 17th.
    EXPECT_EQ(PrintCalls[1].Rows, 3);
    // The text is handed on whole, with the padding and the key that the list hides from view.
    EXPECT_EQ(PrintCalls[1].PeriodText, "2005年01月             200501");
    EXPECT_EQ(PrintCalls[1].DayText, "2005/01/17");
}

TEST_F(ReportWindow, ReportsAStoreThatCannotBeRead) {
    // Only the month totals, the view the window opens with, fail without this database view; the
    // totals by program are read below from the same store.
    Store->Run("DROP VIEW QRYMTotal");
    auto window = OpenShown();
    // Exactly one message for one failure; fatal because the checks below read the first entry.
    ASSERT_EQ(Dialogs.Messages.size(), 1);
    EXPECT_TRUE(Dialogs.Messages[0].Text.startsWith("売上データを読み込めません。"));
    EXPECT_EQ(Dialogs.Messages[0].IconKind, UserDialogs::Icon::Error);
    // The grid is hidden while a view is built, so a failure on the way must still bring it back.
    EXPECT_TRUE(window->msgList->isVisible());
    window->cboYM->setCurrentIndex(1);
    EXPECT_EQ(window->msgList->Grid().Text(0, 0), "広告名");
}

TEST_F(ReportWindow, ResizingMovesTheDetailAreaAndSkipsSizesThatWouldBeNegative) {
    auto window = OpenShown();
    // The window opens maximised and would not take the size set below without this.
    window->showNormal();
    window->resize(Twips::ToPixels(12000), Twips::ToPixels(9000));
    QApplication::processEvents();
    // Every figure below is worked out from this size, so a platform that limits it must end the
    // test here.
    ASSERT_EQ(window->size(), QSize(Twips::ToPixels(12000), Twips::ToPixels(9000)));
    // The detail area is placed from the bottom up with gaps of 60 twips: the text box at 9000 -
    // 1095 - 60 = 7845, the URL row at 7845 - 255 - 60 = 7530, and the grid, which starts at 960,
    // gets 7530 - 960 - 60 = 6510 as its height. Widths run to the right edge, so the grid is
    // 12000 - 1920 = 10080 wide.
    EXPECT_EQ(window->txtData->geometry(), Twips::ToPixelRect(1920, 9000 - 1095 - 60, 12000 - 1920, 1095));
    EXPECT_EQ(window->cmdURL->geometry(), Twips::ToPixelRect(1920, 7845 - 255 - 60, 1335, 255));
    EXPECT_EQ(window->txtURL->geometry(), Twips::ToPixelRect(3360, 7530, 12000 - 3360, 270));
    EXPECT_EQ(window->msgList->geometry(), Twips::ToPixelRect(1920, 960, 12000 - 1920, 7530 - 960 - 60));
    EXPECT_EQ(window->lstDay->geometry(), Twips::ToPixelRect(120, 1440, 1695, 9000 - 1440));

    // Lower than the detail area and narrower than the URL box's left edge.
    window->resize(Twips::ToPixels(3000), Twips::ToPixels(900));
    QApplication::processEvents();
    ASSERT_EQ(window->size(), QSize(Twips::ToPixels(3000), Twips::ToPixels(900)));
    // Positions may become negative, here 900 - 1095 - 60 = -255; just sizes are guarded.
    EXPECT_EQ(window->txtData->geometry(), Twips::ToPixelRect(1920, 900 - 1095 - 60, 3000 - 1920, 1095));
    EXPECT_EQ(window->cmdURL->geometry(), Twips::ToPixelRect(1920, -255 - 255 - 60, 1335, 255));
    // The width would be 3000 - 3360 = -360, so the box keeps the 8640 it had, yet it still moves
    // up to -570.
    EXPECT_EQ(window->txtURL->geometry(), Twips::ToPixelRect(3360, -570, 12000 - 3360, 270))
        << "width skipped";
    // Width and height are guarded separately: the width follows to 1080, while the height would
    // be -570 - 960 - 60 = -1590 and stays at 6510.
    EXPECT_EQ(window->msgList->geometry(), Twips::ToPixelRect(1920, 960, 3000 - 1920, 7530 - 960 - 60))
        << "height skipped";
    // Here 900 - 1440 = -540 would be the height.
    EXPECT_EQ(window->lstDay->geometry(), Twips::ToPixelRect(120, 1440, 1695, 9000 - 1440))
        << "height skipped";

    // Back at the first size the kept values are worked out anew, so nothing of the small window
    // remains.
    window->resize(Twips::ToPixels(12000), Twips::ToPixels(9000));
    QApplication::processEvents();
    EXPECT_EQ(window->msgList->geometry(), Twips::ToPixelRect(1920, 960, 12000 - 1920, 7530 - 960 - 60));
}

TEST_F(ReportWindow, TheWheelMovesTheTopRowByFive) {
    // The keys are filled with zeros to five digits, s00001 to s00100. A hundred programs are more
    // than the window can show, so the grid has to scroll.
    for (int i = 1; i <= 100; ++i)
        AddWithOwners(*Store, Program{.ProID = QStringLiteral("s%1").arg(i, 5, 10, QLatin1Char('0')),
                                      .ProName = QStringLiteral("広告%1").arg(i)});
    auto window = OpenShown();
    ReportGridView* grid = window->msgList;
    // Sends one wheel turn to the viewport and returns the top row after it. Rows are counted with
    // the headings as row 0, so 1 means scrolled to the top. A negative delta moves towards the
    // end.
    const auto turn = [grid](int delta) {
        const QPointF at(20, 40);
        QWheelEvent wheel(at, grid->viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(grid->viewport(), &wheel);
        return grid->TopRow();
    };

    // The month totals of an empty store fit: nothing moves either way.
    EXPECT_EQ(turn(-120), 1);
    EXPECT_EQ(turn(120), 1);

    window->cboYM->setCurrentIndex(1);
    ASSERT_EQ(grid->Grid().RowCount(), 101);
    EXPECT_EQ(grid->TopRow(), 1);
    EXPECT_EQ(turn(-120), 6);
    EXPECT_EQ(turn(-120), 11);
    EXPECT_EQ(turn(120), 6);
    // Twice the usual delta still moves five rows, from 6 to 11.
    EXPECT_EQ(turn(-240), 11) << "only the sign counts";
    // Fewer than five rows above: 3 - 5 would be -2, and the grid stops at 1.
    ASSERT_TRUE(grid->SetTopRow(3));
    EXPECT_EQ(turn(120), 1);
    EXPECT_EQ(turn(120), 1);
    // Thirty turns ask for 150 rows where there are 100, so the end is reached whatever the height
    // of the window.
    for (int i = 0; i < 30; ++i)
        turn(-120);
    const int bottom = grid->TopRow();
    EXPECT_GT(bottom, 11);
    EXPECT_LT(bottom, 100) << "the grid keeps its last rows in view";
    // At the end a further turn changes nothing.
    EXPECT_EQ(turn(-120), bottom);

    // The public methods do the same, and the hook goes with the window's closing.
    ASSERT_TRUE(grid->SetTopRow(1));
    // Minus and Plus follow the sign of the wheel's delta, so Minus goes down the grid and Plus
    // back up.
    window->vbWheelMinus();
    EXPECT_EQ(grid->TopRow(), 6);
    window->vbWheelPlus();
    EXPECT_EQ(grid->TopRow(), 1);
    WheelHook* hook = window->findChild<WheelHook*>();
    ASSERT_TRUE(hook);
    EXPECT_TRUE(hook->IsHooked());
    // Closing does not destroy the window, which the test still owns, so its child hook can be
    // asked afterwards.
    window->close();
    EXPECT_FALSE(hook->IsHooked());
}

TEST_F(ReportWindow, TheFocusFollowsTheMouseOntoTheGridAndTheList) {
    auto window = OpenShown();
    window->activateWindow();
    // A move alone, without a click, has to bring the focus. The grid is entered a second time
    // below, so that the way back from the list is covered as well.
    QTest::mouseMove(window->msgList->viewport(), QPoint(30, 30));
    EXPECT_EQ(window->focusWidget(), window->msgList);
    QTest::mouseMove(window->lstDay->viewport(), QPoint(10, 10));
    EXPECT_EQ(window->focusWidget(), window->lstDay);
    QTest::mouseMove(window->msgList->viewport(), QPoint(40, 40));
    EXPECT_EQ(window->focusWidget(), window->msgList);
}

TEST_F(ReportWindow, EveryFigureFitsItsColumnOnScreenWhileTheGridKeepsItsDesignedWidths) {
    // 8 and 10 digits: 21,824,968 needs more than the designed 1000-twip column in the substitute font.
    Add(*Store, Period{"200412", "2004年12月"});
    Add(*Store, Period{"200501", "2005年01月"});
    AddWithOwners(*Store, Program{.ProID = "s00001", .ProName = "一の広告"});
    AddWithOwners(*Store, Program{.ProID = "s00002", .ProName = "二の広告"});
    Add(*Store, Reward{.YMID = "200412", .ProID = "s00001", .Amount = 21824968});
    Add(*Store, Reward{.YMID = "200501", .ProID = "s00002", .Amount = 1234567890});
    for (const char* date : {"2005/01/17", "2005/01/18"})
        Add(*Store, Day{.ProID = "s00001",
                        .ActDate = date,
                        .Uriage = 1234567890,
                        .YesUri = 21824968,
                        .MikakuteiUri = 1234567890,
                        .YesUriCnt = 1234567890,
                        .YesReadCnt = 12345678,
                        .YesClickCnt = 1234567890,
                        .YesInpCnt = 1234567891});
    auto window = OpenShown();
    ReportGridView* grid = window->msgList;

    // What Qt's own item delegate asks for each cell, against the column's width less its grid line.
    const auto checkFigures = [&](const char* view) {
        SCOPED_TRACE(view);
        const ReportGrid& shown = grid->Grid();
        // Fixed columns are drawn by the vertical header and are missing from the model, so a grid
        // column has to be reduced by their number to get the model's.
        const int fixed = shown.FixedColumns();
        int figureColumns = 0;
        for (int column = fixed; column < shown.ColumnCount(); ++column) {
            // Names may be cut off when they are long; only columns of figures have to fit.
            if (!ReportGrid::IsFigure(shown.Kind(column)))
                continue;
            ++figureColumns;
            for (int row = 1; row < shown.RowCount(); ++row) {
                const QModelIndex cell = grid->model()->index(row - 1, column - fixed);
                // The delegate measures with the option it is given, so it needs the grid's own
                // font; another one would give a width that says nothing about the screen.
                QStyleOptionViewItem option;
                option.initFrom(grid);
                option.font = grid->font();
                option.features = QStyleOptionViewItem::HasDisplay;
                const int needed = grid->itemDelegate()->sizeHint(option, cell).width();
                // One pixel of the column belongs to the grid line and is not free for the text.
                EXPECT_GE(grid->columnWidth(column - fixed) - 1, needed)
                    << shown.Text(row, column).toStdString() << " in column " << column;
            }
        }
        // Guards against a view in which no column counts as a figure and the loops would pass
        // without checking anything.
        EXPECT_GT(figureColumns, 0);
    };

    checkFigures("months");
    // The sum of both rewards, 21,824,968 + 1,234,567,890, is the widest figure of this view.
    EXPECT_EQ(grid->Grid().Text(1, 1), "1,256,392,858");
    EXPECT_GT(grid->columnWidth(1), Twips::ToPixels(1000)) << "widened";
    // Widening concerns the screen alone. The grid itself, which is also what the print preview is
    // handed, keeps its width.
    EXPECT_EQ(grid->Grid().ColumnWidth(1), 1000) << "the grid value keeps the designed width";
    window->cboYM->setCurrentIndex(1);
    checkFigures("programs");
    window->cboYM->setCurrentIndex(2);
    checkFigures("month by day");
    EXPECT_EQ(grid->Grid().ColumnWidth(1), 1100);
    window->lstDay->setCurrentRow(1);
    checkFigures("month by program");
    window->lstDay->setCurrentRow(2);
    checkFigures("day by program");
    EXPECT_EQ(grid->columnWidth(0), Twips::ToPixels(grid->Grid().ColumnWidth(0))) << "names keep their width";
}

TEST_F(ReportWindow, ThePeriodListShowsNamesOnlyAndTheLongestFitsTheClosedBox) {
    Add(*Store, Period{"200411", "2004年11月以前"});
    Add(*Store, Period{"200507", "2005年07月"});
    auto window = OpenShown();
    QComboBox* list = window->cboYM;
    // The two fixed entries and the two months, newest first: index 2 is July 2005 and index 3 the
    // longer November 2004 entry.
    ASSERT_EQ(list->count(), 4);

    // Closed: the style's edit field, less the pixel that the label keeps on each side.
    list->setCurrentIndex(3);
    QStyleOptionComboBox closed;
    closed.initFrom(list);
    closed.frame = list->hasFrame();
    // The style is asked for the space inside the box, since frame and arrow take a share that
    // differs between styles.
    const int room = list->style()
                         ->subControlRect(QStyle::CC_ComboBox, &closed, QStyle::SC_ComboBoxEditField, list)
                         .width() -
                     2;
    EXPECT_LE(list->fontMetrics().horizontalAdvance(QStringLiteral("2004年11月以前")), room);
    EXPECT_LE(list->font().pointSizeF(), 9.0);
    // The last six characters are the key. What is left, the name and its padding, must already be
    // wider than the box, so that the key starts out of sight; the shortest name has the least
    // width to push it there.
    const QString shortest = list->itemText(2);
    EXPECT_GT(list->fontMetrics().horizontalAdvance(shortest.left(shortest.size() - 6)), room)
        << "key in sight";

    // Open: at the list's own width, each entry drawn as its name alone would be.
    list->showPopup();
    QAbstractItemView* view = list->view();
    ASSERT_TRUE(view->window()->isVisible());
    // The list must not widen to the full item texts, or the keys would come into view.
    EXPECT_LE(view->window()->width(), list->width());
    // Draws one entry into a picture of its own. Both delegates get the same option, taken from
    // the view, so font and colours agree and a difference can come only from the text drawn.
    const auto paint = [view](QAbstractItemDelegate* delegate, const QModelIndex& index) {
        QImage image(400, 20, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        QStyleOptionViewItem option;
        option.initFrom(view);
        option.rect = image.rect();
        delegate->paint(&painter, option, index);
        return image;
    };
    // The measure for comparison: Qt's standard delegate, which draws an item's whole text.
    QStyledItemDelegate plain;
    for (const auto& [row, name] :
         {std::pair{0, "月ごとの合計"}, std::pair{2, "2005年07月"}, std::pair{3, "2004年11月以前"}}) {
        // A model with the bare name as its one entry. Any trace of padding or key in the list's
        // own drawing would make the pictures differ.
        QStandardItemModel alone;
        alone.appendRow(new QStandardItem(QString::fromUtf8(name)));
        EXPECT_TRUE(paint(view->itemDelegate(), view->model()->index(row, 0)) ==
                    paint(&plain, alone.index(0, 0)))
            << name;
    }
    list->hidePopup();
}

} // namespace
