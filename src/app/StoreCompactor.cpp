#include "app/StoreCompactor.h"

#include "platform/ProgramFolder.h"
#include "store/StoreDb.h"
#include "store/StoreError.h"

#include <QAtomicInt>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace StoreCompactor {

namespace {

qint64 PragmaValue(StoreDb& store, const char* pragma) {
    QSqlQuery query = store.Run(QString::fromLatin1(pragma));
    return query.next() ? query.value(0).toLongLong() : 0;
}

// Rows are never deleted, so a store seldom has free pages; a copy that reclaims nothing would
// only cost the exit seconds on a large store.
bool WorthCompacting(StoreDb& store) {
    const qint64 pages = PragmaValue(store, "PRAGMA page_count");
    const qint64 freePages = PragmaValue(store, "PRAGMA freelist_count");
    return pages > 0 && freePages * 1000 >= pages * FreePagesPerMille;
}

// VACUUM INTO writes a plain rollback-journal file, so the copy is checked as it is, read only,
// without the store's opening (which would switch it to WAL and back).
bool CopyIsSound(const QString& path) {
    static QAtomicInt counter;
    const QString name = QStringLiteral("perukion-compaction-%1").arg(counter.fetchAndAddRelaxed(1));
    bool sound = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery check(db);
            sound = check.exec(QStringLiteral("PRAGMA quick_check")) && check.next() &&
                    check.value(0).toString() == QStringLiteral("ok") && !check.next();
            check.finish();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return sound;
}

// The copy's contents reach the disk before its name replaces the store's.
bool SyncFile(const QString& path, int flags) {
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

} // namespace

Outcome Compact(const QString& programFolder, const QString& databasePassword) {
    const QString storePath = ProgramFolder::StorePath(programFolder);
    const QString copyPath = ProgramFolder::CompactionPath(programFolder);
    // VACUUM INTO would refuse an existing file as well; a leftover copy stays as it is.
    if (QFileInfo::exists(copyPath))
        return Outcome::Failed;
    {
        StoreDb::OpenResult source = StoreDb::Open(storePath, databasePassword);
        if (!source.Store)
            return Outcome::Failed;
        try {
            if (!WorthCompacting(*source.Store))
                return Outcome::NotNeeded;
            source.Store->Run(QStringLiteral("VACUUM INTO ?"), {copyPath});
        } catch (const StoreError&) {
            return Outcome::Failed;
        }
    }
    if (!CopyIsSound(copyPath) || !SyncFile(copyPath, O_RDWR))
        return Outcome::Failed;
    QFile::setPermissions(copyPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (std::rename(QFile::encodeName(copyPath).constData(), QFile::encodeName(storePath).constData()) != 0)
        return Outcome::Failed;
    // The new name itself is durable once the folder is.
    SyncFile(programFolder, O_RDONLY | O_DIRECTORY);
    return Outcome::Compacted;
}

} // namespace StoreCompactor
