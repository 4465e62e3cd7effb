#include "import/A8Credentials.h"

#include "store/StoreDb.h"
#include "store/StoreValue.h"
#include "store/modEncryption.h"

#include <QSqlQuery>

namespace {

QString Unscrambled(const QVariant& stored) {
    return modEncryption::TryUnscrambleText(StoreValue::TextOrEmpty(stored)).value_or(QString());
}

} // namespace

A8Credentials A8Credentials::ReadStored(StoreDb& store) {
    QSqlQuery row = store.Run(QStringLiteral("SELECT ID, Password FROM TAfiliateIDPass WHERE AFID = ?"),
                              {QStringLiteral("a8net")});
    A8Credentials credentials;
    if (row.next()) {
        credentials.LoginId = Unscrambled(row.value(0));
        credentials.Password = Unscrambled(row.value(1));
    }
    return credentials;
}

QString A8Credentials::LoginIdPrompt() {
    return QStringList{
        QStringLiteral("IDが設定されていません。"),
        QStringLiteral("IDを入力してください。"),
        QString(),
        QStringLiteral("※ここで入力したIDは、今回ログインしたあとに破棄されます。"),
        QStringLiteral("※ID・パスワード設定】にて設定すると、自動ログインできるようになります。"),
    }
        .join(QStringLiteral("\r\n"));
}

QString A8Credentials::LoginIdTitle() {
    return QStringLiteral("ログインIDの入力");
}

QString A8Credentials::PasswordPrompt() {
    return QStringList{
        QStringLiteral("パスワードが設定されていません。"),
        QStringLiteral("パスワードを入力してください。"),
        QString(),
        QStringLiteral("※ここで入力したパスワードは、今回ログインしたあとに破棄されます。"),
        QStringLiteral("※【ID・パスワード設定】にて設定すると、自動ログインできるようになります。"),
    }
        .join(QStringLiteral("\r\n"));
}

QString A8Credentials::PasswordTitle() {
    return QStringLiteral("パスワードの入力");
}
