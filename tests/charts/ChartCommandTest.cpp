/*
 * Runs the command line tool's chart command against a filled store and checks the files it leaves
 * behind. The accepted runs come first and write numbered PNGs to a folder outside the program
 * folder; the refused runs then reuse the first of those PNGs as a file that must not be
 * overwritten.
 */
#include "ChartStore.h"
#include "support/CliTool.h"
#include "support/FileBytes.h"
#include "support/TempProgramFolder.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(ChartCommand, DrawsEveryViewToAPngOfTheAskedSize) {
    TempProgramFolder home;
    ChartStore::Fill(*home.OpenStore());
    QTemporaryDir outside;
    // Months are passed as 200501 and days as 2005/01/17. Fill adds no day figures for 2005/01/19,
    // yet that view must also exit with 0 and leave ink on the image.
    const QStringList views[] = {{"months"},
                                 {"programs"},
                                 {"month-days", "200501"},
                                 {"month-programs", "200501"},
                                 {"day", "2005/01/17"},
                                 {"day", "2005/01/19"}};
    int index = 0;
    for (const QStringList& view : views) {
        SCOPED_TRACE(view.join(' ').toStdString());
        const QString path = outside.filePath(QStringLiteral("%1.png").arg(++index));
        const ToolRun run = RunCli(QStringList{"--home", home.Path(), "chart"} + view +
                                   QStringList{"--png", path, "--size", "500x300"});
        ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
        QImage image;
        ASSERT_TRUE(image.load(path, "PNG"));
        EXPECT_EQ(image.size(), QSize(500, 300));
        // Sampling every second pixel both ways gives 250 x 150 = 37,500 samples, so a blank image
        // of the right size still fails.
        int inked = 0;
        for (int y = 0; y < image.height(); y += 2)
            for (int x = 0; x < image.width(); x += 2)
                inked += image.pixelColor(x, y) != QColor(Qt::white);
        EXPECT_GT(inked, 200);
    }

    // This is the months chart written by the first run. Its bytes are read before the refused
    // runs so that the comparison at the end shows that none of them touched it.
    const QString existing = outside.filePath("1.png");
    const QByteArray before = FileBytes(existing);
    const struct {
        QStringList Arguments;
        const char* Says;
    } refused[] = {
        {{"months", "--png", existing}, "--force"},
        {{"months", "--png", outside.filePath("x.png"), "--size", "50x50"}, "使い方"},
        {{"months", "--png", outside.filePath("x.png"), "--size", "wide"}, "使い方"},
        {{"months"}, "使い方"},
        {{"periods", "--png", outside.filePath("x.png")}, "使い方"},
        {{"months", "--png", home.File("x.png")}, ""},
    };
    for (const auto& c : refused) {
        const ToolRun run = RunCli(QStringList{"--home", home.Path(), "chart"} + c.Arguments);
        EXPECT_EQ(run.ExitCode, 1) << c.Arguments.join(' ').toStdString();
        EXPECT_TRUE(run.Err.contains(QString::fromUtf8(c.Says))) << run.Err.toStdString();
    }
    QFile file(existing);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    EXPECT_FALSE(QFile::exists(outside.filePath("x.png")));
    EXPECT_FALSE(QFile::exists(home.File("x.png")));
}
