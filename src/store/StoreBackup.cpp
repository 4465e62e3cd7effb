/*
 * Makes, lists, thins out, checks and restores copies of the store in the backups folder, and
 * wipes the passwords from them. A copy grows under a .partial name, is judged, and only then
 * takes the name from which List later reads its moment and kind. Take and Daily both go through
 * TakeLocked, which expects a BackupLock on the folder to be held; Restore and ClearPasswords take
 * the same lock. Daily remembers in the store's choices whether a failure has been told, while
 * KeepUntold and TakeUntold hold a message over there for a later call.
 */
#include "store/StoreBackup.h"

#include "platform/FreeSpace.h"
#include "platform/ProgramFolder.h"
#include "store/BackupDescriptions.h"
#include "store/BackupLock.h"
#include "store/PasswordHash.h"
#include "store/SnapshotCopy.h"
#include "store/SqliteConnection.h"
#include "store/SqliteHandle.h"
#include "store/StoreChoices.h"
#include "store/StoreDb.h"
#include "store/StoreError.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <string>
#include <thread>
#include <unistd.h>

namespace StoreBackup {

namespace {

const QString StampFormat = QStringLiteral("yyyyMMdd-HHmmss");
// Kept in the store once a failed copy has been said, until a copy is made again.
const QString ToldChoice = QStringLiteral("BackupProblemTold");
// What a copy made in the background could not say, for the next command or start to say.
const QString UntoldChoice = QStringLiteral("BackupProblemUntold");
// A copy of the largest store with its description files takes seconds; an upgrade or a restore
// waits that long for one made in the background.
constexpr std::chrono::milliseconds LockWait = std::chrono::minutes(2);

// These words go into the file names, and Parse knows a copy's kind by them: a new kind needs its
// word in both. The word for a leftover copy is outside Parse's pattern.
QString KindWord(Kind kind) {
    switch (kind) {
    case Kind::Daily:
        return QStringLiteral("daily");
    case Kind::BeforeUpgrade:
        return QStringLiteral("upgrade");
    case Kind::BeforeSwitch:
        return QStringLiteral("switch");
    case Kind::KeptAtRestore:
        return QStringLiteral("kept");
    case Kind::LeftoverCopy:
        break;
    }
    return QStringLiteral("copy");
}

// Takes along the files SQLite may leave beside a database and the copy's folder of description
// files. Whatever is absent is passed over, and no failure is reported.
void RemoveCopy(const QString& path) {
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        QFile::remove(path + QString::fromLatin1(suffix));
    QDir(path + QStringLiteral(".data")).removeRecursively();
}

std::optional<Entry> Parse(const QFileInfo& file) {
    // afdata-20240315-090500-daily-2.mdb gives 15 March 2024 09:05:00 and Kind::Daily; the number,
    // which only sets apart copies of one second, is dropped. A name ending in .mdb.partial does
    // not match, so an unfinished copy is not listed.
    static const QRegularExpression name(
        QStringLiteral("^afdata-(\\d{8}-\\d{6})-(daily|upgrade|switch|kept)(?:-\\d+)?\\.mdb$"));
    const QRegularExpressionMatch match = name.match(file.fileName());
    if (!match.hasMatch())
        return std::nullopt;
    Entry entry;
    entry.Path = file.absoluteFilePath();
    entry.Made = QDateTime::fromString(match.captured(1), StampFormat);
    entry.Size = file.size();
    const QString word = match.captured(2);
    entry.Of = word == QStringLiteral("daily")     ? Kind::Daily
               : word == QStringLiteral("upgrade") ? Kind::BeforeUpgrade
               : word == QStringLiteral("switch")  ? Kind::BeforeSwitch
                                                   : Kind::KeptAtRestore;
    return entry;
}

QString FailureText(int code, const QString& error, const QString& folder) {
    if ((code & 0xFF) == SQLITE_FULL)
        return QStringLiteral("バックアップを作れませんでした。ディスクの空きが足りません（フォルダ %1）。"
                              "データ保管用ファイルはそのままです。")
            .arg(QDir::toNativeSeparators(folder));
    return QStringLiteral("バックアップを作れませんでした（%1）。データ保管用ファイルはそのままです。")
        .arg(error);
}

Outcome FolderFailure(const QString& folder) {
    return {Outcome::What::Failed, QString(),
            QStringLiteral("バックアップのフォルダ %1 を作れないため、バックアップを作れませんでした。")
                .arg(QDir::toNativeSeparators(folder))};
}

Outcome Busy() {
    return {Outcome::What::Failed, QString(),
            QStringLiteral("ほかのバックアップが終わらないため、バックアップを作れませんでした。")};
}

// What a copy killed on its way left: never named, so never a backup.
void RemoveLeftovers(const QString& folder) {
    // Only with the lock held: the .partial file of a copy still being made would match too.
    for (const QString& name : QDir(folder).entryList({QStringLiteral("afdata-*.mdb.partial")}, QDir::Files))
        RemoveCopy(folder + name);
}

// Goes by the calendar day, not by 24 hours: a copy of 23:50 no longer counts at 00:10. Copies of
// other kinds do not count as the day's.
QString DailyName(const QString& programFolder, const QDateTime& now) {
    for (const Entry& entry : List(programFolder)) {
        if (entry.Of == Kind::Daily && entry.Made.date() == now.date())
            return entry.Path;
    }
    return QString();
}

// The copy, made again when an undo outran the linking of its description files.
Outcome TakeLocked(const QString& storePath, const QString& programFolder, Kind kind, const QDateTime& now,
                   int attempt = 1) {
    const QString folder = Folder(programFolder);
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Changes already committed may stand only in the -wal, so it counts too; a missing one has
    // size 0. A store of 300 MB with 20 MB of -wal asks below for 640 MB free.
    const qint64 size = QFileInfo(storePath).size() + QFileInfo(storePath + QStringLiteral("-wal")).size();
    // An unknown reading does not stop the copy: a copy that meets a full disk fails whole and is
    // removed, and a day without a backup is the greater loss.
    const std::optional<qint64> free = FreeSpace::Bytes(folder);
    if (free && *free < 2 * size)
        return {
            Outcome::What::NoSpace, QString(),
            QStringLiteral("ディスクの空きが足りないため、バックアップを作りませんでした"
                           "（フォルダ %1 の空き %2、データ保管用ファイル %3）。")
                .arg(QDir::toNativeSeparators(folder), FreeSpace::Describe(free), FreeSpace::Describe(size))};
    const QString stem =
        folder + QStringLiteral("afdata-%1-%2").arg(now.toString(StampFormat), KindWord(kind));
    QString path = stem + QStringLiteral(".mdb");
    // A second copy of the same kind and second becomes -2, the next -3. A retry comes with the
    // same now and finds its name free again if the outrun copy was removed.
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = stem + QStringLiteral("-%1.mdb").arg(n);
    RemoveLeftovers(folder);
    // The final name is given only after the copy is whole and its pages are found sound, so a
    // process killed before that leaves nothing that List would take for a backup.
    const QString partial = path + QStringLiteral(".partial");
    const SnapshotCopy::Result made = SnapshotCopy::Make(storePath, partial);
    if (made.Code != SQLITE_OK) {
        RemoveCopy(partial);
        return {Outcome::What::Failed, QString(), FailureText(made.Code, made.Detail, folder)};
    }
    if (made.Damage) {
        RemoveCopy(partial);
        return {
            Outcome::What::Failed, QString(),
            QStringLiteral("データ保管用ファイルの検査で誤りが見つかったため、バックアップを作りませんでした"
                           "（%1）。これまでのバックアップは、そのまま残しています。")
                .arg(*made.Damage)};
    }
    if (!QFile::rename(partial, path)) {
        RemoveCopy(partial);
        return {Outcome::What::Failed, QString(),
                FailureText(SQLITE_IOERR, SqliteError(nullptr, SQLITE_IOERR), folder)};
    }
    // The new name is an entry of the folder, not of the file: without this sync a power cut could
    // undo the rename although the pages are on the disk.
    SnapshotCopy::Sync(folder);
    const BackupDescriptions::Linked linked = BackupDescriptions::ForCopy(path, storePath, programFolder);
    if (linked.Outrun) {
        RemoveCopy(path);
        // Three tries in all, with 200 ms after the first and 400 ms after the second, and the
        // folder's lock held throughout.
        if (attempt < 3) {
            // An undo that moves its files takes a moment.
            std::this_thread::sleep_for(std::chrono::milliseconds(200 * attempt));
            return TakeLocked(storePath, programFolder, kind, now, attempt + 1);
        }
        return {Outcome::What::Failed, QString(),
                QStringLiteral(
                    "データ保管用ファイルが写す間に何度も変わったため、バックアップを作れませんでした。"
                    "次の変更のあとで、もう一度作ります。")};
    }
    if (linked.Failed > 0)
        return {Outcome::What::Made, path,
                QStringLiteral("バックアップ %1 に、説明文のファイルの一部を入れられませんでした。")
                    .arg(QFileInfo(path).fileName())};
    return {Outcome::What::Made, path, QString()};
}

} // namespace

QString Folder(const QString& programFolder) {
    return programFolder + QStringLiteral("backups/");
}

Outcome Take(const QString& storePath, const QString& programFolder, Kind kind, const QDateTime& now) {
    const QString folder = Folder(programFolder);
    if (!ProgramFolder::Ensure(folder))
        return FolderFailure(folder);
    const BackupLock lock(folder, LockWait);
    if (!lock.Held())
        return Busy();
    return TakeLocked(storePath, programFolder, kind, now);
}

// Gives the text to show, or nullopt when there is nothing to say: the copy was made without
// trouble, the day's was there already, the lock was not had in time, or the failure has been told
// before.
std::optional<QString> Daily(StoreDb& store, const QString& programFolder, const Rotation& rotation,
                             const QDateTime& now, const BackupLock* held) {
    try {
        const QString folder = Folder(programFolder);
        std::optional<Outcome> made;
        if (!ProgramFolder::Ensure(folder)) {
            made = FolderFailure(folder);
        } else {
            // Another copy being made (the day's in the background, or one before an upgrade) is
            // waited for; the day's may then be there already.
            std::optional<BackupLock> lock;
            if (!held && !lock.emplace(folder, LockWait).Held())
                return std::nullopt;
            // Asked only once the lock is held: the copy waited for may have been the day's.
            if (!DailyName(programFolder, now).isEmpty())
                return std::nullopt;
            made = TakeLocked(store.Path(), programFolder, Kind::Daily, now);
            // Old copies are thinned out only after the new one is in place, so a failure here
            // does not cost an older one.
            if (made->Result == Outcome::What::Made)
                Rotate(programFolder, rotation);
        }
        StoreChoices choices(store);
        if (made->Result == Outcome::What::Made) {
            if (!choices.Find(ToldChoice).value_or(QString()).isEmpty())
                choices.Save(ToldChoice, QStringLiteral(""));
            return made->Message.isEmpty() ? std::nullopt : std::optional<QString>(made->Message);
        }
        if (!choices.Find(ToldChoice).value_or(QString()).isEmpty())
            return std::nullopt;
        // Any non-empty text marks the failure as told. If saving it fails, the error's own text
        // is returned instead, and the next failure is told again.
        choices.Save(ToldChoice, now.toString(Qt::ISODate));
        return made->Message +
               QStringLiteral("\r\nこのことは、バックアップを作れるようになるまで、もう言いません。");
    } catch (const StoreError& error) {
        return QStringLiteral("バックアップを作れませんでした（%1）。").arg(error.Message());
    }
}

// sqlite3_total_changes counts the rows this connection has changed since it was opened, so a run
// that only reads makes no copy. When the handle cannot be had, no copy is due.
bool Due(StoreDb& store, const QString& programFolder, const QDateTime& now) {
    try {
        return sqlite3_total_changes(SqliteHandle(store)) > 0 && DailyName(programFolder, now).isEmpty();
    } catch (const StoreError&) {
        return false;
    }
}

std::optional<QString> DailyAfterChange(StoreDb& store, const QString& programFolder,
                                        const Rotation& rotation, const QDateTime& now) {
    if (!Due(store, programFolder, now))
        return std::nullopt;
    return Daily(store, programFolder, rotation, now);
}

void KeepUntold(StoreDb& store, const QString& problem) {
    try {
        StoreChoices(store).Save(UntoldChoice, problem);
    } catch (const StoreError&) {
        // Only the note is lost: the store is as it was.
    }
}

std::optional<QString> TakeUntold(StoreDb& store) {
    try {
        StoreChoices choices(store);
        const QString problem = choices.Find(UntoldChoice).value_or(QString());
        if (problem.isEmpty())
            return std::nullopt;
        // Emptied before it is handed out, so it is not told twice; if emptying fails, nothing is
        // returned and the message stays for a later call.
        choices.Save(UntoldChoice, QStringLiteral(""));
        return problem;
    } catch (const StoreError&) {
        return std::nullopt;
    }
}

// Relies on List giving the newest first, so that the first copy met of a day, week or month
// stands for it. With 2 days, 2 weeks and 2 months, daily copies of 15, 14, 13 and 8 March and 28
// February 2024 go like this: 15 and 14 March are kept as days; 13 March goes, its week and month
// being taken; 8 March is kept for a new week and 28 February for a new month.
void Rotate(const QString& programFolder, const Rotation& rotation) {
    QList<Entry> entries = List(programFolder);
    QSet<QString> days, weeks, months;
    QHash<int, int> others;
    for (const Entry& entry : entries) {
        if (entry.Of == Kind::LeftoverCopy)
            continue;
        bool keep = false;
        if (entry.Of == Kind::Daily) {
            const QDate date = entry.Made.date();
            int weekYear = 0;
            // The week's own year goes into the key: 30 December 2024 is in week 1 of 2025, and
            // shares the key 2025-1 with 2 January 2025.
            const int week = date.weekNumber(&weekYear);
            const QString day = date.toString(Qt::ISODate);
            const QString weekKey = QStringLiteral("%1-%2").arg(weekYear).arg(week);
            const QString month = date.toString(QStringLiteral("yyyyMM"));
            if (!days.contains(day) && days.size() < rotation.Days) {
                days.insert(day);
                keep = true;
            }
            if (!weeks.contains(weekKey) && weeks.size() < rotation.Weeks) {
                weeks.insert(weekKey);
                keep = true;
            }
            if (!months.contains(month) && months.size() < rotation.Months) {
                months.insert(month);
                keep = true;
            }
            // A later copy of a day, week or month already kept stands for it.
            days.insert(day);
            weeks.insert(weekKey);
            months.insert(month);
        } else {
            // The count rises before it is compared: the two newest of each other kind stay, the
            // third and older go.
            keep = ++others[static_cast<int>(entry.Of)] <= 2;
        }
        if (!keep)
            RemoveCopy(entry.Path);
    }
}

QList<Entry> List(const QString& programFolder) {
    QList<Entry> entries;
    const QFileInfoList files =
        QDir(Folder(programFolder)).entryInfoList({QStringLiteral("afdata-*.mdb")}, QDir::Files);
    for (const QFileInfo& file : files) {
        if (const std::optional<Entry> entry = Parse(file))
            entries.append(*entry);
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return a.Made != b.Made ? a.Made > b.Made : a.Path > b.Path;
    });
    // Added after the sort, so it stands last whatever its date; its moment is the file's
    // modification time, not a stamp in the name.
    const QFileInfo leftover(ProgramFolder::CompactionPath(programFolder));
    if (leftover.isFile() && leftover.size() > 0)
        entries.append(
            {leftover.absoluteFilePath(), Kind::LeftoverCopy, leftover.lastModified(), leftover.size()});
    return entries;
}

