/*
 * Turns the outcome of an A8 login into the Japanese text for the user, filling in details that
 * A8Login left in the Result.
 */
#include "import/A8LoginMessage.h"

#include "browser/core/WebOrigin.h"
#include "import/A8ReportDate.h"
#include "program/AffiliateServices.h"
#include "program/Settings.h"

namespace A8LoginMessage {

QString Text(const A8Login::Result& result, const Settings& settings) {
    switch (result.Kind) {
    case A8Login::Outcome::NoBrowser:
        return QStringLiteral(
                   "ブラウザを起動できないため、ログインIDとパスワードを入力できませんでした。\r\n%1")
            .arg(result.Message);
    case A8Login::Outcome::Cancelled:
        return QStringLiteral("取込みを中断しました。");
    case A8Login::Outcome::Stopped:
        // The text was already composed where the login stopped; Message is not used here.
        return result.Problem.Message;
    case A8Login::Outcome::LoginRefused:
        return QStringLiteral("ログインできません。\r\nID・パスワードを確認下さい。");
    case A8Login::Outcome::NoReportDate:
        return QStringLiteral("ログインの後のページに「%1」が見つかりません。\r\n"
                              "A8ネットのページが変わった可能性があります。")
            .arg(A8ReportDate::Label());
    case A8Login::Outcome::UnreadableDate:
        return QStringLiteral("ログインできません。\r\nレポート最終更新日「%1」を日付として読めません。")
            .arg(result.DateText.trimmed());
    case A8Login::Outcome::UnlistedOrigin: {
        // The form is looked up only to name the login page's site, and may be null. Both sites go
        // into one arg() call, so a percent sign in the first is not taken for a place marker.
        const LoginForm* form = settings.FindLoginForm(AffiliateServices::A8());
        return QStringLiteral("レポート最終更新日は、ログインのページのサイト（%1）ではないサイト（%"
                              "2）に表示されたため、"
                              "読み取りませんでした。")
            .arg(WebOrigin::Of(form ? form->PageUrl : QString()), result.ShownOrigin);
    }
    // A found date needs no message, so the text stays empty.
    case A8Login::Outcome::DateFound:
        break;
    }
    return QString();
}

} // namespace A8LoginMessage
