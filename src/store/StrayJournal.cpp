#include "store/StrayJournal.h"

#include <QFile>
#include <QFileInfo>

namespace StrayJournal {

namespace {

// Bytes 18 and 19 of the header are the write and read format: 1 for a rollback journal, 2 for WAL.
bool HeaderSaysRollbackJournal(const QString& storePath) {
    QFile file(storePath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray header = file.read(100);
    return header.size() == 100 && header.startsWith(QByteArrayLiteral("SQLite format 3\0")) &&
           header.at(18) == 1 && header.at(19) == 1;
}

} // namespace

Outcome SetAside(const QString& storePath, const QDateTime& now) {
    const QString wal = storePath + QStringLiteral("-wal");
    const QFileInfo walInfo(wal);
    // An empty -wal holds no frames to replay.
    if (!walInfo.isFile() || walInfo.size() == 0 || !HeaderSaysRollbackJournal(storePath))
        return {};
    // Named so that SQLite never takes them for this store's own files.
    const QString kept =
        storePath + QStringLiteral(".stray-") + now.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QString keptWal = kept + QStringLiteral("-wal");
    if (QFileInfo::exists(keptWal) || !QFile::rename(wal, keptWal)) {
        return {
            Outcome::Kind::CannotMove,
            QStringLiteral("データ保管用ファイルのそばに、このファイルのものではない作業用ファイル（%1）が"
                           "あります。\r\nこのまま開くとデータが壊れるおそれがあるため、開きませんでした。"
                           "このファイルを別の場所に移してから、もう一度起動してください。")
                .arg(QFileInfo(wal).fileName())};
    }
    QStringList moved{QFileInfo(keptWal).fileName()};
    const QString shm = storePath + QStringLiteral("-shm");
    if (QFileInfo::exists(shm)) {
        const QString keptShm = kept + QStringLiteral("-shm");
        if (QFile::rename(shm, keptShm))
            moved << QFileInfo(keptShm).fileName();
    }
    return {
        Outcome::Kind::MovedAside,
        QStringLiteral("データ保管用ファイルのそばに、このファイルのものではない作業用ファイル"
                       "（前の版のペルキオンの整理の残り）がありました。\r\nデータを守るため、使わずに"
                       "次の名前で同じフォルダに残しました: %1\r\nデータ保管用ファイルはそのまま使えます。")
            .arg(moved.join(QStringLiteral("、")))};
}

} // namespace StrayJournal
