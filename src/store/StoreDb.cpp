#include "store/StoreDb.h"

#include "platform/FreeSpace.h"
#include "store/PasswordHash.h"
#include "store/ReadOnlyConnection.h"
#include "store/SqliteConnection.h"
#include "store/SqliteMessages.h"
#include "store/SqliteStatement.h"
#include "store/StoreBackup.h"
#include "store/StoreError.h"
#include "store/StoreSchema.h"
#include "store/StrayJournal.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <sqlite3.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Qt keeps connections in a table for the whole process, and adding one under a name in use
// replaces the older one. The counter gives each connection its own name, starting with
// perukion-store-0; relaxed order is enough because only uniqueness matters.
QString NextConnectionName() {
    static QAtomicInt counter;
    return QStringLiteral("perukion-store-%1").arg(counter.fetchAndAddRelaxed(1));
}

// The low byte of an extended SQLite code is its primary code: SQLITE_BUSY_SNAPSHOT, 517, gives 5
// and so Locked, while SQLITE_IOERR_WRITE, 778, gives 10 and falls through to CannotOpen. A
// StoreError without a SQLite code carries -1, which becomes 255 and ends there too.
StoreDb::OpenError Classify(int code, const QString& errorText) {
    switch (code & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return StoreDb::OpenError::Locked;
    case SQLITE_NOTADB:
        return StoreDb::OpenError::NotAStore;
    case SQLITE_CORRUPT:
        return StoreDb::OpenError::Damaged;
    case SQLITE_READONLY:
        return StoreDb::OpenError::ReadOnly;
    case SQLITE_FULL:
        return StoreDb::OpenError::DiskFull;
    case SQLITE_ERROR:
        // The store's own tables missing: another SQLite file.
        if (errorText.contains(QStringLiteral("no such table")))
            return StoreDb::OpenError::NotAStore;
        break;
    default:
        break;
    }
    return StoreDb::OpenError::CannotOpen;
}

// Leaves Store and Notices alone, so notices gathered before the failure still reach the user.
// simplified() puts the driver's text on one line for the bracketed detail.
void Fail(StoreDb::OpenResult& result, const QSqlError& error) {
    result.Error = Classify(SqliteMessages::CodeOf(error), error.text());
    result.Detail = error.text().simplified();
}

void Fail(StoreDb::OpenResult& result, const StoreError& error) {
    result.Error = Classify(error.ResultCode(), error.Message());
    // The message ends in SQLite's text in brackets.
    const QString last = error.Message().section(QStringLiteral("\r\n"), -1);
    // The brackets come off because DescribeOpenFailure adds its own: "(disk I/O error)" is stored
    // as "disk I/O error". With code -1 the last line is the program's own wording, so Detail
    // stays as it was.
    if (error.ResultCode() >= 0 && last.startsWith(u'(') && last.endsWith(u')'))
        result.Detail = last.mid(1, last.size() - 2);
}

// A write that fails for want of space often reaches SQLite as an I/O error, not as a full disk.
void TellFullDisk(StoreDb::OpenResult& result) {
    // Success and the more exact errors pass unchanged. For CannotOpen the free space decides:
    // with 300 KiB left it becomes DiskFull, with 1 MiB or more, or an unknown amount, it stays.
    if (result.Error != StoreDb::OpenError::CannotOpen && result.Error != StoreDb::OpenError::DiskFull)
        return;
    const std::optional<qint64> free = FreeSpace::Bytes(QFileInfo(result.Path).absolutePath());
    if (free && *free < 1024 * 1024)
        result.Error = StoreDb::OpenError::DiskFull;
}

// The store as the earlier release left it, in case the new one proves wrong for it.
void BackUpBeforeUpgrade(const QString& path, const QDateTime& now, StoreDb::OpenResult& result) {
    // A copy that was not made does not stop the upgrade; the user gets the reason as a notice,
    // with a line saying that the data is converted all the same.
    const StoreBackup::Outcome made =
        StoreBackup::Take(path, QFileInfo(path).absolutePath() + u'/', StoreBackup::Kind::BeforeUpgrade, now);
    if (made.Result != StoreBackup::Outcome::What::Made)
        result.Notices << made.Message + QStringLiteral("\r\nデータは新しい形式に更新します。");
}

QByteArray Local(const QString& path) {
    return QFile::encodeName(path);
}

