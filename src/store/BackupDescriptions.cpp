#include "store/BackupDescriptions.h"

#include "platform/ProgramFolder.h"
#include "store/DescriptionFiles.h"
#include "store/SqliteConnection.h"
#include "store/SqliteHandle.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <memory>
#include <unistd.h>

namespace BackupDescriptions {

namespace {

bool LinkOrCopy(const QString& from, const QString& to) {
    if (::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    return QFile::copy(from, to);
}

// (ADID, ProID) of every program of a store file; nullopt when it cannot be read.
std::optional<QList<std::pair<QString, QString>>> Programs(const QString& path) {
    SqliteConnection store(path, SQLITE_OPEN_READONLY);
    sqlite3_stmt* statement = nullptr;
    if (!store.Open() || sqlite3_prepare_v2(store.Handle(), "SELECT ADID, ProID FROM TProgramMaster", -1,
                                            &statement, nullptr) != SQLITE_OK)
        return std::nullopt;
    QList<std::pair<QString, QString>> programs;
    while (sqlite3_step(statement) == SQLITE_ROW)
        programs.append(
            {QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))),
             QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 1)))});
    sqlite3_finalize(statement);
    return programs;
}

} // namespace

Linked ForCopy(const QString& copyPath, const QString& storePath, const QString& programFolder) {
    const QString data = programFolder + QStringLiteral("data");
    if (!QFileInfo(data).isDir())
        return {};
    const QString into = copyPath + QStringLiteral(".data");
    Linked linked{Carry(data, into), false};
    // A program of the copy without its file beside it: gone from data/ while the files were
    // linked, or never there.
    const std::optional<QList<std::pair<QString, QString>>> programs = Programs(copyPath);
    std::unique_ptr<SqliteConnection> live;
    for (const auto& [adId, proId] : programs.value_or(QList<std::pair<QString, QString>>())) {
        if (!DescriptionFiles::IsPlainIdentifier(adId) || !DescriptionFiles::IsPlainIdentifier(proId) ||
            QFileInfo::exists(QStringLiteral("%1/%2/%3.txt").arg(into, adId, proId)))
            continue;
        if (!live)
            live = std::make_unique<SqliteConnection>(storePath, SQLITE_OPEN_READONLY);
        if (live->Text("SELECT COUNT(*) FROM TProgramMaster WHERE ProID = ?", proId) == QStringLiteral("0")) {
            linked.Outrun = true;
            break;
        }
    }
    return linked;
}

int Carry(const QString& from, const QString& to) {
    int failed = 0;
    QDirIterator files(from, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        const QString target = to + u'/' + QDir(from).relativeFilePath(file);
        if (QFileInfo::exists(target))
            continue;
        if (!ProgramFolder::Ensure(QFileInfo(target).absolutePath()) || !LinkOrCopy(file, target))
            ++failed;
    }
    return failed;
}

} // namespace BackupDescriptions
