#include "ScriptedBrowser.h"

#include <QEventLoop>
#include <QTimer>

bool ScriptedSession::OpenWindow(const QString& url) {
    Site.OpenedUrls.append(url);
    if (Site.OpenFails)
        Error = QStringLiteral("cannot open");
    return !Site.OpenFails;
}

bool ScriptedSession::WaitForLoad(int timeoutMs) {
    if (Cancelled)
        return false;
    if (Waits++ == Site.HangingWait) {
        QEventLoop loop;
        Hanging = &loop;
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        loop.exec();
        Error = QStringLiteral("timed out");
        return false;
    }
    return true;
}

std::optional<int> ScriptedSession::CountByName(const QString& name) {
    if (Cancelled)
        return std::nullopt;
    return OnResultPage ? 0 : static_cast<int>(Site.LoginFields.count(name));
}

std::optional<QString> ScriptedSession::ValueByName(const QString& name) {
    if (Cancelled || !Site.Values.contains(name))
        return std::nullopt;
    return Site.Values.value(name);
}

bool ScriptedSession::SetValueByName(const QString& name, const QString& value) {
    if (Cancelled || OnResultPage || !Site.LoginFields.contains(name))
        return false;
    Site.Values.insert(name, value);
    return true;
}

bool ScriptedSession::SubmitFirstForm() {
    if (Cancelled || Site.SubmitFails)
        return false;
    ++Site.Submits;
    OnResultPage = true;
    return true;
}

std::optional<QString> ScriptedSession::PageText() {
    if (Cancelled)
        return std::nullopt;
    return OnResultPage ? Site.ResultText : QStringLiteral("ログイン");
}

void ScriptedSession::Cancel() {
    Cancelled = true;
    ++Site.Cancels;
    if (Hanging)
        Hanging->quit();
}

std::unique_ptr<BrowserSession> ScriptedFactory::Create() {
    if (NoBrowser)
        return nullptr;
    ++Site.Sessions;
    return std::make_unique<ScriptedSession>(Site);
}
