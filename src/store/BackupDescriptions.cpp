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

// The folder an undo moves files into while it moves them (DescriptionFileRemoval).
bool UndoMovingFiles(const QString& programFolder) {
    return !QDir(programFolder).entryList({QStringLiteral("data-moving-*")}, QDir::Dirs).isEmpty();
}

} // namespace

Linked ForCopy(const QString& copyPath, const QString& storePath, const QString& programFolder) {
    const QString data = programFolder + QStringLiteral("data");
    const QString into = copyPath + QStringLiteral(".data");
    Linked linked{QFileInfo(data).isDir() ? Carry(data, into) : 0, false};
    // A program of the copy without its file beside it: never had one, or its file was away from
    // data/ while the files were linked. An undo moves the files of the programs it took out of
    // data/ at once (and for a while data/ itself, the staying files moved back after:
    // DescriptionFileRemoval), then removes them elsewhere.
    const std::optional<QList<std::pair<QString, QString>>> programs = Programs(copyPath);
    std::unique_ptr<SqliteConnection> live;
    for (const auto& [adId, proId] : programs.value_or(QList<std::pair<QString, QString>>())) {
        const std::optional<QString> file = DescriptionFiles::FilePath(programFolder, adId, proId);
        const QString target = QStringLiteral("%1/%2/%3.txt").arg(into, adId, proId);
        if (!file || QFileInfo::exists(target))
            continue;
        // Back in data/ by now: linked late.
        if (QFileInfo::exists(*file)) {
            if (!ProgramFolder::Ensure(QFileInfo(target).absolutePath()) || !LinkOrCopy(*file, target))
                ++linked.Failed;
            continue;
        }
        if (!live)
            live = std::make_unique<SqliteConnection>(storePath, SQLITE_OPEN_READONLY);
        const bool gone =
            live->Text("SELECT COUNT(*) FROM TProgramMaster WHERE ProID = ?", proId) == QStringLiteral("0");
        if (gone || UndoMovingFiles(programFolder)) {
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
