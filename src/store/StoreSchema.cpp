#include "store/StoreSchema.h"

#include "platform/Sha256.h"
#include "store/Changeset.h"
#include "store/ChangesetLayout.h"
#include "store/SqliteMessages.h"
#include "store/SqliteStatement.h"
#include "store/StoreError.h"
#include "store/UndoRecordApply.h"
#include "store/UndoRecordLayout.h"

#include <QFile>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

// The schema is a resource of this static library; nothing else would pull it in.
static void InitStoreResources() {
    Q_INIT_RESOURCE(store);
}

namespace {

// The tables that schema 1 already had; a later schema keeps them all.
const char* const DesignedTables[] = {"TStoreKeyMaster", "TAfiliateIDPass", "LoginPassword",
                                      "TCategoryMaster", "TADMaster",       "TProgramMaster",
                                      "TActionMaster",   "TRewardMaster",   "TYMMaster"};

void Exec(QSqlQuery& query, const QString& sql) {
    if (!query.exec(sql))
        throw StoreError::FromSql(query.lastError());
    query.finish();
}

bool Exists(const QSqlDatabase& db, const QString& name) {
    QSqlQuery query(db);
    if (!query.prepare(QStringLiteral("SELECT 1 FROM sqlite_schema WHERE name = ?")))
        throw StoreError::FromSql(query.lastError());
    query.addBindValue(name);
    if (!query.exec())
        throw StoreError::FromSql(query.lastError());
    return query.next();
}

bool HasColumn(const QSqlDatabase& db, const QString& table, const QString& column) {
    QSqlQuery query(db);
    if (!query.prepare(QStringLiteral("SELECT 1 FROM pragma_table_info(?) WHERE name = ?")))
        throw StoreError::FromSql(query.lastError());
    query.addBindValue(table);
    query.addBindValue(column);
    if (!query.exec())
        throw StoreError::FromSql(query.lastError());
    return query.next();
}

// A view keeps no rows, so it is simply made again as schema.sql has it now.
void ReplaceView(const QSqlDatabase& db, const QString& name) {
    QSqlQuery query(db);
    Exec(query, QStringLiteral("DROP VIEW IF EXISTS ") + name);
    Exec(query, StoreSchema::CreateStatement(name));
}

// A table, index or trigger that schema.sql gained, made unless an earlier run already made it.
void CreateIfMissing(const QSqlDatabase& db, const QString& name) {
    if (Exists(db, name))
        return;
    QSqlQuery query(db);
    Exec(query, StoreSchema::CreateStatement(name));
}

// The steps run in one transaction, oldest first, each guarded by `if (from < N)` and each safe to
// run on a store that already has its change. To change the schema: edit schema.sql, raise
// CurrentVersion to N, add the step `if (from < N)` at the end here, taking its definitions from
// schema.sql through ReplaceView/CreateIfMissing (a step that reshapes rows writes its own SQL), and
// keep a store made by the program before the change as tests/data/store_v<N-1>.mdb in the table of
// StoreSchemaTest, which checks that every kept store upgrades to exactly what init makes.
void RunSteps(const QSqlDatabase& db, int from) {
    if (from < 2)
        ReplaceView(db, QStringLiteral("QRADTotal")); // a grouped join in place of a sum per row
    if (from < 3) {
        // The import log, empty: imports made before it cannot be undone.
        CreateIfMissing(db, QStringLiteral("TImportLog"));
        CreateIfMissing(db, QStringLiteral("IX_TImportLog_FileHash"));
    }
    if (from < 4) {
        // The other services' results, their saved column mappings and the files read.
        for (const char* name :
             {"TServiceResult", "IX_TServiceResult_Sums", "TServiceMapping", "TServiceFileMaster"})
            CreateIfMissing(db, QString::fromLatin1(name));
    }
    if (from < 5)
        CreateIfMissing(db, QStringLiteral("TChoiceMaster"));
    if (from < 6) {
        // Where each import came from (the imports before it were made in the window), and the
        // daily fetch's own log.
        if (!HasColumn(db, QStringLiteral("TImportLog"), QStringLiteral("Source"))) {
            QSqlQuery query(db);
            Exec(query, QStringLiteral("ALTER TABLE TImportLog ADD COLUMN Source TEXT NOT NULL DEFAULT "
                                       "'window' CHECK (Source IN ('window', 'import', 'fetch'))"));
        }
        CreateIfMissing(db, QStringLiteral("TFetchLog"));
    }
    if (from < 7) {
        // Sums kept by triggers (the services' by their import), filled from the rows as they are, and
        // the totals views that read them.
        QSqlQuery query(db);
        for (const char* table : {"TRewardPeriodSum", "TRewardProgramSum", "TActionDaySum", "TActionMonthSum",
                                  "TServiceMonthSum"}) {
            const QString name = QString::fromLatin1(table);
            CreateIfMissing(db, name);
            Exec(query, QStringLiteral("DELETE FROM ") + name);
        }
        Exec(query, QStringLiteral("INSERT INTO TRewardPeriodSum SELECT YMID, SUM(Reward), COUNT(*) FROM "
                                   "TRewardMaster GROUP BY YMID"));
        Exec(query, QStringLiteral("INSERT INTO TRewardProgramSum SELECT ProID, SUM(Reward), COUNT(*) FROM "
                                   "TRewardMaster GROUP BY ProID"));
        Exec(query,
             QStringLiteral(
                 "INSERT INTO TActionDaySum SELECT ActDate, SUM(Uriage), SUM(YesUri), SUM(MikakuteiUri), "
                 "SUM(YesUriCnt), SUM(YesReadCnt), SUM(YesClickCnt), SUM(YesInpCnt), COUNT(*) FROM "
                 "TActionMaster GROUP BY ActDate"));
        Exec(query,
             QStringLiteral(
                 "INSERT INTO TActionMonthSum SELECT m.ActYM, m.ProID, m.YesUri, m.YesUriCnt, m.YesReadCnt, "
                 "m.YesClickCnt, m.YesInpCnt, m.RowCount, r.Reward FROM (SELECT substr(ActDate, 1, 7) AS "
                 "ActYM, ProID, SUM(YesUri) AS YesUri, SUM(YesUriCnt) AS YesUriCnt, SUM(YesReadCnt) AS "
                 "YesReadCnt, SUM(YesClickCnt) AS YesClickCnt, SUM(YesInpCnt) AS YesInpCnt, COUNT(*) AS "
                 "RowCount FROM TActionMaster GROUP BY substr(ActDate, 1, 7), ProID) m LEFT JOIN "
                 "TRewardMaster r ON r.ProID = m.ProID AND r.YMID = substr(m.ActYM, 1, 4) || "
                 "substr(m.ActYM, 6, 2)"));
        Exec(query,
             QStringLiteral("INSERT INTO TServiceMonthSum SELECT ResultYM, AFID, Currency, Status, "
                            "SUM(Reward), COUNT(*) FROM TServiceResult GROUP BY ResultYM, AFID, Currency, "
                            "Status"));
        // The indexes that only served the views' summing go once the sums are made (the month's
        // index orders the month sums' reading): each cost every import a write per row.
        Exec(query, QStringLiteral("DROP INDEX IF EXISTS IX_TActionMaster_Month"));
        Exec(query, QStringLiteral("DROP INDEX IF EXISTS IX_TRewardMaster_Program"));
        // A period's rewards with their programs, for the sums of an import's periods.
        Exec(query, QStringLiteral("DROP INDEX IF EXISTS IX_TRewardMaster_Period"));
        Exec(query, StoreSchema::CreateStatement(QStringLiteral("IX_TRewardMaster_Period")));
        // A service's results first, so that its import sums them again from the index alone.
        Exec(query, QStringLiteral("DROP INDEX IF EXISTS IX_TServiceResult_Month"));
        CreateIfMissing(db, QStringLiteral("IX_TServiceResult_Sums"));
        for (const char* table : {"TRewardMaster", "TActionMaster"}) {
            for (const char* change : {"_SumAdded", "_SumRemoved", "_SumChanged"})
                CreateIfMissing(db, QString::fromLatin1(table) + QString::fromLatin1(change));
        }
        for (const char* view : {"QRYMTotal", "QRADTotal", "QADateMaster", "QAADTotal"})
            ReplaceView(db, QString::fromLatin1(view));
    }
    if (from < 8) {
        // Whose import each row is (every earlier one was A8's), the hash of its undo data, and why a
        // schema step retired it.
        QSqlQuery query(db);
        const std::pair<const char*, const char*> columns[] = {
            {"Service", "Service TEXT NOT NULL DEFAULT 'a8net'"},
            {"UndoHash", "UndoHash TEXT"},
            {"Retired", "Retired TEXT"},
        };
        for (const auto& [name, definition] : columns) {
            if (!HasColumn(db, QStringLiteral("TImportLog"), QString::fromLatin1(name)))
                Exec(query,
                     QStringLiteral("ALTER TABLE TImportLog ADD COLUMN ") + QString::fromLatin1(definition));
        }
        QList<std::pair<qint64, QString>> hashes;
        if (!query.exec(QStringLiteral(
                "SELECT ImportID, UndoData FROM TImportLog WHERE UndoData IS NOT NULL AND UndoHash IS NULL")))
            throw StoreError::FromSql(query.lastError());
        while (query.next())
            hashes.append({query.value(0).toLongLong(), Sha256::Hex(query.value(1).toByteArray())});
        query.finish();
        for (const auto& [id, hash] : hashes) {
            if (!query.prepare(QStringLiteral("UPDATE TImportLog SET UndoHash = ? WHERE ImportID = ?")))
                throw StoreError::FromSql(query.lastError());
            query.addBindValue(hash);
            query.addBindValue(id);
            if (!query.exec())
                throw StoreError::FromSql(query.lastError());
        }
    }
    if (from < 9) {
        // What the newest reports say about each program, begun from what the store has: the 終了日
        // each program was added with and the last date of its daily figures, no 状態 and no report
        // counted yet, so that nothing reads as changed until the next import.
        for (const char* table : {"TProgramReportMaster", "TReportDateMaster", "TEndingSeenMaster"})
            CreateIfMissing(db, QString::fromLatin1(table));
        QSqlQuery query(db);
        Exec(query, QStringLiteral("INSERT OR IGNORE INTO TProgramReportMaster (ProID, EndDate, LastListed) "
                                   "SELECT p.ProID, COALESCE(p.EndDate, ''), (SELECT MAX(a.ActDate) FROM "
                                   "TActionMaster a WHERE a.ProID = p.ProID) FROM TProgramMaster p"));
    }
}

// Kept undo data applies only to tables that still have at least its columns with the key in the
// same places; data that a step's change of a table no longer fits is dropped, with the reason.
void RetireUnfitUndoData(const QSqlDatabase& db) {
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("SELECT ImportID, UndoData FROM TImportLog WHERE UndoData IS NOT NULL")))
        throw StoreError::FromSql(query.lastError());
    QList<qint64> unfit;
    while (query.next()) {
        const QByteArray data = query.value(1).toByteArray();
        // Damage of a record's own is told when it is used.
        bool fits = true;
        if (UndoRecordLayout::IsUndoRecord(data)) {
            const UndoRecordLayout layout(data);
            fits = !layout.Damage().isEmpty() || !UndoRecordApply::Mismatch(db, layout);
        } else if (!data.isEmpty()) {
            const ChangesetLayout layout(data);
            fits = !layout.Damage().isEmpty() || !Changeset::Unfit(db, layout);
        }
        if (!fits)
            unfit.append(query.value(0).toLongLong());
    }
    query.finish();
    for (const qint64 id : unfit) {
        if (!query.prepare(QStringLiteral(
                "UPDATE TImportLog SET UndoData = NULL, UndoHash = NULL, Retired = ? WHERE ImportID = ?")))
            throw StoreError::FromSql(query.lastError());
        query.addBindValue(StoreSchema::RetiredReason());
        query.addBindValue(id);
        if (!query.exec())
            throw StoreError::FromSql(query.lastError());
    }
}

} // namespace

