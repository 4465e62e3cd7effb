#pragma once

#include "import/ImportLog.h"
#include "store/UndoRecordLayout.h"

#include <QSet>
#include <QString>
#include <functional>
#include <optional>

class StoreDb;

// Takes the newest import that is not yet undone back out of the store, in one transaction:
// its undo record is taken back with every conflict refused, the ID notes of the tables it
// changed are forgotten (the next import walks those columns), and its log row is marked undone.
// Then the description files of the programs it had added are removed.
class ImportUndo {
public:
    enum class Outcome { Undone, NothingToUndo, TooOld, Conflict, Damaged, Failed };

    struct Result {
        Outcome Kind = Outcome::Undone;
        QString Message; // for the user
    };

    ImportUndo(StoreDb& store, QString programFolder);

    // The import that the next undo takes back; nullopt with the reason in refusal when none.
    std::optional<ImportLog::Entry> Next(Result& refusal);
    // Names the import: its kind (service), date and file.
    static QString Question(const ImportLog::Entry& entry);
    static QString Describe(const ImportLog::Entry& entry);
    // The import that the next undo would take back, by kind, date and file, for the undo button;
    // or that there is none. Throws nothing.
    QString NextName();
    static QString ServiceName(const QString& afid);
    static QString Title();

    // beforeCommit runs inside the transaction, after the store has been changed.
    Result Run(const ImportLog::Entry& entry, const std::function<void()>& beforeCommit = {});

private:
    // What is wrong with the kept undo data, read whole before SQLite sees any of it (record: its
    // layout when it is an undo record, else null for an older release's changeset).
    std::optional<QString> DamageOf(const ImportLog::Entry& entry, const QByteArray& undoData,
                                    const UndoRecordLayout* record);
    // The (ADID, ProID) of the programs that a changeset kept by an older release deletes.
    QList<std::pair<QString, QString>> ChangesetPrograms(const QByteArray& undoData);
    // The advertisers of the programs that are no longer in the store.
    QSet<QString> GoneAdvertisers(const QList<std::pair<QString, QString>>& programs);
    QString RemoveDescriptionFiles(const QList<std::pair<QString, QString>>& programs,
                                   const QSet<QString>& goneAdvertisers);

    StoreDb& Store;
    QString AppFolder;
};
