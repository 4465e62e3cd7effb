/*
 * Checks the two ways a report reaches the import window besides a drop, the file dialog and a
 * finished download, and how a download is put into its folder. The window tests queue the dialog
 * answers, click or call the window, then compare the messages and the path it shows. The delivery
 * test needs no window: it works on real files in a temporary folder, and its cases build on the
 * files that earlier ones left there.
 */
#include "InportWindowFixture.h"

#include "program/DownloadDelivery.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

TEST_F(InportWindowTest, AChosenFileGoesTheWayOfADropAndACancelChangesNothing) {
    AppSettings.DownloadFolder = Home.File(QStringLiteral("downloads"));
    QPushButton* choose = Window().cmdSelectFile;
    ASSERT_NE(choose, nullptr);
    EXPECT_EQ(choose->text(), QStringLiteral("ファイルを選択…"));

    // The answer is queued before the click, because the click opens the dialog and handles the
    // choice before it returns.
    Dialogs.FileAnswers = {Fixture(QStringLiteral("REPORT.CSV"))};
    QTest::mouseClick(choose, Qt::LeftButton);
    ASSERT_EQ(Dialogs.FileQuestions.size(), 1);
    EXPECT_EQ(Dialogs.FileQuestions[0].StartFolder, AppSettings.DownloadFolder);
    EXPECT_TRUE(Dialogs.FileQuestions[0].Filter.contains(QStringLiteral("*.csv")));
    EXPECT_TRUE(ShowsPath(Fixture(QStringLiteral("REPORT.CSV"))));

    Dialogs.FileAnswers = {QString()}; // the user cancels
    QTest::mouseClick(choose, Qt::LeftButton);
    EXPECT_TRUE(ShowsPath(Fixture(QStringLiteral("REPORT.CSV"))));
    EXPECT_TRUE(Dialogs.Messages.isEmpty());

    // A chosen file with another header gets the drop's refusal, and the earlier file stays.
    Dialogs.FileAnswers = {Fixture(QStringLiteral("header_missing_name.csv"))};
    QTest::mouseClick(choose, Qt::LeftButton);
    ASSERT_EQ(Dialogs.Messages.size(), 1);
    EXPECT_TRUE(ShowsPath(Fixture(QStringLiteral("REPORT.CSV"))));
}

TEST_F(InportWindowTest, ADownloadedReportIsTakenAndOtherFilesAreLeftAlone) {
    // A .txt file is passed over in silence. The .csv with a wrong header at the end of this test
    // does bring a message.
    Window().TakeDownloadedFile(Fixture(QStringLiteral("report.txt")));
    EXPECT_TRUE(Window().lblPass->text().isEmpty());
    EXPECT_TRUE(Dialogs.Messages.isEmpty());

    Window().TakeDownloadedFile(Fixture(QStringLiteral("REPORT.CSV")));
    EXPECT_TRUE(ShowsPath(Fixture(QStringLiteral("REPORT.CSV"))));
    EXPECT_EQ(Window().lblState->text(),
              QStringLiteral("ダウンロードされたファイルを受け取りました: REPORT.CSV\r\n"
                             "【CSVファイルのセット】を押して、データをセットしてください。"));

    Window().TakeDownloadedFile(Fixture(QStringLiteral("header_missing_name.csv")));
    ASSERT_EQ(Dialogs.Messages.size(), 1);
    EXPECT_TRUE(ShowsPath(Fixture(QStringLiteral("REPORT.CSV"))));
}

TEST(DownloadDelivery, AFinishedDownloadNeverReplacesAFileAndStaysInItsFolder) {
    QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("Downloads"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const auto download = [&](const QString& guid) {
        QFile file(root.filePath(guid));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // The content is the download's own id, so reading it back after delivery proves which
        // file arrived.
        file.write(guid.toUtf8());
        return root.filePath(guid);
    };
    // The order matters, as all cases share one folder: the second report.csv meets the first and
    // becomes report (1).csv, the third report (2).csv. The number goes before the extension, or
    // at the end of a name without one. Folders in a suggested name are dropped with either slash,
    // so ../../escape.csv lands in the folder as escape.csv.
    const struct {
        const char* Suggested;
        const char* Delivered;
    } cases[] = {
        {"report.csv", "report.csv"},
        {"report.csv", "report (1).csv"},
        {"report.csv", "report (2).csv"},
        {"../../escape.csv", "escape.csv"},
        {"a\\b\\c.csv", "c.csv"},
        {"", "download"},
        {"noext", "noext"},
        {"noext", "noext (1)"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Suggested);
        const QString guid = QStringLiteral("guid-%1").arg(++n);
        const DownloadDelivery::Delivered delivered =
            DownloadDelivery::Deliver(download(guid), QString::fromUtf8(c.Suggested), folder);
        ASSERT_FALSE(delivered.Message);
        EXPECT_EQ(delivered.Path, QDir(folder).filePath(QString::fromUtf8(c.Delivered)));
        QFile file(delivered.Path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), guid.toUtf8());
        // The download is moved, not copied: nothing stays behind under its id.
        EXPECT_FALSE(QFile::exists(root.filePath(guid)));
    }

    // Only the desktop's own folder is made when missing; one the settings name must be there.
    EXPECT_FALSE(DownloadDelivery::Prepare({root.filePath(QStringLiteral("made")), true}));
    EXPECT_TRUE(QDir(root.filePath(QStringLiteral("made"))).exists());
    // Here Prepare must return a problem, where the call before it returned none.
    EXPECT_TRUE(DownloadDelivery::Prepare({root.filePath(QStringLiteral("named")), false}));
    EXPECT_FALSE(QDir(root.filePath(QStringLiteral("named"))).exists());
}
