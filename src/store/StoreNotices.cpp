/*
 * Builds the longer texts shown when the store is missing or cannot be upgraded, by adding the
 * folder searched, the next step or the reason to StoreDb's own wording.
 */
#include "store/StoreNotices.h"

#include "store/StoreDb.h"

#include <QFileInfo>
#include <QStorageInfo>

namespace StoreNotices {

namespace {

QString Missing() {
    return StoreDb::DescribeOpenError(StoreDb::OpenError::Missing);
}

} // namespace

QString MissingForTool(const QString& folder) {
    return QStringLiteral("%1\r\n探したフォルダ: %2\r\n"
                          "perukion-cli init で空のデータ保管用ファイルを作るか、"
                          "ペルキオンを起動して「はい」と答えてください。")
        .arg(Missing(), folder);
}

QString MissingForProgram(const QString& folder) {
    return QStringLiteral("%1\r\n探したフォルダ: %2\r\n"
                          "もう一度ペルキオンを起動して「はい」と答えると、新しく作成します。")
        .arg(Missing(), folder);
}

// Tests from the widest cause to the narrowest and names the first that fits: a writable file in a
// locked folder gets the folder's reason. The folder counts because SQLite creates its journal
// files beside the store.
QString CannotUpgrade(const QString& storePath) {
    const QFileInfo file(storePath);
    QString why;
    if (QStorageInfo(file.absolutePath()).isReadOnly())
        why = QStringLiteral("ファイルのあるディスクが読み取り専用です。");
    else if (!file.isWritable())
        why = QStringLiteral("このファイルに書き込む権限がありません。");
    else if (!QFileInfo(file.absolutePath()).isWritable())
        why = QStringLiteral("このファイルのフォルダに書き込む権限がありません。");
    else
        why = QStringLiteral("このファイルに書き込めません。");
    return QStringLiteral("%1\r\n%2: %3")
        .arg(StoreDb::DescribeOpenError(StoreDb::OpenError::NeedsUpgrade), storePath, why);
}

} // namespace StoreNotices
