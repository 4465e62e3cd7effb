/*
 * Takes an import back out of the store and words what the user is told about it. Next picks the
 * newest import not undone or says why it cannot go, and Run does the work: it checks the entry
 * and its undo data, applies the data, settles sums and ID notes, marks the log row and commits,
 * all in one transaction. Undo data is either an undo record or a changeset, and both end as the
 * same lists of changed tables and removed programs. Description files are touched only after the
 * commit, since a transaction cannot bring them back.
 */
#include "import/ImportUndo.h"

#include "import/MonthRule.h"
#include "import/ServiceImportUndo.h"
#include "program/AffiliateServices.h"
#include "store/BulkCache.h"
#include "store/Changeset.h"
#include "store/DescriptionFileRemoval.h"
#include "store/DescriptionFiles.h"
#include "store/KeptSums.h"
#include "store/SqliteStatement.h"
#include "store/StoreDb.h"
#include "store/StoreError.h"
#include "store/UndoRecordApply.h"
#include "store/UndoRecordLayout.h"

#include <QDir>
#include <QSqlQuery>

namespace {

QString TableName(const QString& table) {
    static const QMap<QString, QString> names{
        {QStringLiteral("TADMaster"), QStringLiteral("広告主")},
        {QStringLiteral("TCategoryMaster"), QStringLiteral("カテゴリ")},
        {QStringLiteral("TProgramMaster"), QStringLiteral("プログラム")},
        {QStringLiteral("TActionMaster"), QStringLiteral("日別の実績")},
        {QStringLiteral("TRewardMaster"), QStringLiteral("報酬")},
        {QStringLiteral("TYMMaster"), QStringLiteral("期間")},
        {QStringLiteral("TProgramReportMaster"), QStringLiteral("速報によるプログラムの状態")},
        {QStringLiteral("TReportDateMaster"), QStringLiteral("速報の日付")},
    };
    return names.value(table, table);
}

// The row is named by its table and its key values joined with commas. For a constraint failure
// only the table is named; Run does not call this with None.
QString ConflictText(const Changeset::Conflict& conflict) {
    QStringList key;
    for (const QVariant& value : conflict.Key)
        key.append(value.toString());
    const QString row =
        QStringLiteral("%1「%2」").arg(TableName(conflict.Table), key.join(QStringLiteral(", ")));
    QString what;
    switch (conflict.What) {
    case Changeset::Conflict::Kind::Changed:
        what = QStringLiteral("%1が、読込みのあとで変更されています。").arg(row);
        break;
    case Changeset::Conflict::Kind::Missing:
        what = QStringLiteral("%1が、読込みのあとで削除されています。").arg(row);
        break;
    case Changeset::Conflict::Kind::Exists:
        what = QStringLiteral("%1が、読込みのあとで追加されています。").arg(row);
        break;
    case Changeset::Conflict::Kind::Constraint:
    case Changeset::Conflict::Kind::None:
        what =
            QStringLiteral("%1に、読込みのあとで変わったデータがあります。").arg(TableName(conflict.Table));
        break;
    }
    return QStringLiteral("読込みのあとでデータが変更されているため、取り消せません。"
                          "データは何も変更していません。\r\n%1")
        .arg(what);
}

// The tables whose ID columns the allocator may have noted.
const QStringList NotedTables{QStringLiteral("TCategoryMaster"), QStringLiteral("TActionMaster"),
                              QStringLiteral("TRewardMaster")};

} // namespace

ImportUndo::ImportUndo(StoreDb& store, QString programFolder)
    : Store(store), AppFolder(std::move(programFolder)) {}

QString ImportUndo::Title() {
    return QStringLiteral("読込みの取り消し");
}

// An AFID that matches no known service is returned as it is, so the text still names something.
QString ImportUndo::ServiceName(const QString& afid) {
    for (const AffiliateService& service : AffiliateServices::All()) {
        if (service.AFID == afid)
            return service.AFName;
    }
    return afid;
}

