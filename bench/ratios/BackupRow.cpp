/*
 * Measures what the daily backup of a store costs beside a bare copy made with SQLite's backup
 * API. DailyBackupRow hands two functions to Interleaved, which calls them in turn; each gets a
 * new folder from a shared helper before its own clock starts. WaitForBackgroundBackup serves the
 * rows that run the tool as a process: it is called after their time is taken, so the tool's own
 * backup neither counts nor disturbs the next run.
 */
#include "BackupRow.h"

#include "platform/ProgramFolder.h"
#include "store/BackupLock.h"
#include "store/StoreBackup.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <fcntl.h>
#include <memory>
#include <sqlite3.h>
#include <stdexcept>
#include <unistd.h>
#include <vector>

namespace {

// Returns the milliseconds from opening both databases to the end of the fsync. Failures are
// gathered and thrown after everything is closed, so no handle is left open.
double RawCopy(const QString& store, const QString& into) {
    QElapsedTimer timer;
    timer.start();
    sqlite3* from = nullptr;
    sqlite3* to = nullptr;
    sqlite3_open_v2(QFile::encodeName(store).constData(), &from, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_open_v2(QFile::encodeName(into).constData(), &to, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                    nullptr);
    // No rollback journal for the copy: a half-written one is worthless anyway, and the journal
    // would add writes to the baseline.
    sqlite3_exec(to, "PRAGMA journal_mode = OFF", nullptr, nullptr, nullptr);
    sqlite3_backup* backup = sqlite3_backup_init(to, "main", from, "main");
    // A step of -1 copies all remaining pages in one call, and SQLITE_DONE is then the one code
    // that means a full copy. Without a backup object the code is set to an error, so the check
    // below catches it.
    const int code = backup ? sqlite3_backup_step(backup, -1) : SQLITE_ERROR;
    sqlite3_backup_finish(backup);
    sqlite3_close(to);
    sqlite3_close(from);
    // fsync works on the file, not on what this descriptor wrote, so a read-only one opened after
    // SQLite has closed the copy is enough.
    const int fd = ::open(QFile::encodeName(into).constData(), O_RDONLY | O_CLOEXEC);
    const bool synced = fd >= 0 && ::fsync(fd) == 0;
    if (fd >= 0)
        ::close(fd);
    if (code != SQLITE_DONE || !synced)
        throw std::runtime_error("the raw copy failed");
    return static_cast<double>(timer.nsecsElapsed()) * 1e-6;
}

} // namespace

void WaitForBackgroundBackup(const QStringList& toolArguments) {
    // Arguments without --home, such as those of the raw import or of sqlite3, return at once, as
    // does a --home with nothing after it.
    const qsizetype home = toolArguments.indexOf(QStringLiteral("--home"));
    if (home < 0 || home + 1 >= toolArguments.size())
        return;
    QString folder = toolArguments.at(home + 1);
    if (!folder.endsWith(u'/'))
        folder += u'/';
    const QString backups = StoreBackup::Folder(folder);
    // No backup folder means there is nothing to wait for. Otherwise the lock is asked for with a
    // limit of five minutes; the object is a temporary and is gone again at the end of the
    // condition.
    if (QFileInfo::exists(backups) && !BackupLock(backups, std::chrono::minutes(5)).Held())
        throw std::runtime_error("the background backup did not end");
}

RatioRow DailyBackupRow(const QString& storeFolder, const QString& measure) {
    const QString store = ProgramFolder::StorePath(storeFolder);
    // Beside the store, on its file system, as backups/ is.
    const QString base = QFileInfo(storeFolder).absoluteDir().absolutePath();
    // The copies stay until the row is done and the file system is synced before each run, so that
    // no run pays for writing back or deleting what an earlier one left.
    std::vector<std::unique_ptr<QTemporaryDir>> folders;
    const auto folder = [&] {
        folders.push_back(std::make_unique<QTemporaryDir>(base + QStringLiteral("/backup-XXXXXX")));
        ::sync();
        return folders.back()->path() + u'/';
    };
    RatioRow row = Interleaved(
        measure, 7,
        [&](int run) {
            const QString programFolder = folder();
            QElapsedTimer timer;
            timer.start();
            // Run 0 is dated 1 January 2027 and run 7 the 8th, so each backup belongs to a day of
            // its own.
            const StoreBackup::Outcome made =
                StoreBackup::Take(store, programFolder, StoreBackup::Kind::Daily,
                                  QDateTime(QDate(2027, 1, 1), QTime(0, 0)).addDays(run));
            const double ms = static_cast<double>(timer.nsecsElapsed()) * 1e-6;
            if (made.Result != StoreBackup::Outcome::What::Made)
                throw std::runtime_error(made.Message.toStdString());
            // The clock was read before the result was checked, so the check is not in the figure.
            // The baseline's folder is likewise made while its argument is built, before RawCopy
            // starts its timer.
            return ms;
        },
        [&](int) { return RawCopy(store, folder() + QStringLiteral("copy.mdb")); });
    // The goal is an absolute 500 ms; the raw copy fills the baseline and ratio columns but does
    // not decide the verdict.
    row.Kind = RatioRow::Goal::Milliseconds;
    row.Limit = 500;
    return row;
}
