#pragma once

#include <QString>

// What the program and the tool say about a store they cannot use, each with the next step: the
// designed first line, then where and why.
namespace StoreNotices {

// No store in the folder the tool looked in: made with init, or by the program's first start.
QString MissingForTool(const QString& folder);
// The program without a store (its first start answered いいえ): how to make one.
QString MissingForProgram(const QString& folder);
// An older store that cannot be brought up to date because it cannot be written: which file, and
// why (its own rights, its folder's or a read-only file system).
QString CannotUpgrade(const QString& storePath);

} // namespace StoreNotices