// A read-only store leaves read-only -wal and -shm files behind; once the store is writable again
// they would keep every write failing, so they follow the store's own permissions.
void MatchCompanionFiles(const QString& path) {
    // Has to run before SQLite opens the store, since the companions are opened along with it. If
    // the store itself is missing or not writable, nothing is changed.
    struct stat store {};
    if (::stat(Local(path).constData(), &store) != 0 || ::access(Local(path).constData(), W_OK) != 0)
        return;
    for (const char* suffix : {"-wal", "-shm"}) {
        const QByteArray companion = Local(path) + suffix;
        struct stat info {};
        // Touches a companion only if it is a regular file, is not writable now and belongs to the
        // effective user, as chmod normally needs ownership. With a store of mode 0600, a -wal of
        // 0400 becomes 0600.
        if (::stat(companion.constData(), &info) == 0 && S_ISREG(info.st_mode) &&
            ::access(companion.constData(), W_OK) != 0 && info.st_uid == ::geteuid())
            ::chmod(companion.constData(), store.st_mode & 0777);
    }
}

// The options take effect at open(), so they are set before it; a lock held elsewhere is then
// waited for up to one second. Success is a default QSqlError, for which isValid() is false.
QSqlError OpenForWriting(QSqlDatabase& db, const QString& path) {
    db.setDatabaseName(path);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=1000"));
    return db.open() ? QSqlError() : db.lastError();
}

// Whether the open file is a store of this program that the access can use and the password is
// its own; false once result says why not.
bool CheckStore(sqlite3* db, const QString& databasePassword, StoreDb::Access access,
                StoreDb::OpenResult& result, int& version) {
    // The version is judged before the password, so another kind of file or a newer store is
    // reported as such and not as a wrong password. An older store passes for read-write access,
    // and version then tells the caller to back it up and upgrade it.
    try {
        version = StoreSchema::VersionOf(db);
        if (version < 0) {
            result.Error = StoreDb::OpenError::NotAStore;
            return false;
        }
        if (version > StoreSchema::CurrentVersion) {
            result.Error = StoreDb::OpenError::TooNew;
            return false;
        }
        if (access == StoreDb::Access::ReadOnly && version < StoreSchema::CurrentVersion) {
            result.Error = StoreDb::OpenError::NeedsUpgrade;
            return false;
        }
        // A store without a key row counts as a wrong password. A missing table throws instead,
        // and Fail turns that into NotAStore.
        const std::optional<QString> keyHash =
            SqliteStatement(db, "SELECT KeyHash FROM TStoreKeyMaster").FirstText();
        if (!keyHash || !PasswordHash::Verify(*keyHash, databasePassword)) {
            result.Error = StoreDb::OpenError::WrongPassword;
            return false;
        }
    } catch (const StoreError& error) {
        Fail(result, error);
        return false;
    } catch (const PasswordHashError& error) {
        result.Error = StoreDb::OpenError::CannotOpen;
        result.Detail = error.Message();
        return false;
    }
    return true;
}

} // namespace

StoreDb::StoreDb(QString connectionName, QString path)
    : ConnectionName(std::move(connectionName)), FilePath(std::move(path)) {}

StoreDb::~StoreDb() {
    Close();
}

// The inner block destroys the local QSqlDatabase before removeDatabase, which warns and leaves
// queries unusable while a handle is still alive. Clearing the name makes a second call harmless,
// such as the destructor's after an explicit Close. Queries from Prepare or Run should be gone by
// then.
void StoreDb::Close() {
    if (!ConnectionName.isEmpty()) {
        {
            QSqlDatabase db = QSqlDatabase::database(ConnectionName, false);
            if (db.isOpen())
                db.close();
        }
        QSqlDatabase::removeDatabase(ConnectionName);
        ConnectionName.clear();
    }
    Reader.reset();
}

sqlite3* StoreDb::ReadingHandle() const {
    return Reader ? Reader->Handle() : nullptr;
}

