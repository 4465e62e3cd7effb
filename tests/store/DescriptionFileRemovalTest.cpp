#include "store/DescriptionFileRemoval.h"
#include "store/DescriptionFiles.h"
#include "support/TempProgramFolder.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>
#include <gtest/gtest.h>

namespace {

QString AdvertiserName(int index) {
    return QStringLiteral("a%1").arg(index);
}

// Program p of each advertiser: a<index>/p<index>_<p>.txt.
std::pair<QString, QString> OwnedProgram(int advertiser, int program) {
    return {AdvertiserName(advertiser), QStringLiteral("p%1_%2").arg(advertiser).arg(program)};
}

void WriteDescription(const QString& folder, const std::pair<QString, QString>& program) {
    ASSERT_EQ(DescriptionFiles::Write(folder, program.first, program.second, QStringLiteral("https://e/"),
                                      QStringLiteral("d")),
              std::nullopt);
}

QString DescriptionPath(const QString& folder, const std::pair<QString, QString>& program) {
    return *DescriptionFiles::FilePath(folder, program.first, program.second);
}

// The folders beside data/ that the removal made, waited for until the process deleting them is
// done (bounded).
QStringList Leftovers(const QString& folder) {
    const QDeadlineTimer deadline(20000);
    QStringList left;
    do {
        left = QDir(folder).entryList({QStringLiteral("data-*")}, QDir::Dirs | QDir::Hidden);
        if (left.isEmpty())
            break;
        QThread::msleep(20);
    } while (!deadline.hasExpired());
    return left;
}

} // namespace

// Few advertisers gone (their folders move one by one) and many with few staying (data/ itself
// moves and the staying folders move back): either way exactly the removed programs' files leave
// data/, a staying advertiser keeps its other files, and nothing is left beside data/.
TEST(DescriptionFileRemoval, TakesOutTheRemovedProgramsFilesAndKeepsTheOthers) {
    for (const int goneCount : {3, 200}) {
        SCOPED_TRACE(goneCount);
        TempProgramFolder home(false);
        // Advertisers 0 … goneCount-1 leave with both their programs; advertisers 1000 and 1001
        // stay, 1000 losing one of its two programs, 1001 losing none.
        QList<std::pair<QString, QString>> removed;
        QSet<QString> gone;
        for (int a = 0; a < goneCount; ++a) {
            for (int p = 0; p < 2; ++p) {
                WriteDescription(home.Path(), OwnedProgram(a, p));
                removed.append(OwnedProgram(a, p));
            }
            gone.insert(AdvertiserName(a));
        }
        for (const int a : {1000, 1001}) {
            for (int p = 0; p < 2; ++p)
                WriteDescription(home.Path(), OwnedProgram(a, p));
        }
        removed.append(OwnedProgram(1000, 0));
        // A program named twice, or one whose file is already gone, is no problem.
        removed.append(OwnedProgram(1000, 0));
        removed.append(OwnedProgram(1001, 7));

        EXPECT_EQ(DescriptionFileRemoval::Run(home.Path(), removed, gone), QStringList());
        for (const auto& program : removed)
            EXPECT_FALSE(QFile::exists(DescriptionPath(home.Path(), program)))
                << program.second.toStdString();
        EXPECT_FALSE(QFile::exists(home.File(QStringLiteral("data/a0"))));
        for (const auto& program : {OwnedProgram(1000, 1), OwnedProgram(1001, 0), OwnedProgram(1001, 1)})
            EXPECT_TRUE(QFile::exists(DescriptionPath(home.Path(), program))) << program.second.toStdString();
        EXPECT_EQ(QDir(home.File(QStringLiteral("data"))).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
                  (QStringList{QStringLiteral("a1000"), QStringLiteral("a1001")}));
        EXPECT_EQ(Leftovers(home.Path()), QStringList());
    }
}

// A run killed while data/ had moved aside: the next one puts back what data/ lacks before it
// deletes anything, and never replaces a file that data/ holds again.
TEST(DescriptionFileRemoval, PutsBackWhatAKilledRunLeftMidway) {
    TempProgramFolder home(false);
    WriteDescription(home.Path(), OwnedProgram(1, 0));
    WriteDescription(home.Path(), OwnedProgram(2, 0));
    const QString moving = home.File(QStringLiteral("data-moving-abc123"));
    ASSERT_TRUE(QDir().mkpath(moving));
    ASSERT_TRUE(QDir().rename(home.File(QStringLiteral("data")), moving + QStringLiteral("/data")));
    // Advertiser 2 was written again meanwhile: data/ keeps its own.
    WriteDescription(home.Path(), OwnedProgram(2, 0));
    QFile newer(DescriptionPath(home.Path(), OwnedProgram(2, 0)));
    ASSERT_TRUE(newer.open(QIODevice::WriteOnly));
    newer.write("newer");
    newer.close();

    DescriptionFileRemoval::Recover(home.Path());
    EXPECT_TRUE(QFile::exists(DescriptionPath(home.Path(), OwnedProgram(1, 0))));
    QFile kept(DescriptionPath(home.Path(), OwnedProgram(2, 0)));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "newer");
    EXPECT_EQ(Leftovers(home.Path()), QStringList());
}
