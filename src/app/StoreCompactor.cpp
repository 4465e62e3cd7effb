#include "app/StoreCompactor.h"

#include "platform/ProgramFolder.h"
#include "store/StoreDb.h"
#include "store/StoreError.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <cstdio>

namespace StoreCompactor {

namespace {

bool CopyIsSound(const QString& path, const QString& databasePassword) {
    StoreDb::OpenResult copy = StoreDb::Open(path, databasePassword);
    if (!copy.Store)
        return false;
    try {
        QSqlQuery check = copy.Store->Run(QStringLiteral("PRAGMA integrity_check"));
        const bool sound = check.next() && check.value(0).toString() == QStringLiteral("ok");
        check.finish();
        // Folds the copy's write-ahead log back into the file before it is renamed.
        copy.Store->Run(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        copy.Store->Run(QStringLiteral("PRAGMA journal_mode=DELETE"));
        return sound;
    } catch (const StoreError&) {
        return false;
    }
}

} // namespace

bool Compact(const QString& programFolder, const QString& databasePassword) {
    const QString storePath = ProgramFolder::StorePath(programFolder);
    const QString copyPath = ProgramFolder::CompactionPath(programFolder);
    // VACUUM INTO would refuse an existing file as well; a leftover copy stays as it is.
    if (QFileInfo::exists(copyPath))
        return false;
    {
        StoreDb::OpenResult source = StoreDb::Open(storePath, databasePassword);
        if (!source.Store)
            return false;
        try {
            source.Store->Run(QStringLiteral("VACUUM INTO ?"), {copyPath});
        } catch (const StoreError&) {
            return false;
        }
    }
    if (!CopyIsSound(copyPath, databasePassword))
        return false;
    QFile::setPermissions(copyPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return std::rename(QFile::encodeName(copyPath).constData(), QFile::encodeName(storePath).constData()) ==
           0;
}

} // namespace StoreCompactor