// A read-write store has its connection name from the start. A reading store gets one here on
// first use, and later calls find it by that name; after Close there is neither name nor Reader,
// so the handle returned is invalid.
QSqlDatabase StoreDb::Database() const {
    if (ConnectionName.isEmpty() && Reader) {
        const QString name = NextConnectionName();
        QSqlError failure;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(ReaderUri);
            // ReaderUri is a URI, and without QSQLITE_OPEN_URI SQLite could take it for a plain
            // file name.
            db.setConnectOptions(
                QStringLiteral("QSQLITE_BUSY_TIMEOUT=1000;QSQLITE_OPEN_URI;QSQLITE_OPEN_READONLY"));
            if (!db.open())
                failure = db.lastError();
        }
        // The name is stored only after a successful open, so a failed attempt leaves
        // ConnectionName empty and the next call tries again.
        if (failure.isValid()) {
            QSqlDatabase::removeDatabase(name);
            throw StoreError::FromSql(failure);
        }
        ConnectionName = name;
    }
    return QSqlDatabase::database(ConnectionName, false);
}

// Wraps OpenFile so that each of its failure returns passes through TellFullDisk once.
StoreDb::OpenResult StoreDb::Open(const QString& path, const QString& databasePassword, Access access,
                                  const UpgradeNotice& upgradeStarts, const Clock& now) {
    OpenResult result = OpenFile(path, databasePassword, access, upgradeStarts, now);
    TellFullDisk(result);
    return result;
}

StoreDb::OpenResult StoreDb::OpenFile(const QString& path, const QString& databasePassword, Access access,
                                      const UpgradeNotice& upgradeStarts, const Clock& now) {
    OpenResult result;
    result.Path = path;
    // Checked before any connection is made, because the QSQLITE driver creates a missing file
    // when it opens for writing.
    if (!QFileInfo(path).isFile()) {
        result.Error = OpenError::Missing;
        return result;
    }
    // Must come before the first open, since SQLite looks at a -wal beside the database as soon as
    // it reads it.
    const StrayJournal::Outcome stray = StrayJournal::SetAside(path, now());
    if (stray.What == StrayJournal::Outcome::Kind::CannotMove) {
        result.Error = OpenError::StrayJournal;
        result.Detail = stray.Message;
        return result;
    }
    if (stray.What == StrayJournal::Outcome::Kind::MovedAside)
        result.Notices << stray.Message;
    if (access == Access::ReadOnly) {
        OpenResult reading = OpenForReading(path, databasePassword);
        // The reading result is a fresh one, so the notice about a journal set aside is put in
        // front of its own.
        reading.Notices = result.Notices + reading.Notices;
        return reading;
    }
    MatchCompanionFiles(path);
    const QString name = NextConnectionName();
    // Declared outside the block on purpose: on an early return, the query and db handles inside
    // go first, then this object's destructor closes and removes the connection.
    std::unique_ptr<StoreDb> store(new StoreDb(name, path));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        const QSqlError failure = OpenForWriting(db, path);
        if (failure.isValid()) {
            Fail(result, failure);
            return result;
        }
        int version = 0;
        try {
            if (!CheckStore(SqliteHandle(db), databasePassword, access, result, version))
                return result;
        } catch (const StoreError& error) {
            Fail(result, error);
            return result;
        }
        QSqlQuery query(db);
        // Durable at each commit; an import is one transaction, so this costs one flush per import.
        // The larger page cache keeps the indexes that a daily import walks in memory.
        for (const char* pragma :
             {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=FULL", "PRAGMA cache_size=-65536"}) {
            // WAL mode is recorded in the file, while synchronous and cache_size hold for this
            // connection and are set at each opening. A negative cache_size counts KiB, so -65536
            // means 64 MiB.
            if (!query.exec(QString::fromLatin1(pragma))) {
                Fail(result, query.lastError());
                return result;
            }
            // A store that cannot be written stays in its old journal mode rather than failing.
            if (query.next() && pragma == std::string_view("PRAGMA journal_mode=WAL") &&
                query.value(0).toString().compare(QStringLiteral("wal"), Qt::CaseInsensitive) != 0) {
                result.Error = OpenError::ReadOnly;
                return result;
            }
            query.finish();
        }
        if (version < StoreSchema::CurrentVersion && upgradeStarts)
            upgradeStarts();
        // The copy has to be taken before Upgrade changes the schema, or it would not hold the
        // older form.
        if (version < StoreSchema::CurrentVersion)
            BackUpBeforeUpgrade(path, now(), result);
        try {
            StoreSchema::Upgrade(db, version);
        } catch (const StoreError& error) {
            Fail(result, error);
            return result;
        }
    }
    // Compaction no longer makes a copy, so one left by an earlier build is of no use once the store
    // itself opens; while the store is missing, the copy stays for the user.
    if (QFileInfo(path).fileName() == QStringLiteral("afdata.mdb"))
        QFile::remove(QFileInfo(path).dir().filePath(QStringLiteral("buf_afdata.mdb")));
    // Handed over last, so a caller that finds Store set has a store that passed every step; on
    // failure it stays null.
    result.Store = std::move(store);
    return result;
}

