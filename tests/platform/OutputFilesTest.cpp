/*
 * Exercises, on a real temporary directory tree, the check that classifies an output path, the
 * prompt that acts on its verdict, and the writer that puts the bytes in place. The check sorts a
 * path into new, existing or refused; the prompt turns that into silence, an OK/Cancel question or
 * a plain message. The writer goes through open, write and commit, and the target changes only at
 * a successful commit. Open and commit return an optional error text, so an empty optional means
 * success and the assertions on them read inverted. The tests use POSIX calls for links, modes and
 * limits.
 */
#include "platform/OutputFileCheck.h"
#include "platform/OutputFilePrompt.h"
#include "platform/SafeFileWriter.h"
#include "support/FileBytes.h"
#include "support/RecordingDialogs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A failed assertion here returns from this helper only, so the calling test carries on. The bytes
// reach the disk when the QFile is destroyed at the end of the function.
void Write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Keeps just the permission bits, and follows symbolic links because it uses stat. A failed stat
// gives 0, which matches none of the modes the tests expect.
mode_t Mode(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 0777 : 0;
}

// Hidden entries are included so that a leftover temporary file with a leading dot would show up
// in the comparison.
QStringList Entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// A program folder with its store, a folder of description files and a lock, and a folder of
// the user's own beside it.
class OutputFiles : public ::testing::Test {
protected:
    // Creating the nested folder first also creates the program folder, which the store file
    // needs.
    void SetUp() override {
        ASSERT_TRUE(QDir().mkpath(Program() + QStringLiteral("data/ADID")));
        Write(Program() + QStringLiteral("afdata.mdb"), "store");
        Write(Program() + QStringLiteral("data/ADID/1.txt"), "description");
        ASSERT_TRUE(QDir().mkpath(User()));
    }
    // Both folder paths end in a slash, so tests append relative names directly.
    QString Program() const { return Root.path() + QStringLiteral("/program/"); }
    QString User() const { return Root.path() + QStringLiteral("/user/"); }

    // googletest builds a new fixture for each test, so each one gets its own tree, removed with
    // this member.
    QTemporaryDir Root;
};

TEST_F(OutputFiles, CheckRefusesEveryWayIntoTheProgramFolder) {
    Write(User() + QStringLiteral("old.pdf"), "old");
    ASSERT_EQ(::symlink(QFile::encodeName(Program()).constData(),
                        QFile::encodeName(User() + QStringLiteral("linked")).constData()),
              0);
    ASSERT_EQ(::symlink(QFile::encodeName(Program() + QStringLiteral("afdata.mdb")).constData(),
                        QFile::encodeName(User() + QStringLiteral("store.pdf")).constData()),
              0);
    // A hard link has no target path to resolve: it is an ordinary name in the user's folder that
    // shares its inode with the program's file. That is why its row expects a different message
    // from the symbolic links.
    ASSERT_EQ(::link(QFile::encodeName(Program() + QStringLiteral("data/ADID/1.txt")).constData(),
                     QFile::encodeName(User() + QStringLiteral("hard.pdf")).constData()),
              0);
    ASSERT_EQ(::symlink("nowhere", QFile::encodeName(User() + QStringLiteral("dangling.pdf")).constData()),
              0);
    // Opening a FIFO for writing blocks until a reader appears, so a check that opened the path
    // this way would hang here.
    ASSERT_EQ(::mkfifo(QFile::encodeName(User() + QStringLiteral("fifo.pdf")).constData(), 0600), 0);

    const struct {
        QString Path;
        OutputFileCheck::Verdict Expected;
        const char* Message; // a part of the refusal
    } cases[] = {
        {User() + QStringLiteral("new.pdf"), OutputFileCheck::Verdict::New, ""},
        {User() + QStringLiteral("old.pdf"), OutputFileCheck::Verdict::Existing, ""},
        {Program() + QStringLiteral("afdata.mdb"), OutputFileCheck::Verdict::Refused, "フォルダの中"},
        {Program() + QStringLiteral("new.pdf"), OutputFileCheck::Verdict::Refused, "フォルダの中"},
        {User() + QStringLiteral("../program/data/x.pdf"), OutputFileCheck::Verdict::Refused, "フォルダの中"},
        {User() + QStringLiteral("linked/afdata.mdb"), OutputFileCheck::Verdict::Refused, "フォルダの中"},
        {User() + QStringLiteral("linked/new.pdf"), OutputFileCheck::Verdict::Refused, "フォルダの中"},
        {User() + QStringLiteral("store.pdf"), OutputFileCheck::Verdict::Refused, "フォルダの中"},
        {User() + QStringLiteral("hard.pdf"), OutputFileCheck::Verdict::Refused, "使うファイル"},
        {User() + QStringLiteral("dangling.pdf"), OutputFileCheck::Verdict::Refused, "リンク先"},
        {User() + QStringLiteral("fifo.pdf"), OutputFileCheck::Verdict::Refused, "通常のファイルではない"},
        {QStringLiteral("/dev/full"), OutputFileCheck::Verdict::Refused, "通常のファイルではない"},
        {User(), OutputFileCheck::Verdict::Refused, "フォルダには"},
        {User() + QStringLiteral("no/such/x.pdf"), OutputFileCheck::Verdict::Refused, "フォルダがありません"},
        {QString(), OutputFileCheck::Verdict::Refused, "名前がありません"},
    };
    const OutputFileCheck check(Program());
    for (const auto& c : cases) {
        const OutputFileCheck::Result result = check.Check(c.Path);
        EXPECT_EQ(result.Kind, c.Expected) << c.Path.toStdString();
        EXPECT_TRUE(result.Message.contains(QString::fromUtf8(c.Message))) << result.Message.toStdString();
    }
}

