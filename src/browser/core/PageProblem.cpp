/*
 * Turns the reason a login page flow stopped into a kind for the program and a Japanese message
 * for the user. FromSession maps a session's last failure to one of the builders here, while
 * AtLimit decides what a wait that ran out of time means from the page's origin and load state.
 * The builders share the helpers below for naming the fields and pointing to their settings. The
 * session is only read, so call these before another call on it replaces its failure.
 */
#include "browser/core/PageProblem.h"

#include "browser/core/WebOrigin.h"
#include "program/Settings.h"

#include <algorithm>

namespace {

QString WithDetail(const QString& text, const QString& detail) {
    return detail.isEmpty() ? text : text + QStringLiteral("\r\n") + detail;
}

// Empty names are skipped; with both empty the result is empty and the sentence around it reads on
// without names.
QString FieldNames(const LoginForm& form) {
    QString names;
    for (const QString& name : {form.IdField, form.PasswordField}) {
        if (!name.isEmpty())
            names += QStringLiteral("「%1」").arg(name);
    }
    return names;
}

QString FieldSetting(const LoginForm& form) {
    return QStringLiteral("サイトのページが変わった可能性があります。欄の名前は、プログラムのフォルダの "
                          "perukion.ini の [Login_%1] にある IdField と PasswordField で変えられます。")
        .arg(form.AFID);
}

} // namespace

PageProblem PageProblem::NotLoaded(int timeoutMs) {
    // Rounded up to whole seconds and at least 1, so the text cannot say 0: 1500 ms gives 2499 /
    // 1000 = 2, and 0 ms gives 1.
    const int seconds = std::max(1, (timeoutMs + 999) / 1000);
    return {Kind::NotLoaded,
            QStringLiteral("ページが%1秒以内に表示されませんでした。\r\n"
                           "通信の状態を確かめて、もう一度お試しください。待つ時間は、プログラムのフォルダの "
                           "perukion.ini の [Browser] PageTimeoutMs（ミリ秒）で長くできます。")
                .arg(seconds)};
}

PageProblem PageProblem::FieldsNotFound(const LoginForm& form) {
    return {Kind::FieldsNotFound, QStringLiteral("ページにログインの欄%1が見つかりません。\r\n%2")
                                      .arg(FieldNames(form), FieldSetting(form))};
}

PageProblem PageProblem::NoForm(const LoginForm& form) {
    // Shares its kind with FieldsNotFound, so only the message tells the two cases apart.
    return {Kind::FieldsNotFound,
            QStringLiteral("ページのログインの欄%1が、送信できるフォームの中にありません。\r\n%2")
                .arg(FieldNames(form), FieldSetting(form))};
}

PageProblem PageProblem::OtherSite(const QString& pageUrl, const QString& shownOrigin) {
    return {Kind::OtherSite,
            QStringLiteral("ページが設定されたサイト（%1）から別のサイト（%2）に移りました。\r\n"
                           "IDとパスワードは入力も送信もしていません。")
                .arg(WebOrigin::Of(pageUrl), shownOrigin)};
}

PageProblem PageProblem::Blocked(const QString& origin) {
    return {Kind::Blocked,
            QStringLiteral("ログインの間に、設定されていないサイト（%1）への通信を止めました。").arg(origin)};
}

PageProblem PageProblem::ForeignForm(const QString& origin) {
    return {Kind::ForeignForm,
            QStringLiteral("ログインのフォームが、設定されていないサイト（%1）に送る作りになっているため、"
                           "IDとパスワードは入力も送信もしていません。")
                .arg(origin)};
}

PageProblem PageProblem::FromSession(const BrowserSession& session, const LoginForm& form) {
    switch (session.LastFailure()) {
    case BrowserFailure::OtherSite:
        return OtherSite(form.PageUrl, session.Origin());
    case BrowserFailure::NotFound:
        return FieldsNotFound(form);
    case BrowserFailure::Blocked:
        // For this kind and ForeignForm the session's error text is put in as the site's name, so
        // it has to be the bare origin and not a sentence.
        return Blocked(session.LastError());
    case BrowserFailure::ForeignForm:
        return ForeignForm(session.LastError());
    case BrowserFailure::PageFailed: {
        // The session's detail already says that the page did not open, with the browser's
        // reason: it is the first line, not a second one under the same words.
        const QString failed = session.LastError().isEmpty() ? QStringLiteral("ページを開けませんでした。")
                                                             : session.LastError();
        // The arg call binds to the second literal alone, so a "%1" inside the browser's own
        // reason stays as it is.
        return {Kind::PageFailed,
                failed +
                    QStringLiteral("\r\nアドレス（%1）と通信の状態を確かめてください。").arg(form.PageUrl)};
    }
    case BrowserFailure::WindowClosed:
        return {Kind::WindowClosed,
                QStringLiteral("ブラウザのウィンドウが閉じられたため、続けられませんでした。")};
    case BrowserFailure::BrowserEnded:
        return {Kind::BrowserEnded,
                QStringLiteral("ブラウザが終了したため、続けられませんでした。\r\nもう一度お試しください。")};
    case BrowserFailure::None:
    case BrowserFailure::Cancelled:
    case BrowserFailure::Other:
        break;
    }
    return {Kind::BrowserFailed,
            WithDetail(QStringLiteral("ブラウザを操作できませんでした。"), session.LastError())};
}

PageProblem PageProblem::AtLimit(const BrowserSession& session, const PageSeen& seen, const LoginForm& form,
                                 int timeoutMs) {
    const QString origin = session.Origin();
    // An empty origin says nothing about where the window is, so it falls through to the load
    // state. The move is tested first because another site's page may be fully loaded and would
    // otherwise be reported as lacking the fields.
    if (!origin.isEmpty() && !WebOrigin::Matches(origin, form.PageUrl))
        return OtherSite(form.PageUrl, origin);
    return seen.ContentLoaded ? FieldsNotFound(form) : NotLoaded(timeoutMs);
}
