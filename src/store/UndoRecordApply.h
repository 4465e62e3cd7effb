#pragma once

#include "store/Changeset.h"
#include "store/UndoRecordLayout.h"

#include <QStringList>
#include <QVariantList>
#include <functional>
#include <optional>

class QSqlDatabase;
class StoreDb;

// Takes back what an undo record recorded, last change first, inside the caller's transaction:
// an inserted row is deleted, an updated one gets its prior values back, a deleted one is
// inserted again. A row that is gone, or whose values are no longer the ones recorded, is a
// conflict: the walk stops there, and the caller's rollback leaves the store as it was.
namespace UndoRecordApply {

// What keeps a sound record from being applied to this store: a table not among the allowed
// ones, or one whose columns or key the store does not have. Nullopt when it fits. Throws
// StoreError.
std::optional<QString> Mismatch(StoreDb& store, const UndoRecordLayout& record, const QStringList& tables);
// The same for any table of the store, on a plain connection (as the schema's upgrade has).
std::optional<QString> Mismatch(const QSqlDatabase& db, const UndoRecordLayout& record);

// Told of each row of the named table that the undo deletes, with the columns asked for (all: its key
// then its other columns) as the store held them.
using RowTaken = std::function<void(const UndoRecordLayout::Table& table, const QVariantList& values)>;

// For a record without damage that fits the store. Kind::None when all of it was applied.
// Throws StoreError when the store refuses for another reason.
Changeset::Conflict Run(StoreDb& store, const UndoRecordLayout& record, const QString& takenTable = {},
                        const RowTaken& taken = {}, const QStringList& takenColumns = {});

} // namespace UndoRecordApply