QStringList StoreSchema::Statements() {
    InitStoreResources();
    QFile file(QStringLiteral(":/store/schema.sql"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(file.readAll());
    QStringList statements;
    QString current;
    for (const QString& line : text.split(u'\n')) {
        if (line.trimmed().startsWith(QStringLiteral("--")))
            continue;
        current += line + u'\n';
        // A trigger's body holds statements of its own; the trigger ends at its END.
        const bool inTrigger = current.trimmed().startsWith(QStringLiteral("CREATE TRIGGER"));
        const QString end = line.trimmed();
        if (inTrigger ? end.endsWith(QStringLiteral("END;")) : end.endsWith(u';')) {
            statements.append(current.trimmed());
            current.clear();
        }
    }
    return statements;
}

QString StoreSchema::CreateStatement(const QString& name) {
    static const QRegularExpression head(
        QStringLiteral("^CREATE\\s+(?:UNIQUE\\s+)?(?:TABLE|VIEW|INDEX|TRIGGER)\\s+(\\w+)"),
        QRegularExpression::CaseInsensitiveOption);
    for (const QString& statement : Statements()) {
        const QRegularExpressionMatch match = head.match(statement);
        if (match.hasMatch() && match.captured(1) == name)
            return statement;
    }
    throw StoreError(QStringLiteral("組み込みの定義に %1 がありません。").arg(name));
}

QString StoreSchema::RetiredReason() {
    return QStringLiteral("ペルキオンの更新前の読込みのため、取り消せません");
}

int StoreSchema::VersionOf(sqlite3* db) {
    // The designed tables looked up in the schema SQLite has already read (every start makes this
    // check; a statement over sqlite_schema would cost it more than the lookups).
    for (const char* table : DesignedTables) {
        const int code = sqlite3_table_column_metadata(db, "main", table, nullptr, nullptr, nullptr, nullptr,
                                                       nullptr, nullptr);
        if (code == SQLITE_ERROR)
            return -1;
        if (code != SQLITE_OK)
            throw StoreError(SqliteMessages::Text(code, QString::fromUtf8(sqlite3_errmsg(db))), code);
    }
    return static_cast<int>(
        std::max<std::int64_t>(SqliteStatement(db, "PRAGMA user_version").FirstInteger().value_or(0), 1));
}

void StoreSchema::Upgrade(const QSqlDatabase& db, int from) {
    if (from >= CurrentVersion)
        return;
    QSqlDatabase connection = db;
    if (!connection.transaction())
        throw StoreError::FromSql(connection.lastError());
    try {
        RunSteps(db, from);
        RetireUnfitUndoData(db);
        QSqlQuery query(db);
        Exec(query, QStringLiteral("PRAGMA user_version = %1").arg(CurrentVersion));
    } catch (const StoreError&) {
        connection.rollback();
        throw;
    }
    if (!connection.commit()) {
        const StoreError error = StoreError::FromSql(connection.lastError());
        connection.rollback();
        throw error;
    }
}