TEST_F(OutputFiles, PromptAsksBeforeReplacingAndExplainsRefusals) {
    Write(User() + QStringLiteral("old.pdf"), "old");
    const OutputFileCheck check(Program());
    RecordingDialogs dialogs;
    EXPECT_TRUE(OutputFilePrompt::Confirm(dialogs, check, User() + QStringLiteral("new.pdf"),
                                          QStringLiteral("印刷")));
    EXPECT_TRUE(dialogs.Messages.isEmpty());

    // Cancel must make the first confirmation false and OK the second one true, for the same
    // existing file.
    dialogs.MessageAnswers = {UserDialogs::Answer::Cancel, UserDialogs::Answer::Ok};
    EXPECT_FALSE(OutputFilePrompt::Confirm(dialogs, check, User() + QStringLiteral("old.pdf"),
                                           QStringLiteral("印刷")));
    EXPECT_TRUE(OutputFilePrompt::Confirm(dialogs, check, User() + QStringLiteral("old.pdf"),
                                          QStringLiteral("印刷")));
    // Two messages in total show that the new file raised no question and the existing one raised
    // one per call. The size is asserted first because the indexing below depends on it.
    ASSERT_EQ(dialogs.Messages.size(), 2);
    EXPECT_TRUE(dialogs.Messages.at(0).Text.contains(QStringLiteral("上書きしますか")));
    EXPECT_EQ(dialogs.Messages.at(0).ButtonKind, UserDialogs::Buttons::OkCancel);

    // A refusal offers only an OK button, and the result is false with no choice to override it.
    EXPECT_FALSE(OutputFilePrompt::Confirm(dialogs, check, Program() + QStringLiteral("afdata.mdb"),
                                           QStringLiteral("印刷")));
    ASSERT_EQ(dialogs.Messages.size(), 3);
    EXPECT_EQ(dialogs.Messages.at(2).ButtonKind, UserDialogs::Buttons::Ok);
    EXPECT_EQ(FileBytes(Program() + QStringLiteral("afdata.mdb")), "store");
}

