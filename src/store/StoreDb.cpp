#include "store/StoreDb.h"

#include "store/PasswordHash.h"
#include "store/StoreError.h"
#include "store/StoreSchema.h"

#include <QAtomicInt>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>

namespace {

QString NextConnectionName() {
    static QAtomicInt counter;
    return QStringLiteral("perukion-store-%1").arg(counter.fetchAndAddRelaxed(1));
}

QString QueryError(const QSqlQuery& query) {
    return query.lastError().text();
}

StoreDb::OpenError Classify(const QString& errorText) {
    const QString text = errorText.toLower();
    if (text.contains(QStringLiteral("locked")) || text.contains(QStringLiteral("busy")))
        return StoreDb::OpenError::Locked;
    if (text.contains(QStringLiteral("not a database")))
        return StoreDb::OpenError::NotAStore;
    if (text.contains(QStringLiteral("malformed")) || text.contains(QStringLiteral("corrupt")))
        return StoreDb::OpenError::Damaged;
    if (text.contains(QStringLiteral("no such table")))
        return StoreDb::OpenError::NotAStore;
    return StoreDb::OpenError::CannotOpen;
}

} // namespace

StoreDb::StoreDb(QString connectionName, QString path)
    : ConnectionName(std::move(connectionName)), FilePath(std::move(path)) {}

StoreDb::~StoreDb() {
    Close();
}

void StoreDb::Close() {
    if (ConnectionName.isEmpty())
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(ConnectionName, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(ConnectionName);
    ConnectionName.clear();
}

StoreDb::OpenResult StoreDb::Open(const QString& path, const QString& databasePassword) {
    OpenResult result;
    if (!QFileInfo(path).isFile()) {
        result.Error = OpenError::Missing;
        return result;
    }
    const QString name = NextConnectionName();
    std::unique_ptr<StoreDb> store(new StoreDb(name, path));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=1000"));
        if (!db.open()) {
            result.Error = Classify(db.lastError().text());
            result.Detail = db.lastError().text();
            return result;
        }
        int version = 0;
        try {
            version = StoreSchema::VersionOf(db);
        } catch (const StoreError& error) {
            result.Error = Classify(error.Message());
            result.Detail = error.Message();
            return result;
        }
        if (version < 0) {
            result.Error = OpenError::NotAStore;
            return result;
        }
        if (version > StoreSchema::CurrentVersion) {
            result.Error = OpenError::TooNew;
            return result;
        }
        QSqlQuery query(db);
        if (!query.exec(QStringLiteral("SELECT KeyHash FROM TStoreKeyMaster"))) {
            result.Error = Classify(query.lastError().text());
            result.Detail = query.lastError().text();
            return result;
        }
        bool matches = false;
        try {
            matches = query.next() && PasswordHash::Verify(query.value(0).toString(), databasePassword);
        } catch (const PasswordHashError& error) {
            result.Error = OpenError::CannotOpen;
            result.Detail = error.Message();
            return result;
        }
        if (!matches) {
            result.Error = OpenError::WrongPassword;
            return result;
        }
        query.finish();
        // Durable at each commit; an import is one transaction, so this costs one flush per import.
        // The larger page cache keeps the indexes that a daily import walks in memory.
        for (const char* pragma :
             {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=FULL", "PRAGMA cache_size=-65536"}) {
            if (!query.exec(QString::fromLatin1(pragma))) {
                result.Error = Classify(query.lastError().text());
                result.Detail = query.lastError().text();
                return result;
            }
            query.finish();
        }
        try {
            StoreSchema::Upgrade(db, version);
        } catch (const StoreError& error) {
            result.Error = Classify(error.Message());
            result.Detail = error.Message();
            return result;
        }
    }
    result.Store = std::move(store);
    return result;
}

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
            QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            QSqlQuery query(db);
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
    QSqlDatabase::removeDatabase(name);
    if (error)
        QFile::remove(path);
    return error;
}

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
    case OpenError::CannotOpen:
        break;
    }
    return QStringLiteral("データ保管用ファイルを開けません。");
}

QSqlQuery StoreDb::Prepare(const QString& sql) {
    QSqlQuery query(Database());
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        throw StoreError(QueryError(query));
    return query;
}

void StoreDb::Execute(QSqlQuery& query, const QVariantList& params) {
    for (int i = 0; i < params.size(); ++i)
        query.bindValue(i, params.at(i));
    if (!query.exec())
        throw StoreError(QueryError(query));
}

QSqlQuery StoreDb::Run(const QString& sql, const QVariantList& params) {
    QSqlQuery query = Prepare(sql);
    Execute(query, params);
    return query;
}

void StoreDb::Begin() {
    if (!Database().transaction())
        throw StoreError(Database().lastError().text());
}

void StoreDb::Commit() {
    if (!Database().commit())
        throw StoreError(Database().lastError().text());
}

void StoreDb::Rollback() {
    Database().rollback();
}

StoreTransaction::StoreTransaction(StoreDb& store) : Store(store) {
    Store.Begin();
}

StoreTransaction::~StoreTransaction() {
    if (Open)
        Store.Rollback();
}

void StoreTransaction::Commit() {
    Store.Commit();
    Open = false;
}
