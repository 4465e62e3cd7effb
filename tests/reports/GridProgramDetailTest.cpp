/*
 * Checks the detail shown for a clicked grid row: a URL, a block of text and an optional message.
 * The fixture fills a store in a temporary folder with five programs and puts description files at
 * data/<ADID>/<ProID>.txt for three of them. The tests build real grids from that store, choose a
 * row and hand store, folder, grid and row to GridProgramDetail::ForRow. Rows of the program
 * totals are found by the key in column 2, so the tests do not depend on the order of the view.
 */
#include "reports/GridProgramDetail.h"
#include "platform/Cp932Text.h"
#include "reports/MonthViews.h"
#include "reports/TotalsViews.h"
#include "store/DescriptionFiles.h"
#include "support/TempProgramFolder.h"
#include "teststore/StoreRows.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace StoreRows;

namespace {

class ProgramDetails : public ::testing::Test {
protected:
    void SetUp() override {
        AddWithOwners(*Store,
                      Program{.ProID = "s00001", .ProName = "一行の広告", .CateID = 1, .ADID = "a001"});
        // The null QVariant replaces the default end date; the first test needs one program
        // without it to see the empty [終了日].
        AddWithOwners(*Store, Program{.ProID = "s00002",
                                      .ProName = "三行の広告",
                                      .CateID = 2,
                                      .ADID = "a002",
                                      .EndDate = QVariant()});
        AddWithOwners(*Store,
                      Program{.ProID = "s00003", .ProName = "ファイルなし", .CateID = 1, .ADID = "a001"});
        // Joined into a path, ".." and "a/1" would name other folders than data/<one name>. The
        // program must come out like one without a file, and without a message.
        AddWithOwners(*Store, Program{.ProID = "..", .ProName = "平らでないID", .CateID = 1, .ADID = "a/1"});
        AddWithOwners(*Store,
                      Program{.ProID = "s00004", .ProName = "読めないファイル", .CateID = 1, .ADID = "a004"});
        // A file of the URL line only, and one of three lines.
        ASSERT_TRUE(QDir().mkpath(Home.File("data/a001")));
        // WriteFile and Write return something that tests true on failure, hence ASSERT_FALSE for
        // success.
        ASSERT_FALSE(Cp932Text::WriteFile(Home.File("data/a001/s00001.txt"), "https://one.example/\r\n"));
        ASSERT_FALSE(DescriptionFiles::Write(Home.Path(), "a002", "s00002", "http://three.example/",
                                             "一つ目の文。\r\n二つ目の文。"));
        // Bytes that are not code page 932.
        ASSERT_TRUE(QDir().mkpath(Home.File("data/a004")));
        QFile broken(Home.File("data/a004/s00004.txt"));
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        // 0x81 opens a two-byte character and 0x20 cannot be its second byte, so decoding fails
        // although the URL line is valid. The test then expects no URL at all.
        broken.write("http://x.example/\r\n\x81\x20\r\n");
    }

    GridProgramDetail::Detail DetailOf(const ReportGrid& grid, int row) {
        return GridProgramDetail::ForRow(*Store, Home.Path(), grid, row);
    }

    // The search starts at row 1 because row 0 is the header. An ID without a row is reported as a
    // failure and gives an empty detail, so the caller runs on.
    GridProgramDetail::Detail DetailOf(const QString& proId) {
        const ReportGrid programs = ReportViews::BuildProgramTotalsView(*Store);
        for (int row = 1; row < programs.RowCount(); ++row) {
            if (programs.Text(row, 2) == proId)
                return DetailOf(programs, row);
        }
        ADD_FAILURE() << "no row for " << proId.toStdString();
        return {};
    }

    TempProgramFolder Home;
    // Declared after Home on purpose: members are built in order and destroyed in reverse, so the
    // store closes before its folder goes.
    std::unique_ptr<StoreDb> Store = Home.OpenStore();
};

TEST_F(ProgramDetails, ShowsTheTwoDetailLinesAndTheDescriptionRunTogether) {
    const GridProgramDetail::Detail three = DetailOf("s00002");
    EXPECT_EQ(three.Url, "http://three.example/");
    // No end date: its label runs straight into the full-width space.
    EXPECT_EQ(three.Text, "[カテゴリ]カテゴリ2　[会社名]広告主a002\r\n"
                          "[開始日]2005/01/01　[終了日]　[契約日]2004/12/20\r\n"
                          "一つ目の文。二つ目の文。");

    const GridProgramDetail::Detail one = DetailOf("s00001");
    EXPECT_EQ(one.Url, "https://one.example/");
    EXPECT_EQ(one.Text, "[カテゴリ]カテゴリ1　[会社名]広告主a001\r\n"
                        "[開始日]2005/01/01　[終了日]2006/12/31　[契約日]2004/12/20\r\n");
}

TEST_F(ProgramDetails, AProgramWithoutADescriptionFileShowsTheTwoLinesOnly) {
    for (const QString proId : {"s00003", ".."}) {
        const GridProgramDetail::Detail detail = DetailOf(proId);
        EXPECT_TRUE(detail.Url.isEmpty()) << proId.toStdString();
        EXPECT_TRUE(detail.Text.endsWith("[契約日]2004/12/20\r\n")) << detail.Text.toStdString();
        EXPECT_FALSE(detail.Message);
    }
    const GridProgramDetail::Detail unreadable = DetailOf("s00004");
    EXPECT_TRUE(unreadable.Url.isEmpty());
    EXPECT_TRUE(unreadable.Text.endsWith("[契約日]2004/12/20\r\n"));
    EXPECT_TRUE(unreadable.Message);
}

TEST_F(ProgramDetails, AClickThatNamesNoProgramShowsNothing) {
    const ReportGrid programs = ReportViews::BuildProgramTotalsView(*Store);
    ReportGrid unknown = programs;
    unknown.SetText(1, 2, "s99999");
    // Without this sale the month by day would have no row 1, and its case would only repeat the
    // one past the last row.
    Add(*Store, Day{.ProID = "s00001", .ActDate = "2005/01/17", .Uriage = 5});
    const ReportGrid days = ReportViews::BuildMonthByDayView(*Store, "2005/01");
    ReportGrid headerOnly;
    headerOnly.Reset(1, 3, 0);
    headerOnly.SetText(0, 0, "広告名");

    const struct {
        const char* Case;
        const ReportGrid& Grid;
        int Row;
    } cases[] = {
        {"header row", programs, 0},     {"no row", programs, -1},  {"past the last row", programs, 99},
        {"unknown program", unknown, 1}, {"month by day", days, 1}, {"header only", headerOnly, 1},
    };
    for (const auto& c : cases) {
        const GridProgramDetail::Detail detail = DetailOf(c.Grid, c.Row);
        EXPECT_TRUE(detail.Url.isEmpty() && detail.Text.isEmpty()) << c.Case;
    }
}

} // namespace
