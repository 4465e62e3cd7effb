#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

class StoreDb;

// The store's record of each import: what it read and wrote, when, and the undo record that takes
// it back out. Writes run inside the caller's transaction; reads throw StoreError.
class ImportLog {
public:
    struct Entry {
        qint64 Id = 0;
        QString ReportDate; // yyyy/mm/dd
        QString FileName;
        QString FileHash; // SHA-256 of the file's bytes, lower-case hex
        int RecordsRead = 0;
        int ProgramsAdded = 0;
        int ActionsAdded = 0;
        int RewardsWritten = 0; // added or changed
        QString StartedAt;      // yyyy/mm/dd hh:mm:ss, local time
        QString EndedAt;
        bool Undone = false;
        bool Undoable = false;           // its undo data is still kept
        QString Origin = WindowOrigin(); // what made it: "window", "import" or "fetch"
        QString Service = A8Service();   // whose report it read: the service's AFID
        QString Retired;                 // why a schema step dropped its undo data, if it did
    };

    static QString WindowOrigin() { return QStringLiteral("window"); }
    static QString ImportCommandOrigin() { return QStringLiteral("import"); }
    static QString FetchOrigin() { return QStringLiteral("fetch"); }
    static QString A8Service() { return QStringLiteral("a8net"); }

    // The tables that an import writes, and so the ones its undo record covers.
    static const QStringList& ImportedTables();

    explicit ImportLog(StoreDb& store);

    // Adds the entry with its undo data, then drops the undo data of all but the newest
    // keptUndoData imports, so that the store does not grow without end.
    void Add(const Entry& entry, const QByteArray& undoData, int keptUndoData);
    void MarkUndone(qint64 id);

    // Newest first.
    QList<Entry> All();
    // Of every service: undo takes them back newest first whatever their kind.
    std::optional<Entry> NewestNotUndone();
    // The latest A8 import, not undone, of a file with these bytes.
    std::optional<Entry> LatestOfFile(const QString& fileHash);
    // The newest report date in the store: of the A8 imports not undone, or while there are none,
    // of the daily figures. Empty for an empty store.
    QString NewestReportDate();
    // Nullopt when the import's undo data is no longer kept; empty when it changed nothing.
    std::optional<QByteArray> UndoData(qint64 id);
    // Whether the undo data read for the import still has the hash kept with it.
    bool UndoDataIntact(qint64 id, const QByteArray& undoData);

private:
    QList<Entry> Select(const QString& where, const QVariantList& params);

    StoreDb& Store;
};