// left(16) cuts the seconds: 2005/01/31 09:15:42 becomes 2005/01/31 09:15. For services other than
// A8 the report date and the programs are left out, and RewardsWritten is shown as the number of
// changed results.
QString ImportUndo::Question(const ImportLog::Entry& entry) {
    if (entry.Service != ImportLog::A8Service())
        return QStringLiteral("%1 に読み込んだ%2の成果ファイル「%3」を取り消しますか？\r\n"
                              "成果の追加 %4 件、変更 %5 件が、読込みの前の状態に戻ります。")
            .arg(entry.StartedAt.left(16), ServiceName(entry.Service), entry.FileName)
            .arg(entry.ActionsAdded)
            .arg(entry.RewardsWritten);
    return QStringLiteral("%1 に読み込んだ%2の %3 の速報「%4」を取り消しますか？\r\n"
                          "プログラムの追加 %5 件、日別の実績 %6 件、報酬の書込み %7 件が、"
                          "読込みの前の状態に戻ります。")
        .arg(entry.StartedAt.left(16), ServiceName(entry.Service), entry.ReportDate, entry.FileName)
        .arg(entry.ProgramsAdded)
        .arg(entry.ActionsAdded)
        .arg(entry.RewardsWritten);
}

QString ImportUndo::Describe(const ImportLog::Entry& entry) {
    if (entry.Service != ImportLog::A8Service())
        return QStringLiteral("%1 に読み込んだ%2の成果ファイル「%3」")
            .arg(entry.StartedAt.left(16), ServiceName(entry.Service), entry.FileName);
    return QStringLiteral("%1 の速報の読込み").arg(entry.ReportDate);
}

// Does not look at Undoable, so it can name an import that Next then refuses. A StoreError while
// reading gives an empty text.
QString ImportUndo::NextName() {
    try {
        const std::optional<ImportLog::Entry> entry = ImportLog(Store).NewestNotUndone();
        if (!entry)
            return QStringLiteral("取り消せる読込みはありません。");
        if (entry->Service != ImportLog::A8Service())
            return QStringLiteral("取り消す読込み: %1").arg(Describe(*entry));
        return QStringLiteral("取り消す読込み: %1 に読み込んだ%2の %3 の速報「%4」")
            .arg(entry->StartedAt.left(16), ServiceName(entry->Service), entry->ReportDate, entry->FileName);
    } catch (const StoreError&) {
        return QString();
    }
}

std::optional<ImportLog::Entry> ImportUndo::Next(Result& refusal) {
    const std::optional<ImportLog::Entry> entry = ImportLog(Store).NewestNotUndone();
    if (!entry) {
        refusal = {Outcome::NothingToUndo, QStringLiteral("取り消せる読込みがありません。")};
        return std::nullopt;
    }
    // Comes before the plain case below, so that an import whose data a schema step dropped is
    // given that reason and not told that it is too old.
    if (!entry->Undoable && !entry->Retired.isEmpty()) {
        refusal = {Outcome::TooOld, QStringLiteral("%1は、%2。").arg(Describe(*entry), entry->Retired)};
        return std::nullopt;
    }
    if (!entry->Undoable) {
        refusal = {Outcome::TooOld, QStringLiteral("%1は古いため、取り消しに使うデータが"
                                                   "残っていません。取り消せません。")
                                        .arg(Describe(*entry))};
        return std::nullopt;
    }
    return entry;
}

