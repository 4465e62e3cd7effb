#include "platform/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

mode_t ModeOf(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

void Make(const QString& path, mode_t mode, bool folder = false) {
    if (folder)
        ASSERT_TRUE(QDir().mkpath(path));
    else {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

} // namespace

// What a cp of a store and its journal into a shared folder leaves: every file that holds a login
// or a sale, and the program's own folders at their top, become the user's alone; nothing below
// them, nothing through a link, and nothing that was private already is touched or named.
TEST(PrivateFiles, ACopiedInFolderIsMadePrivateAtItsTopOnly) {
    QTemporaryDir root;
    const QString home = root.filePath(QStringLiteral("home"));
    const QString folder = root.filePath(QStringLiteral("perukion/"));
    Make(home, 0755, true);
    Make(folder, 0755, true);
    const QDir dir(folder);
    for (const char* name : {"afdata.mdb", "afdata.mdb-wal", "afdata.mdb-shm", "dl.csv", "cnt.txt"})
        Make(dir.filePath(QString::fromLatin1(name)), 0644);
    Make(dir.filePath(QStringLiteral("perukion.ini")), 0600);
    Make(dir.filePath(QStringLiteral("data")), 0755, true);
    Make(dir.filePath(QStringLiteral("data/AD1")), 0755, true);
    Make(dir.filePath(QStringLiteral("browser-profile")), 0750, true);
    // A link in the folder must not turn the chmod onto the file it names.
    const QString outside = root.filePath(QStringLiteral("outside.txt"));
    Make(outside, 0644);
    ASSERT_TRUE(QFile::link(outside, dir.filePath(QStringLiteral("buf_afdata.mdb"))));

    const PrivateFiles::Outcome outcome = PrivateFiles::Secure(folder, ::geteuid(), home);
    EXPECT_FALSE(outcome.Message);
    EXPECT_TRUE(outcome.Unchangeable.isEmpty());
    EXPECT_EQ(outcome.Tightened, (QStringList{QDir::toNativeSeparators(QDir(folder).absolutePath()),
                                              QStringLiteral("afdata.mdb"), QStringLiteral("afdata.mdb-wal"),
                                              QStringLiteral("afdata.mdb-shm"), QStringLiteral("dl.csv"),
                                              QStringLiteral("cnt.txt"), QStringLiteral("data/"),
                                              QStringLiteral("browser-profile/")}));
    EXPECT_EQ(ModeOf(folder), 0700u);
    EXPECT_EQ(ModeOf(dir.filePath(QStringLiteral("afdata.mdb"))), 0600u);
    EXPECT_EQ(ModeOf(dir.filePath(QStringLiteral("afdata.mdb-shm"))), 0600u);
    EXPECT_EQ(ModeOf(dir.filePath(QStringLiteral("data"))), 0700u);
    EXPECT_EQ(ModeOf(dir.filePath(QStringLiteral("data/AD1"))), 0755u);
    EXPECT_EQ(ModeOf(outside), 0644u);
    EXPECT_TRUE(outcome.TightenedText().contains(QStringLiteral("afdata.mdb-wal")));

    // Said once: the next start finds nothing to do.
    EXPECT_TRUE(PrivateFiles::Secure(folder, ::geteuid(), home).Tightened.isEmpty());

    // The home folder itself is the user's to open to others; the program's files in it are not.
    Make(home + QStringLiteral("/dl.csv"), 0644);
    const PrivateFiles::Outcome atHome = PrivateFiles::Secure(home, ::geteuid(), home);
    EXPECT_EQ(atHome.Tightened, QStringList{QStringLiteral("dl.csv")});
    EXPECT_EQ(ModeOf(home), 0755u);
}

// The store of another account could be read and changed by that account: it is refused with the
// reason, and nothing of the folder is changed. The owner is told apart by the user given, so that
// the test needs no second account.
TEST(PrivateFiles, AStoreOfAnotherAccountIsRefused) {
    QTemporaryDir folder;
    Make(folder.filePath(QStringLiteral("afdata.mdb")), 0644);
    const PrivateFiles::Outcome outcome =
        PrivateFiles::Secure(folder.path() + u'/', ::geteuid() + 1, QDir::homePath());
    ASSERT_TRUE(outcome.Message);
    EXPECT_TRUE(outcome.Message->contains(QStringLiteral("ほかのアカウント")))
        << outcome.Message->toStdString();
    EXPECT_TRUE(outcome.Tightened.isEmpty());
    EXPECT_EQ(ModeOf(folder.filePath(QStringLiteral("afdata.mdb"))), 0644u);
}

// Where chmod cannot work (here a read-only mount; a FAT stick alike) the file is named as still
// open to others, and nothing is claimed as tightened.
TEST(PrivateFiles, WhatCannotBeChangedIsNamedAsSuch) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "a file system of its own needs root";
    QTemporaryDir mountPoint;
    if (QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"),
                                                    QStringLiteral("tmpfs"), mountPoint.path()}) != 0)
        GTEST_SKIP() << "tmpfs cannot be mounted here";
    Make(mountPoint.filePath(QStringLiteral("dl.csv")), 0644);
    ASSERT_EQ(::chmod(QFile::encodeName(mountPoint.path()).constData(), 0700), 0);
    ASSERT_EQ(QProcess::execute(QStringLiteral("mount"),
                                {QStringLiteral("-o"), QStringLiteral("remount,ro"), mountPoint.path()}),
              0);
    const PrivateFiles::Outcome outcome =
        PrivateFiles::Secure(mountPoint.path() + u'/', ::geteuid(), QDir::homePath());
    QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), mountPoint.path()});
    EXPECT_TRUE(outcome.Tightened.isEmpty());
    EXPECT_EQ(outcome.Unchangeable, QStringList{QStringLiteral("dl.csv")});
    EXPECT_TRUE(outcome.UnchangeableText().contains(QStringLiteral("dl.csv")));
}
