#pragma once

#include "program/Clock.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>

struct sqlite3;
class SqliteConnection;

// The one connection to the store file. Every value reaches SQL as a bound parameter. A store
// opened only for reading is opened through SQLite's C API (SqliteHandle reads it); its Qt
// connection is made when Run, Prepare or Database first needs it.
class StoreDb {
public:
    enum class OpenError {
        None,
        Missing,
        WrongPassword,
        NotAStore,
        Locked,
        Damaged,
        TooNew,
        ReadOnly,
        DiskFull,
        NeedsUpgrade, // an older store that a read-only opening cannot bring up to date
        StrayJournal, // another file's -wal beside it that could not be moved aside
        CannotOpen
    };

    // Only reading needs no write access to the file or its folder.
    enum class Access { ReadWrite, ReadOnly };

    struct OpenResult {
        std::unique_ptr<StoreDb> Store;
        OpenError Error = OpenError::None;
        QString Detail; // SQLite's own text, when it gave one
        QString Path;
        QStringList Notices; // what the opening did that the user should know, opened or not
    };

    // Called once, just before an older store's schema is brought up to date: on a large store that
    // takes seconds, in the one transaction of the upgrade.
    using UpgradeNotice = std::function<void()>;

    // now: the time that names what the opening sets aside or copies (a stray -wal, the backup
    // before an upgrade).
    static OpenResult Open(const QString& path, const QString& databasePassword,
                           Access access = Access::ReadWrite, const UpgradeNotice& upgradeStarts = {},
                           const Clock& now = SystemClock());
    // Creates a store from the built-in schema; nullopt when created, else why not.
    static std::optional<QString> CreateNew(const QString& path, const QString& databasePassword);
    static QString DescribeOpenError(OpenError error);
    // The message, then SQLite's text as a last detail line when there is one.
    static QString DescribeOpenFailure(const OpenResult& result);
    // A full disk, with the store's folder, its free space and the store's size.
    static QString DescribeFullDisk(const QString& storePath);

    ~StoreDb();
    StoreDb(const StoreDb&) = delete;
    StoreDb& operator=(const StoreDb&) = delete;

    // Prepares, binds the parameters in order and runs; throws StoreError on failure.
    QSqlQuery Run(const QString& sql, const QVariantList& params = {});
    // A prepared statement to run many times with new bindings; throws StoreError.
    QSqlQuery Prepare(const QString& sql);
    static void Execute(QSqlQuery& query, const QVariantList& params);

    void Begin();
    void Commit();
    void Rollback();

    // The Qt connection; throws StoreError when a store opened for reading cannot make it.
    QSqlDatabase Database() const;
    // The store's own C connection when it was opened for reading, else null (the Qt connection's
    // handle serves).
    sqlite3* ReadingHandle() const;
    QString Path() const { return FilePath; }
    void Close();

private:
    StoreDb(QString connectionName, QString path);
    static OpenResult OpenFile(const QString& path, const QString& databasePassword, Access access,
                               const UpgradeNotice& upgradeStarts, const Clock& now);
    static OpenResult OpenForReading(const QString& path, const QString& databasePassword);

    mutable QString ConnectionName; // empty until a store opened for reading needs its Qt connection
    QString FilePath;
    std::unique_ptr<SqliteConnection> Reader;
    QString ReaderUri;
};

// Rolls back unless committed, so an interrupted import leaves the store as it was.
class StoreTransaction {
public:
    explicit StoreTransaction(StoreDb& store);
    ~StoreTransaction();
    StoreTransaction(const StoreTransaction&) = delete;
    StoreTransaction& operator=(const StoreTransaction&) = delete;
    void Commit();

private:
    StoreDb& Store;
    bool Open = true;
};