std::optional<QString> Check(const QString& path, const QString& databasePassword) {
    SqliteConnection copy(path, SQLITE_OPEN_READONLY);
    if (!copy.Open())
        return QStringLiteral("開けません（%1）。").arg(copy.Error());
    // Opening reads nothing of the file yet, so a file that is no database shows itself first
    // here: the statement fails, and nullopt differs from "ok" just as a damage report does.
    if (copy.Text("PRAGMA quick_check") != QStringLiteral("ok"))
        return QStringLiteral("ファイルが壊れています。");
    const std::optional<QString> hash = copy.Text("SELECT KeyHash FROM TStoreKeyMaster");
    if (!hash || hash->isEmpty())
        return QStringLiteral("ペルキオンのデータ保管用ファイルではありません。");
    try {
        if (!PasswordHash::Verify(*hash, databasePassword))
            return QStringLiteral("データベースのパスワードが一致しません。");
    } catch (const PasswordHashError& error) {
        return error.Message();
    }
    return std::nullopt;
}

QString NewestImport(const QString& path) {
    SqliteConnection copy(path, SQLITE_OPEN_READONLY);
    if (!copy.Open())
        return QString();
    const std::optional<QString> logged =
        copy.Text("SELECT MAX(ReportDate) FROM TImportLog WHERE Undone = 0 AND ReportDate <> ''");
    // MAX over no rows still gives a row, holding NULL, which reads as empty text. So a log
    // without a dated import, like a copy without the log table, falls back to the newest ActDate.
    if (logged && !logged->isEmpty())
        return *logged;
    return copy.Text("SELECT MAX(ActDate) FROM TActionMaster").value_or(QString());
}