// Leaves the connection name empty, which marks the store as one whose Qt connection Database()
// makes later from the saved URI. CheckStore reports an older schema as NeedsUpgrade here.
StoreDb::OpenResult StoreDb::OpenForReading(const QString& path, const QString& databasePassword) {
    OpenResult result;
    result.Path = path;
    ReadOnlyConnection::Opened opened = ReadOnlyConnection::Open(path);
    if (!opened.Connection) {
        result.Error = Classify(opened.Code, opened.Text);
        result.Detail = opened.Text.simplified();
        return result;
    }
    int version = 0;
    if (!CheckStore(opened.Connection->Handle(), databasePassword, Access::ReadOnly, result, version))
        return result;
    std::unique_ptr<StoreDb> store(new StoreDb(QString(), path));
    store->ReaderUri = opened.Uri;
    store->Reader = std::move(opened.Connection);
    result.Store = std::move(store);
    return result;
}

// Refusing an existing path also protects it from the cleanup at the end, which deletes the file
// on error. Tables, version number and key hash go into one transaction that is committed only if
// no step failed. The connection is closed and removed again, so the caller still has to Open the
// store.
std::optional<QString> StoreDb::CreateNew(const QString& path, const QString& databasePassword) {
    if (QFileInfo::exists(path))
        return QStringLiteral("データ保管用ファイルは既にあります: %1").arg(path);
    const QStringList statements = StoreSchema::Statements();
    if (statements.isEmpty())
        return QStringLiteral("組み込みの定義を読めません。");
    const QString name = NextConnectionName();
    std::optional<QString> error;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (!db.open()) {
            error = db.lastError().text();
        } else {
            // Limits the file to its owner while it is still empty, before the key hash is
            // written.
            QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            QSqlQuery query(db);
            // Set before the first table, it needs no VACUUM.
            if (!query.exec(QStringLiteral("PRAGMA auto_vacuum = INCREMENTAL")))
                error = query.lastError().text();
            db.transaction();
            for (const QString& statement : statements) {
                if (!query.exec(statement)) {
                    error = query.lastError().text();
                    break;
                }
            }
            if (!error &&
                !query.exec(QStringLiteral("PRAGMA user_version = %1").arg(StoreSchema::CurrentVersion)))
                error = query.lastError().text();
            if (!error) {
                query.prepare(QStringLiteral("INSERT INTO TStoreKeyMaster (KeyHash) VALUES (?)"));
                try {
                    query.addBindValue(
                        PasswordHash::Create(databasePassword, PasswordHash::Strength::Identity));
                    if (!query.exec())
                        error = query.lastError().text();
                } catch (const PasswordHashError& hashError) {
                    error = hashError.Message();
                }
            }
            if (!error && !db.commit())
                error = db.lastError().text();
            query.finish();
            db.close();
        }
    }
    // Runs after the block, when the db and query handles are gone, as in Close.
    QSqlDatabase::removeDatabase(name);
    if (error)
        QFile::remove(path);
    return error;
}

// The switch has no default, so a compiler that warns about unhandled enum values points out an
// OpenError added without a text.
QString StoreDb::DescribeOpenError(OpenError error) {
    switch (error) {
    case OpenError::None:
        return QString();
    case OpenError::Missing:
        return QStringLiteral("データ保管用ファイルが見つかりません。");
    case OpenError::WrongPassword:
        return QStringLiteral(
            "データ保管用ファイルを開けません。\r\nデータベースのパスワードが一致しません。");
    case OpenError::NotAStore:
        return QStringLiteral(
            "データ保管用ファイルを開けません。\r\nペルキオンのデータ保管用ファイルではありません。");
    case OpenError::Locked:
        return QStringLiteral("データ保管用ファイルを開けません。\r\nほかのプログラムが使用中です。");
    case OpenError::Damaged:
        return QStringLiteral("データ保管用ファイルを開けません。\r\nファイルが壊れている可能性があります。");
    case OpenError::TooNew:
        return QStringLiteral("データ保管用ファイルを開けません。\r\nこのファイルは、より新しい版のペルキオン"
                              "で更新されています。"
                              "\r\n新しい版のペルキオンをお使いください。");
    case OpenError::ReadOnly:
        return QStringLiteral("データ保管用ファイルに書き込めません。\r\n"
                              "ファイルまたはそのフォルダが読み取り専用です。");
    case OpenError::DiskFull:
        return QStringLiteral("データ保管用ファイルを開けません。\r\nディスクの空きが足りません。");
    case OpenError::StrayJournal:
        return QStringLiteral("データ保管用ファイルを開けません。");
    case OpenError::NeedsUpgrade:
        return QStringLiteral(
            "データ保管用ファイルを開けません。\r\nこのファイルは古い形式のため更新が必要ですが、"
            "読み取り専用のため更新できません。");
    case OpenError::CannotOpen:
        break;
    }
    return QStringLiteral("データ保管用ファイルを開けません。");
}

