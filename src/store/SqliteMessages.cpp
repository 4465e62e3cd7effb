/*
 * Turns SQLite result codes and error texts into sentences for the user. A Qt error is first
 * reduced to its code by CodeOf; the sentence then comes from Describe, unless the text shows that
 * a figure was too large, and SQLite's own text follows it.
 */
#include "store/SqliteMessages.h"

#include <QSqlError>
#include <sqlite3.h>

namespace SqliteMessages {

QString Describe(int resultCode) {
    // The low byte is the primary code: SQLITE_BUSY_SNAPSHOT, 517, gives 517 & 0xFF = 5,
    // SQLITE_BUSY. The -1 of CodeOf gives 255, which no case names, and so the general sentence.
    switch (resultCode & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("データ保管用ファイルをほかのプログラムが使用中です。"
                              "しばらくしてから、もう一度実行してください。");
    case SQLITE_FULL:
        return QStringLiteral("ディスクの空きが足りないため、データ保管用ファイルに書き込めません。");
    case SQLITE_READONLY:
        return QStringLiteral("データ保管用ファイルまたはそのフォルダが読み取り専用のため、書き込めません。");
    case SQLITE_CORRUPT:
        return QStringLiteral("データ保管用ファイルが壊れている可能性があります。");
    case SQLITE_NOTADB:
        return QStringLiteral("ペルキオンのデータ保管用ファイルではありません。");
    case SQLITE_CANTOPEN:
        return QStringLiteral("データ保管用ファイルまたはそのフォルダを開けません。"
                              "フォルダに書き込めるか確認してください。");
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return QStringLiteral("データ保管用ファイルを使う権限がありません。");
    case SQLITE_IOERR:
        return QStringLiteral("データ保管用ファイルの読み書きに失敗しました。ディスクを確認してください。");
    case SQLITE_NOMEM:
    case SQLITE_TOOBIG:
        return QStringLiteral("メモリが足りないため、処理できません。");
    case SQLITE_CONSTRAINT:
        return QStringLiteral("データ保管用ファイルの規則に合わないデータのため、保管できません。");
    case SQLITE_SCHEMA:
    case SQLITE_ERROR:
    case SQLITE_MISMATCH:
        return QStringLiteral("データ保管用ファイルの形式が、このペルキオンの想定と異なります。");
    case SQLITE_INTERRUPT:
    case SQLITE_ABORT:
        return QStringLiteral("データ保管用ファイルの処理が中断されました。");
    default:
        return QStringLiteral("データ保管用ファイルの処理中にエラーが発生しました。");
    }
}

int CodeOf(const QSqlError& error) {
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    return ok ? code : -1;
}

QString Text(int resultCode, const QString& rawText) {
    // On one line with single spaces, the text can be searched below even where the table's SQL
    // breaks a line inside the constraint. SQLite quotes the expression only for a CHECK without a
    // name; other limits in the tables would need the searched text changed too.
    const QString detail = rawText.simplified();
    // A sum past the 64-bit range, or a figure past the 32-bit range that the windows show: the
    // figures, not the store, are at fault.
    const bool tooLarge = detail.contains(QStringLiteral("integer overflow")) ||
                          (detail.contains(QStringLiteral("CHECK constraint failed")) &&
                           detail.contains(QStringLiteral("BETWEEN -2147483648 AND 2147483647")));
    const QString sentence =
        tooLarge ? QStringLiteral("金額または合計が大きすぎるため、データ保管用ファイルに保管できません"
                                  "（一つの数字は 2,147,483,647 まで）。")
                 : Describe(resultCode);
    return detail.isEmpty() ? sentence : QStringLiteral("%1\r\n(%2)").arg(sentence, detail);
}

QString Text(const QSqlError& error) {
    return Text(CodeOf(error), error.text());
}

} // namespace SqliteMessages
