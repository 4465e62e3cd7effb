/*
 * Makes the folder first, since the store file goes inside it, and stops at the first failure with
 * a message for the user; nullopt means both steps succeeded.
 */
#include "store/NewStore.h"

#include "platform/ProgramFolder.h"
#include "store/StoreDb.h"

namespace NewStore {

std::optional<QString> CreateInFolder(const QString& folder, const QString& databasePassword) {
    if (!ProgramFolder::Ensure(folder))
        return QStringLiteral("フォルダを作れません: %1").arg(folder);
    if (const auto error = StoreDb::CreateNew(ProgramFolder::StorePath(folder), databasePassword))
        return QStringLiteral("データ保管用ファイルを作れません: %1").arg(error->simplified());
    return std::nullopt;
}

} // namespace NewStore
