#include "import/A8LoginMessage.h"

namespace A8LoginMessage {

QString Text(const A8Login::Result& result, const Settings&) {
    switch (result.Kind) {
    case A8Login::Outcome::NoBrowser:
        return QStringLiteral(
                   "ブラウザを起動できないため、ログインIDとパスワードを入力できませんでした。\r\n%1")
            .arg(result.Error);
    case A8Login::Outcome::BrowserFailed:
        return QStringLiteral("A8ネットのページを開けませんでした。\r\n%1").arg(result.Error);
    case A8Login::Outcome::Cancelled:
        return QStringLiteral("取込みを中断しました。");
    case A8Login::Outcome::NoReportDate:
        return QStringLiteral("ログインできません。\r\nID・パスワードを確認下さい。");
    case A8Login::Outcome::UnreadableDate:
        return QStringLiteral("ログインできません。\r\nレポート最終更新日「%1」を日付として読めません。")
            .arg(result.DateText.trimmed());
    case A8Login::Outcome::DateFound:
        break;
    }
    return QString();
}

} // namespace A8LoginMessage
