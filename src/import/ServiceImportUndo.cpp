/*
 * Takes back one logged import by applying its undo data to the store within the caller's
 * transaction. The data must pass a damage check and match the counts in the log entry before it
 * is applied. The month sums, the log mark and the caller's hook then follow, with the commit
 * last. A refusal returns with the transaction uncommitted.
 */
#include "import/ServiceImportUndo.h"

#include "store/Changeset.h"
#include "store/ServiceMonthSums.h"
#include "store/StoreDb.h"

const QStringList& ServiceImportUndo::RecordedTables() {
    static const QStringList tables{QStringLiteral("TServiceResult"), QStringLiteral("TServiceFileMaster")};
    return tables;
}

ImportUndo::Result ServiceImportUndo::Run(const ImportLog::Entry& entry, const QByteArray& undoData,
                                          const std::function<void()>& beforeCommit,
                                          StoreTransaction& transaction) {
    const auto damaged = [](const QString& why) {
        return ImportUndo::Result{ImportUndo::Outcome::Damaged,
                                  QStringLiteral("取り消しに使うデータが壊れているため、取り消せません。"
                                                 "データは何も変更していません。\r\n%1")
                                      .arg(why)};
    };
    if (const std::optional<QString> damage = Changeset::Damage(Store, undoData, RecordedTables()))
        return damaged(*damage);
    // Undo data runs backwards, so a row the import added counts as deleted here. An entry with 5
    // actions added and 2 rewards written needs Deleted 5 and Updated 2.
    const Changeset::TableCounts results = Changeset::Count(undoData).value(QStringLiteral("TServiceResult"));
    if (results.Deleted != entry.ActionsAdded || results.Updated != entry.RewardsWritten)
        return damaged(QStringLiteral("変更の件数が、読込みの記録と合いません。"));
    const Changeset::Conflict conflict = Changeset::Apply(Store, undoData);
    if (conflict.What != Changeset::Conflict::Kind::None)
        return {ImportUndo::Outcome::Conflict,
                QStringLiteral("読込みのあとで成果が変更されているため、取り消せません。"
                               "データは何も変更していません。")};
    ServiceMonthSums::SumAgain(Store, entry.Service);
    ImportLog(Store).MarkUndone(entry.Id);
    // The hook runs after the writes, so an exception from it leaves Commit uncalled.
    if (beforeCommit)
        beforeCommit();
    transaction.Commit();
    return {ImportUndo::Outcome::Undone,
            QStringLiteral("%1を取り消しました。").arg(ImportUndo::Describe(entry))};
}