// A refusal returns without reaching Commit, which the messages rely on when they say that no data
// was changed. A conflict is known only once the undo is being applied, so nothing may be
// committed on the way.
ImportUndo::Result ImportUndo::Run(const ImportLog::Entry& entry, const std::function<void()>& beforeCommit) {
    QByteArray undoData;
    QList<std::pair<QString, QString>> removedPrograms;
    QSet<QString> goneAdvertisers;
    try {
        // An undo record of more than a few megabytes is an import of many thousand records.
        const BulkCache cache(Store, entry.RecordsRead > 20000);
        StoreTransaction transaction(Store);
        ImportLog log(Store);
        // Only the newest import not undone matches the store as it is now.
        const std::optional<ImportLog::Entry> newest = log.NewestNotUndone();
        // The entry was read outside this transaction and may be out of date: if import 7 was
        // chosen and import 8 has gone in since, the Ids differ and nothing is undone.
        if (!newest || newest->Id != entry.Id)
            return {Outcome::NothingToUndo,
                    QStringLiteral("この読込みは、最新の読込みではないため取り消せません。")};
        const std::optional<QByteArray> kept = log.UndoData(entry.Id);
        if (!kept)
            return {Outcome::TooOld, QStringLiteral("この読込みは取り消せません。")};
        undoData = *kept;
        // The hash is compared before the bytes are parsed at all, whatever the service.
        if (!log.UndoDataIntact(entry.Id, undoData))
            return {Outcome::Damaged, QStringLiteral("取り消しに使うデータが壊れているため、取り消せません。"
                                                     "データは何も変更していません。\r\n"
                                                     "保管したときのハッシュと合いません。")};
        // Another service's import goes to its own undo together with the open transaction; none
        // of the steps below, the commit included, run for it here.
        if (entry.Service != ImportLog::A8Service())
            return ServiceImportUndo(Store).Run(entry, undoData, beforeCommit, transaction);
        // Read whole once, for the check and for the walk.
        std::optional<UndoRecordLayout> record;
        if (UndoRecordLayout::IsUndoRecord(undoData))
            record.emplace(undoData);
        if (const std::optional<QString> damage = DamageOf(entry, undoData, record ? &*record : nullptr))
            return {Outcome::Damaged, QStringLiteral("取り消しに使うデータが壊れているため、取り消せません。"
                                                     "データは何も変更していません。\r\n%1")
                                          .arg(*damage)};
        // The import changed only its date's daily rows and its periods' rewards.
        const MonthRule::Periods periods =
            MonthRule::ForReportMonth(MonthRule::ReportMonth(entry.ReportDate));
        // Made before the undo changes rows and finished after it, so the undo must stay between
        // the two. A report of 2005/03/10 gives the periods 200503 and 200502, with 200501 as the
        // month before.
        KeptSums sums(Store, entry.ReportDate, {periods.ReportMonth, periods.PreviousMonth},
                      periods.MonthBefore);
        QStringList changedTables;
        if (record) {
            // The callback's values follow the column list in the last argument, so ADID must stay
            // first there: later steps read the pairs as (ADID, ProID).
            const Changeset::Conflict conflict = UndoRecordApply::Run(
                Store, *record, QStringLiteral("TProgramMaster"),
                [&removedPrograms](const UndoRecordLayout::Table&, const QVariantList& values) {
                    removedPrograms.append({values.at(0).toString(), values.at(1).toString()});
                },
                {QStringLiteral("ADID"), QStringLiteral("ProID")});
            if (conflict.What != Changeset::Conflict::Kind::None)
                return {Outcome::Conflict, ConflictText(conflict)};
            for (const UndoRecordLayout::Table& table : record->Tables())
                changedTables.append(table.Name);
        } else {
            const Changeset::Conflict conflict = Changeset::Apply(Store, undoData);
            if (conflict.What != Changeset::Conflict::Kind::None)
                return {Outcome::Conflict, ConflictText(conflict)};
            // Applying a changeset reports no removed programs, so they are read from its bytes
            // afterwards.
            changedTables = Changeset::Count(undoData).keys();
            removedPrograms = ChangesetPrograms(undoData);
        }
        sums.Finish();
        // Asked only after the rows are taken back: before that, an advertiser the import had
        // added would still be found.
        goneAdvertisers = GoneAdvertisers(removedPrograms);
        for (const QString& table : NotedTables) {
            if (changedTables.contains(table))
                Store.Run(QStringLiteral("DELETE FROM TIdMaster WHERE TableName = ?"), {table});
        }
        log.MarkUndone(entry.Id);
        // A StoreError thrown by beforeCommit is caught below, and the whole undo then counts as
        // failed.
        if (beforeCommit)
            beforeCommit();
        transaction.Commit();
    } catch (const StoreError& error) {
        return {Outcome::Failed, QStringLiteral("データを保管できないため、取り消せませんでした。"
                                                "データは何も変更していません。\r\n%1")
                                     .arg(error.Message())};
    }
    QString message = QStringLiteral("%1 の速報の読込みを取り消しました。").arg(entry.ReportDate);
    // The undo is committed by now. Files that could not be deleted add a line to the message, but
    // the outcome stays Undone.
    const QString leftOver = RemoveDescriptionFiles(removedPrograms, goneAdvertisers);
    if (!leftOver.isEmpty())
        message += QStringLiteral("\r\n%1").arg(leftOver);
    return {Outcome::Undone, message};
}