// For StrayJournal the detail is already the whole message. DiskFull with a known path gives
// folder and sizes in place of SQLite's text; other errors get the detail in brackets if there is
// one, so a wrong password shows its text alone.
QString StoreDb::DescribeOpenFailure(const OpenResult& result) {
    if (result.Error == OpenError::StrayJournal)
        return result.Detail;
    if (result.Error == OpenError::DiskFull && !result.Path.isEmpty())
        return DescribeFullDisk(result.Path);
    const QString text = DescribeOpenError(result.Error);
    return result.Detail.isEmpty() ? text : QStringLiteral("%1\r\n(%2)").arg(text, result.Detail);
}

QString StoreDb::DescribeFullDisk(const QString& storePath) {
    const QString folder = QFileInfo(storePath).absolutePath();
    // The three values go in with one arg() call, so a folder name containing "%2" is not taken
    // for a placeholder.
    return QStringLiteral("データ保管用ファイルに書き込めません。ディスクの空きが足りません"
                          "（フォルダ %1 の空き %2、データ保管用ファイル %3）。")
        .arg(QDir::toNativeSeparators(folder), FreeSpace::Describe(FreeSpace::Bytes(folder)),
             FreeSpace::Describe(QFileInfo(storePath).size()));
}

// Forward-only has to be set before the query runs. It saves Qt from caching rows, so callers can
// step with next() but not go back.
QSqlQuery StoreDb::Prepare(const QString& sql) {
    QSqlQuery query(Database());
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        throw StoreError::FromSql(query.lastError());
    return query;
}

// Binds by position from 0, so the order of params must match the placeholders.
void StoreDb::Execute(QSqlQuery& query, const QVariantList& params) {
    for (int i = 0; i < params.size(); ++i)
        query.bindValue(i, params.at(i));
    if (!query.exec())
        throw StoreError::FromSql(query.lastError());
}

// The returned query stands before its first row; call next() before reading a value.
QSqlQuery StoreDb::Run(const QString& sql, const QVariantList& params) {
    QSqlQuery query = Prepare(sql);
    Execute(query, params);
    return query;
}

// SQLite does not nest transactions, so a second Begin before Commit or Rollback throws. Both
// Database() calls return handles to the same connection, so lastError() belongs to the failed
// call.
void StoreDb::Begin() {
    if (!Database().transaction())
        throw StoreError::FromSql(Database().lastError());
}

void StoreDb::Commit() {
    if (!Database().commit())
        throw StoreError::FromSql(Database().lastError());
}

// The outcome is ignored because this also runs from StoreTransaction's destructor, where an
// exception would end the program.
void StoreDb::Rollback() {
    Database().rollback();
}

// Keeps the numeric code beside the translated text, so that Classify can still sort the failure
// by number.
StoreError StoreError::FromSql(const QSqlError& error) {
    const int code = SqliteMessages::CodeOf(error);
    return StoreError(SqliteMessages::Text(code, error.text()), code);
}

// If Begin throws, the object was never built, so its destructor does not run and rolls nothing
// back.
StoreTransaction::StoreTransaction(StoreDb& store) : Store(store) {
    Store.Begin();
}

StoreTransaction::~StoreTransaction() {
    if (Open)
        Store.Rollback();
}

// Open is cleared only once the commit has succeeded; if it throws, for example because the store
// is busy, the destructor still rolls back.
void StoreTransaction::Commit() {
    Store.Commit();
    Open = false;
}
