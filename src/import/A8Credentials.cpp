/*
 * Builds the fixed texts and titles of the ID and password boxes; in each prompt the lines are
 * joined with CR LF, and the null QString() entry between them becomes the blank line that sets
 * the request apart from the notes.
 */
#include "import/A8Credentials.h"

#include <QStringList>

namespace A8Credentials {

QString LoginIdPrompt() {
    return QStringList{
        QStringLiteral("IDが設定されていません。"),
        QStringLiteral("IDを入力してください。"),
        QString(),
        QStringLiteral("※ここで入力したIDは、今回ログインしたあとに破棄されます。"),
        QStringLiteral("※【ID・パスワード設定】にて設定すると、自動ログインできるようになります。"),
    }
        .join(QStringLiteral("\r\n"));
}

QString LoginIdTitle() {
    return QStringLiteral("ログインIDの入力");
}

QString PasswordPrompt() {
    return QStringList{
        QStringLiteral("パスワードが設定されていません。"),
        QStringLiteral("パスワードを入力してください。"),
        QString(),
        QStringLiteral("※ここで入力したパスワードは、今回ログインしたあとに破棄されます。"),
        QStringLiteral("※【ID・パスワード設定】にて設定すると、自動ログインできるようになります。"),
    }
        .join(QStringLiteral("\r\n"));
}

// Asks for a password that is set but could not be read, so its last note speaks of unlocking the
// keyring instead of the settings.
QString UnreadPasswordPrompt() {
    return QStringList{
        QStringLiteral("パスワードをデスクトップのキーリングから読めませんでした。"),
        QStringLiteral("今回ログインに使うパスワードを入力してください。"),
        QString(),
        QStringLiteral("※ここで入力したパスワードは、今回ログインしたあとに破棄されます。"),
        QStringLiteral("※キーリングのロックを解除すると、次からは自動ログインできます。"),
    }
        .join(QStringLiteral("\r\n"));
}

QString PasswordTitle() {
    return QStringLiteral("パスワードの入力");
}

} // namespace A8Credentials