// Checks the form of the data first, then its fit with the store and the imported tables, and last
// the counts. Returns the first problem found, as text for the user, or nullopt.
std::optional<QString> ImportUndo::DamageOf(const ImportLog::Entry& entry, const QByteArray& undoData,
                                            const UndoRecordLayout* record) {
    QMap<QString, Changeset::TableCounts> counts;
    if (record) {
        if (!record->Damage().isEmpty())
            return record->Damage();
        if (std::optional<QString> mismatch =
                UndoRecordApply::Mismatch(Store, *record, ImportLog::ImportedTables()))
            return mismatch;
        // The undo takes back each change: an insertion by a deletion, and so on.
        for (const UndoRecordLayout::Table& table : record->Tables())
            counts.insert(table.Name, {table.Deleted, table.Updated, table.Inserted});
    } else {
        if (std::optional<QString> damage = Changeset::Damage(Store, undoData, ImportLog::ImportedTables()))
            return damage;
        counts = Changeset::Count(undoData);
    }
    // A record cut short between two changes is well formed; the counts the import logged show
    // what it must hold.
    const Changeset::TableCounts rewards = counts.value(QStringLiteral("TRewardMaster"));
    if (counts.value(QStringLiteral("TProgramMaster")).Deleted != entry.ProgramsAdded ||
        counts.value(QStringLiteral("TActionMaster")).Deleted != entry.ActionsAdded ||
        rewards.Deleted + rewards.Updated != entry.RewardsWritten)
        return QStringLiteral("変更の件数が、読込みの記録と合いません。");
    return std::nullopt;
}

// Changeset rows give their values by column position, not by name, so the positions of ProID and
// ADID are looked up in the table's own column order.
QList<std::pair<QString, QString>> ImportUndo::ChangesetPrograms(const QByteArray& undoData) {
    QList<std::pair<QString, QString>> programs;
    QSqlQuery columns =
        Store.Run(QStringLiteral("SELECT name FROM pragma_table_info('TProgramMaster') ORDER BY cid"));
    QStringList names;
    while (columns.next())
        names.append(columns.value(0).toString());
    const qsizetype proIdColumn = names.indexOf(QStringLiteral("ProID"));
    const qsizetype adIdColumn = names.indexOf(QStringLiteral("ADID"));
    for (const Changeset::Row& row : Changeset::Rows(undoData, QStringLiteral("TProgramMaster"))) {
        // A deletion in the undo is a program the import had added. Updated programs stay in the
        // store and keep their files.
        if (row.Op == Changeset::Row::Kind::Delete)
            programs.append(
                {row.Values.value(adIdColumn).toString(), row.Values.value(proIdColumn).toString()});
    }
    return programs;
}

// Looks each advertiser up once, however many of its programs were removed: programs of
// advertisers 1, 1 and 2 take two lookups. An advertiser that still has a row is left out, so its
// folder is not removed whole.
QSet<QString> ImportUndo::GoneAdvertisers(const QList<std::pair<QString, QString>>& programs) {
    SqliteStatement there(SqliteHandle(Store), "SELECT 1 FROM TADMaster WHERE ADID = ?");
    QSet<QString> gone;
    QSet<QString> seen;
    for (const auto& program : programs) {
        const QString& adId = program.first;
        if (!seen.contains(adId)) {
            seen.insert(adId);
            if (!there.Bind(1, adId).Exists())
                gone.insert(adId);
        }
    }
    return gone;
}

// Returns an empty text when there were no errors, otherwise the errors one to a line. They are
// reported and do not fail the undo, because the store is already committed.
QString ImportUndo::RemoveDescriptionFiles(const QList<std::pair<QString, QString>>& programs,
                                           const QSet<QString>& goneAdvertisers) {
    // The programs left the store in the undo's own transaction, and nothing has added them since;
    // an advertiser that left with them takes its whole folder along.
    const QStringList errors = DescriptionFileRemoval::Run(AppFolder, programs, goneAdvertisers);
    if (errors.isEmpty())
        return QString();
    return QStringLiteral("説明文のファイルを削除できませんでした（データには影響ありません）。\r\n%1")
        .arg(errors.join(QStringLiteral("\r\n")));
}
