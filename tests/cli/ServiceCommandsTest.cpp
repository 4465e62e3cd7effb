/*
 * Takes one report file of another service through the command line tool: refused without a column
 * mapping, then mapped, imported, refused as a repeat, forced, and viewed. The steps share one
 * program folder and build on each other, so their order is part of the test.
 */
#include "support/CliTool.h"
#include "support/TempProgramFolder.h"

#include <gtest/gtest.h>

TEST(ServiceCommands, AFileIsRefusedUntilMappedThenImportedOnceAndViewed) {
    TempProgramFolder home;
    const QString file = QStringLiteral(PERUKION_TEST_DATA "/services/utf16_tab_usd.tsv");
    // Puts the same --home in front of every call, which is what carries the mapping and the
    // imported rows from one run to the next.
    const auto cli = [&](QStringList arguments) {
        return RunCli(QStringList{QStringLiteral("--home"), home.Path()} + arguments);
    };
    const ToolRun unmapped = cli({QStringLiteral("import-other"), QStringLiteral("amazonecom"), file});
    EXPECT_EQ(unmapped.ExitCode, 1);
    EXPECT_TRUE(unmapped.Err.contains(QStringLiteral("列の割当てがありません")))
        << unmapped.Err.toStdString();
    // a8net is not accepted as a service here, whatever the file.
    EXPECT_EQ(cli({QStringLiteral("import-other"), QStringLiteral("a8net"), file}).ExitCode, 1);

    // The options name columns of the file, except that --confirmed and --rejected give values
    // found in the status column.
    const ToolRun mapped =
        cli({QStringLiteral("mapping"), QStringLiteral("amazonecom"), file, QStringLiteral("--date"),
             QStringLiteral("Date"), QStringLiteral("--date-format"), QStringLiteral("M-d-yyyy"),
             QStringLiteral("--name"), QStringLiteral("Item Name"), QStringLiteral("--reward"),
             QStringLiteral("Earnings"), QStringLiteral("--status"), QStringLiteral("Status"),
             QStringLiteral("--confirmed"), QStringLiteral("Shipped"), QStringLiteral("--rejected"),
             QStringLiteral("Returned"), QStringLiteral("--currency"), QStringLiteral("USD")});
    EXPECT_EQ(mapped.ExitCode, 0) << mapped.Err.toStdString();
    const ToolRun shown = cli({QStringLiteral("mapping"), QStringLiteral("amazonecom"), file});
    EXPECT_TRUE(shown.Out.contains(QStringLiteral("--currency\tUSD\n"))) << shown.Out.toStdString();
    // A column the file lacks is refused. The import that follows still needs the earlier mapping,
    // so this attempt must not damage it.
    const ToolRun wrong = cli({QStringLiteral("mapping"), QStringLiteral("amazonecom"), file,
                               QStringLiteral("--name"), QStringLiteral("Title")});
    EXPECT_EQ(wrong.Err, QStringLiteral("名前の列「Title」がファイルにありません。\n"));

    const ToolRun imported = cli({QStringLiteral("import-other"), QStringLiteral("amazonecom"), file});
    EXPECT_EQ(imported.ExitCode, 0) << imported.Err.toStdString();
    EXPECT_EQ(cli({QStringLiteral("import-other"), QStringLiteral("amazonecom"), file}).ExitCode, 1);
    EXPECT_EQ(
        cli({QStringLiteral("import-other"), QStringLiteral("amazonecom"), file, QStringLiteral("--force")})
            .ExitCode,
        0);

    const ToolRun years =
        cli({QStringLiteral("view"), QStringLiteral("services"), QStringLiteral("--years")});
    // Read after the forced repeat, so a change in how --force treats the rows already there would
    // show in these totals.
    EXPECT_EQ(
        years.Out,
        QStringLiteral(
            "年月\tAmazon.com 確定(USD)\tAmazon.com 未確定(USD)\t確定合計(USD)\t未確定合計(USD)\t合計(USD)\n"
            "2024年 合計\t13.33\t0.00\t13.33\t0.00\t13.33\n"));
    const ToolRun month = cli({QStringLiteral("view"), QStringLiteral("service-month"),
                               QStringLiteral("amazonecom"), QStringLiteral("202402")});
    // "Returned" was mapped as rejected and is shown as 否認; the date appears year first although
    // the file is read as M-d-yyyy.
    EXPECT_TRUE(month.Out.contains(QStringLiteral("2024/02/01\tUSB-C Cable\t\t-0.99\t否認\t")))
        << month.Out.toStdString();
}
