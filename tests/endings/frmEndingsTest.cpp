/*
 * Drives the endings window through one session on a temporary store seeded with two endings:
 * first display, marking one as seen, showing all again, printing, and then a second window on the
 * same store. Clicks go in as mouse events, and the outcome is read from the grid, the count
 * label, the recorded messages and the recorded prints. The steps build on one another, so their
 * order counts.
 */
#include "EndingRows.h"

#include "endings/frmEndings.h"
#include "reports/ReportGridView.h"
#include "store/StoreDb.h"
#include "support/DesignedWindow.h"
#include "support/RecordingDialogs.h"
#include "support/TempProgramFolder.h"

#include <QAccessible>
#include <QLabel>
#include <QPushButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {

class frmEndingsTest : public ::testing::Test {
protected:
    frmEndingsTest() { EndingRows::AddTwo(*Store); }
    std::unique_ptr<frmEndings> MakeWindow() {
        // Printing ends in this callback, which keeps the first ending's name and the period text.
        // It holds the fixture's pointer, so a window must not outlive the fixture.
        return std::make_unique<frmEndings>(
            *Store, EndingRules(), Dialogs, Home.Path(),
            [this](QWidget*, const ReportGrid& grid, QString periodText, QString, PrintColumns) {
                Printed.append(grid.Text(1, 0) + u'|' + periodText);
            });
    }
    QStringList Names(const frmEndings& window) {
        QStringList names;
        for (int row = 1; row < window.msgList->Grid().RowCount(); ++row)
            names << window.msgList->Grid().Text(row, 0);
        return names;
    }

    // Declared before the store, which is opened from it; members are destroyed in reverse order,
    // so the store goes before its folder.
    TempProgramFolder Home;
    std::unique_ptr<StoreDb> Store = Home.OpenStore();
    RecordingDialogs Dialogs;
    QStringList Printed;
};

TEST_F(frmEndingsTest, ShowsTheEndingsAndMarksTheSelectedOnesSeen) {
    auto window = MakeWindow();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("終了・変更のお知らせ"));
    DesignedWindow::ExpectDesignedControls(*window,
                                           {{"cmdUnload", std::nullopt, QStringLiteral("閉じる")},
                                            {"cmdSeen", std::nullopt, QStringLiteral("確認済みにする")},
                                            {"cmdShowAll", std::nullopt, QStringLiteral("すべて表示")},
                                            {"cmdPrint", std::nullopt, QStringLiteral("印刷プレビュ")},
                                            {"cmdExport", std::nullopt, QStringLiteral("ファイルに保存")}});
    DesignedWindow::ExpectControlsApart(*window);
    EXPECT_EQ(Names(*window), (QStringList{QStringLiteral("旅行の広告"), QStringLiteral("カードの広告")}));
    EXPECT_EQ(window->msgList->Grid().Text(1, 1), QStringLiteral("2005/01/20 に終了します"));
    EXPECT_EQ(window->lblCount->text(), QStringLiteral("未確認のお知らせは 2 件です。"));

    // Nothing chosen: said so, nothing marked.
    QTest::mouseClick(window->cmdSeen, Qt::LeftButton);
    ASSERT_EQ(Dialogs.Messages.size(), 1);
    EXPECT_EQ(Dialogs.Messages.first().Text, QStringLiteral("確認済みにするお知らせを選んでください。"));
    EXPECT_EQ(Names(*window).size(), 2);

    // The view counts rows without the header: 1 is the second ending, row 2 of the grid, so the
    // first ending is the one left afterwards.
    window->msgList->selectRow(1);
    QTest::mouseClick(window->cmdSeen, Qt::LeftButton);
    EXPECT_EQ(Names(*window), QStringList{QStringLiteral("旅行の広告")});
    EXPECT_EQ(window->lblCount->text(),
              QStringLiteral("未確認のお知らせは 1 件です（確認済みの 1 件は表示していません）。"));
    QTest::mouseClick(window->cmdShowAll, Qt::LeftButton);
    EXPECT_EQ(Names(*window).size(), 2);
    EXPECT_EQ(window->lblCount->text(), QStringLiteral("お知らせは 2 件です（うち確認済み 1 件）。"));
    // A screen reader reads the count itself, not a name in its place.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(window->lblCount)->text(QAccessible::Name),
              window->lblCount->text());
    QTest::mouseClick(window->cmdPrint, Qt::LeftButton);
    EXPECT_EQ(Printed, QStringList{QStringLiteral("旅行の広告|終了・変更のお知らせ")});

    // The mark is in the store: a new window keeps it.
    window = MakeWindow();
    // The earlier window was left showing all endings; the new one hides the seen one again, so
    // that choice is not carried over.
    EXPECT_EQ(Names(*window), QStringList{QStringLiteral("旅行の広告")});
}

} // namespace