TEST_F(OutputFiles, WriterPutsAWholeFileInPlaceOrNothing) {
    const QString path = User() + QStringLiteral("report.pdf");
    {
        SafeFileWriter file(path);
        ASSERT_FALSE(file.Open());
        EXPECT_EQ(file.write("first"), 5);
        EXPECT_FALSE(QFile::exists(path)); // nothing shows before the commit
        const std::optional<QString> failed = file.Commit();
        ASSERT_FALSE(failed) << failed->toStdString();
    }
    EXPECT_EQ(FileBytes(path), "first");
    // The umask can be read only by setting it, so it is set to 0 and put back at once. With a
    // mask of 022, the new file is expected to have mode 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(Mode(path), 0666 & ~mask);

    // With a umask of 022 a newly created file would get 0644, so finding 0640 after the
    // replacement shows that the mode was carried over.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
    {
        SafeFileWriter file(path); // not committed: the old file stays
        ASSERT_FALSE(file.Open());
        file.write("second");
    }
    EXPECT_EQ(FileBytes(path), "first");
    {
        SafeFileWriter file(path);
        ASSERT_FALSE(file.Open());
        file.write("third");
        ASSERT_FALSE(file.Commit());
    }
    EXPECT_EQ(FileBytes(path), "third");
    EXPECT_EQ(Mode(path), 0640u); // a replaced file keeps its permissions

    const QString own = Program() + QStringLiteral("dl.csv");
    // The writer accepts a path inside the program folder; refusing such paths is left to the
    // check. Owner-only access must give 0600 here.
    SafeFileWriter owner(own, SafeFileWriter::Access::OwnerOnly);
    ASSERT_FALSE(owner.Open());
    owner.write("report");
    ASSERT_FALSE(owner.Commit());
    EXPECT_EQ(Mode(own), 0600u);
    // The abandoned write and the two commits must leave no temporary file beside the report.
    EXPECT_EQ(Entries(User()), QStringList{QStringLiteral("report.pdf")});
}

TEST_F(OutputFiles, WriterReportsAFailedWriteAndLeavesTheOldFile) {
    const QString path = User() + QStringLiteral("report.pdf");
    Write(path, "old");
    // A file size limit makes a write fail the way a full disk does, without privileges.
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Exceeding the size limit raises SIGXFSZ, which ends the process by default. Ignoring it lets
    // the write fail with an error instead.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = saved;
    // Only the soft limit is lowered, since an unprivileged process could not raise the hard limit
    // again.
    limited.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    // Declared outside the block so the result can be asserted after the limit is restored. A
    // fatal assertion inside would return early and leave the whole process limited.
    std::optional<QString> failed;
    {
        SafeFileWriter file(path);
        failed = file.Open();
        if (!failed) {
            // Eight blocks of 1024 bytes make 8192, twice the limit of 4096. The results of the
            // single writes are ignored, so the failure has to come out of the commit.
            const QByteArray block(1024, 'x');
            for (int i = 0; i < 8; ++i)
                file.write(block);
            failed = file.Commit();
        }
    }
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    ASSERT_TRUE(failed);
    const QString error = *failed;
    EXPECT_TRUE(error.contains(QStringLiteral("保存できませんでした"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("上限"))) << error.toStdString();
    EXPECT_EQ(FileBytes(path), "old");
    EXPECT_EQ(Entries(User()), QStringList{QStringLiteral("report.pdf")});

    SafeFileWriter nowhere(User() + QStringLiteral("no/such/x.pdf"));
    // If opening wrongly succeeded, the fallback to an empty string would fail the expectation
    // instead of dereferencing an empty optional.
    EXPECT_TRUE(nowhere.Open().value_or(QString()).contains(QStringLiteral("フォルダがありません")));
}

TEST(SafeFileWriterText, NamesTheCauseOfEachFailure) {
    // Passing the error number in directly covers causes such as a read-only file system without
    // having to provoke them.
    const struct {
        int Errno;
        const char* Reason;
    } cases[] = {{ENOSPC, "ディスクの空きが足りません"},
                 {EACCES, "権限がありません"},
                 {EROFS, "読み取り専用"},
                 {EIO, "エラーが発生しました"}};
    for (const auto& c : cases) {
        const QString text = SafeFileWriter::DescribeFailure(QStringLiteral("/tmp/x.pdf"), c.Errno);
        EXPECT_TRUE(text.startsWith(QStringLiteral("/tmp/x.pdf を保存できませんでした。\r\n")))
            << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.Reason))) << text.toStdString();
    }
}

} // namespace
