#include "platform/RunFolder.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// A run folder as a process that has ended would have left it: its marker names that process.
QString LeftBy(const QDir& temp, const QString& name, const QByteArray& marker) {
    const QString path = temp.filePath(name);
    EXPECT_TRUE(QDir().mkpath(path + QStringLiteral("/profile/cache")));
    QFile file(path + u'/' + QString::fromLatin1(RunFolder::MarkerName()));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(marker);
    QFile cookie(path + QStringLiteral("/profile/cookies.sqlite"));
    EXPECT_TRUE(cookie.open(QIODevice::WriteOnly));
    return path;
}

// The marker of a process that ran and is gone.
QByteArray EndedProcessMarker() {
    QProcess ended;
    ended.start(QStringLiteral("/bin/true"), {});
    EXPECT_TRUE(ended.waitForFinished(10000));
    const QList<QByteArray> mine = RunFolder::MarkerForThisProcess().trimmed().split(' ');
    return mine.at(0) + ' ' + QByteArray::number(ended.processId()) + ' ' + mine.at(2) + ' ' + mine.at(3) +
           '\n';
}

} // namespace

// Only what a run of this user left and whose process is gone is removed: not a running process's
// folder, not one without a marker, not one reached through a link, and nothing the link names.
TEST(RunFolder, TheNextRunRemovesOnlyTheFoldersOfEndedRuns) {
    QTemporaryDir temp;
    const QDir dir(temp.path());
    const QString ended = LeftBy(dir, QStringLiteral("perukion-fetch-ended"), EndedProcessMarker());
    QByteArray earlierBoot = RunFolder::MarkerForThisProcess();
    earlierBoot.replace(earlierBoot.lastIndexOf(' ') + 1, 4, "0000");
    const QString rebooted = LeftBy(dir, QStringLiteral("perukion-fetch-firefox-rebooted"), earlierBoot);
    const QString running =
        LeftBy(dir, QStringLiteral("perukion-fetch-running"), RunFolder::MarkerForThisProcess());
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("perukion-fetch-unmarked"))));
    QTemporaryDir elsewhere;
    const QString target = LeftBy(QDir(elsewhere.path()), QStringLiteral("target"), EndedProcessMarker());
    ASSERT_TRUE(QFile::link(target, dir.filePath(QStringLiteral("perukion-fetch-link"))));

    EXPECT_EQ(RunFolder::RemoveStale(temp.path()), 2);
    EXPECT_FALSE(QFileInfo::exists(ended));
    EXPECT_FALSE(QFileInfo::exists(rebooted));
    EXPECT_TRUE(QFileInfo::exists(running + QStringLiteral("/profile/cookies.sqlite")));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("perukion-fetch-unmarked"))));
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("perukion-fetch-link"))).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(target + QStringLiteral("/profile/cookies.sqlite")));
}

// A folder of this run is private, marked, and gone with the object or with RemoveAllNow, the
// call that a signal handler makes before the process ends at once; a link inside is removed as
// a link, never followed.
TEST(RunFolder, IsPrivateAndRemovedWithoutFollowingLinks) {
    QTemporaryDir kept;
    QFile keptFile(kept.filePath(QStringLiteral("keep.txt")));
    ASSERT_TRUE(keptFile.open(QIODevice::WriteOnly));
    keptFile.close();
    QString first;
    {
        RunFolder folder(QStringLiteral("perukion-test"));
        ASSERT_TRUE(folder.IsValid());
        first = folder.Path();
        EXPECT_EQ(QFile::permissions(first) & 0x0077, 0);
        EXPECT_TRUE(QFileInfo::exists(first + u'/' + QString::fromLatin1(RunFolder::MarkerName())));
        ASSERT_TRUE(QFile::link(kept.path(), first + QStringLiteral("/link")));
    }
    EXPECT_FALSE(QFileInfo::exists(first));
    EXPECT_TRUE(QFileInfo::exists(kept.filePath(QStringLiteral("keep.txt"))));

    RunFolder second(QStringLiteral("perukion-test"));
    ASSERT_TRUE(QDir().mkpath(second.Path() + QStringLiteral("/a/b/c")));
    RunFolder::RemoveAllNow();
    EXPECT_FALSE(QFileInfo::exists(second.Path()));
}
