#include "store/NewStore.h"

#include "platform/ProgramFolder.h"
#include "store/StoreDb.h"

namespace NewStore {

std::optional<QString> CreateInFolder(const QString& folder, const QString& databasePassword) {
    if (!ProgramFolder::Ensure(folder))
        return QStringLiteral("フォルダを作れません: %1").arg(folder);
    const QString error = StoreDb::CreateNew(ProgramFolder::StorePath(folder), databasePassword);
    if (!error.isEmpty())
        return QStringLiteral("データ保管用ファイルを作れません: %1").arg(error.simplified());
    return std::nullopt;
}

} // namespace NewStore
