#pragma once

#include "import/ImportLog.h"
#include "import/ImportUndo.h"

#include <QByteArray>
#include <functional>

class StoreDb;
class StoreTransaction;

// The undo of another service's import, inside ImportUndo's transaction: its results and the note
// of its file go back to what they were, and the service's month sums are summed again.
class ServiceImportUndo {
public:
    // The tables that such an import writes, and so the ones its changeset covers.
    static const QStringList& RecordedTables();

    explicit ServiceImportUndo(StoreDb& store) : Store(store) {}

    // Throws StoreError.
    ImportUndo::Result Run(const ImportLog::Entry& entry, const QByteArray& undoData,
                           const std::function<void()>& beforeCommit, StoreTransaction& transaction);

private:
    StoreDb& Store;
};