QString Describe(const Entry& entry) {
    const QString when = entry.Made.toString(QStringLiteral("yyyy/MM/dd HH:mm"));
    const QString newest = NewestImport(entry.Path);
    const QString last =
        newest.isEmpty() ? QStringLiteral("読込みなし") : QStringLiteral("最新の速報 %1").arg(newest);
    if (entry.Of == Kind::LeftoverCopy)
        return QStringLiteral("%1 の整理の写し（%2）").arg(when, last);
    return QStringLiteral("%1 のバックアップ（%2）").arg(when, last);
}

// Moves the present store aside, then fills a new file from the backup; nullopt means that all
// went back. No connection may have the store open meanwhile: it would follow the renamed file and
// write on into the kept one.
std::optional<QString> Restore(const QString& programFolder, const QString& backupPath,
                               const QString& databasePassword, const QDateTime& now) {
    // Checked before anything is moved, so an unusable backup or a wrong password leaves the store
    // untouched.
    if (const std::optional<QString> problem = Check(backupPath, databasePassword))
        return QStringLiteral("このバックアップは使えません: %1").arg(*problem);
    const QString store = ProgramFolder::StorePath(programFolder);
    const QString folder = Folder(programFolder);
    if (!ProgramFolder::Ensure(folder))
        return QStringLiteral("バックアップのフォルダ %1 を作れません。")
            .arg(QDir::toNativeSeparators(folder));
    // Never while a copy of the store being replaced is still being made.
    const BackupLock lock(folder, LockWait);
    if (!lock.Held())
        return QStringLiteral("ほかのバックアップが終わらないため、戻しませんでした。しばらく待ってから、もう"
                              "一度実行してください。");
    // The current store, whatever state it is in, goes aside whole with its -wal.
    QString kept;
    if (QFileInfo::exists(store)) {
        kept = folder + QStringLiteral("afdata-%1-kept.mdb").arg(now.toString(StampFormat));
        for (int n = 2; QFileInfo::exists(kept); ++n)
            kept = folder + QStringLiteral("afdata-%1-kept-%2.mdb").arg(now.toString(StampFormat)).arg(n);
        if (!QFile::rename(store, kept))
            return QStringLiteral("今のデータ保管用ファイルを %1 に移せないため、戻しませんでした。")
                .arg(QDir::toNativeSeparators(folder));
        // The -wal may hold commits not yet in the main file, and SQLite finds it only by the
        // matching name; left behind, it would lie beside the new store. The -shm is only an
        // index, which SQLite rebuilds.
        QFile::rename(store + QStringLiteral("-wal"), kept + QStringLiteral("-wal"));
        QFile::remove(store + QStringLiteral("-shm"));
    }
    // The half-written file goes first, because QFile::rename does not overwrite. An empty kept
    // means there was no store before, and then nothing comes back.
    const auto putBack = [&] {
        RemoveCopy(store);
        if (!kept.isEmpty()) {
            QFile::rename(kept, store);
            QFile::rename(kept + QStringLiteral("-wal"), store + QStringLiteral("-wal"));
        }
    };
    {
        SqliteConnection from(backupPath, SQLITE_OPEN_READONLY);
        SqliteConnection into(store, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        QFile::setPermissions(store, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        const int code = from.Open() && into.Open() ? SnapshotCopy::CopyPages(from.Handle(), into.Handle())
                                                    : SQLITE_CANTOPEN;
        if (code != SQLITE_OK) {
            const QString text = SqliteError(into.Handle(), code);
            putBack();
            return QStringLiteral(
                       "バックアップを戻せませんでした（%1）。データ保管用ファイルは元のままです。")
                .arg(text);
        }
    }
    // CopyPages was given no descriptor for handing pages to the disk as it went, so the file is
    // synced here, after both connections have closed.
    SnapshotCopy::Sync(store);
    const QString data = backupPath + QStringLiteral(".data");
    if (QFileInfo(data).isDir() &&
        BackupDescriptions::Carry(data, programFolder + QStringLiteral("data")) > 0)
        return QStringLiteral("データは戻しましたが、説明文のファイルの一部を戻せませんでした。");
    return std::nullopt;
}

QStringList ClearPasswords(const QString& programFolder) {
    QStringList failed;
    // A copy being made in the background may have begun before the passwords moved: it is
    // waited for and cleared with the rest.
    const std::optional<BackupLock> lock =
        QFileInfo(Folder(programFolder)).isDir()
            ? std::make_optional<BackupLock>(Folder(programFolder), LockWait)
            : std::nullopt;
    for (const Entry& entry : List(programFolder)) {
        // Without the lock no copy is touched, and every name is reported as failed.
        if (lock && !lock->Held()) {
            failed << QFileInfo(entry.Path).fileName();
            continue;
        }
        // Without SQLITE_OPEN_CREATE, a copy that has vanished is not made anew as an empty file.
        // The rows return with only the four named columns, the rest at their defaults, and
        // truncating the -wal takes away the earlier pages there. A failed step skips the later
        // ones, and a transaction still open is rolled back when the connection closes.
        SqliteConnection copy(entry.Path, SQLITE_OPEN_READWRITE);
        // Rows written afresh with secure_delete on, so that no earlier value stays in free space.
        const bool cleared =
            copy.Open() && copy.Exec("PRAGMA secure_delete = ON") == SQLITE_OK &&
            copy.Exec("BEGIN; CREATE TEMP TABLE Kept AS SELECT AFID, AFName, sort, ID FROM TAfiliateIDPass; "
                      "DELETE FROM TAfiliateIDPass; INSERT INTO TAfiliateIDPass (AFID, AFName, sort, ID) "
                      "SELECT * FROM Kept; DROP TABLE Kept; COMMIT") == SQLITE_OK &&
            copy.Exec("PRAGMA wal_checkpoint(TRUNCATE)") == SQLITE_OK;
        // Restored, the copy looks for them where they are now; a copy older than the choices has
        // no such table.
        if (cleared)
            copy.Exec(
                "INSERT INTO TChoiceMaster (Name, Value) VALUES ('PasswordPlace', 'keyring') ON CONFLICT "
                "(Name) DO UPDATE SET Value = excluded.Value");
        // Only the clearing decides; a failure to note the new place is passed over, as in a copy
        // without TChoiceMaster.
        if (!cleared)
            failed << QFileInfo(entry.Path).fileName();
    }
    return failed;
}

} // namespace StoreBackup
