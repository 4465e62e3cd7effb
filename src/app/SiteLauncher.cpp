#include "app/SiteLauncher.h"

#include "browser/core/BrowserSession.h"
#include "browser/core/WebOrigin.h"
#include "credentials/ServiceLogins.h"
#include "program/Settings.h"
#include "store/StoreError.h"

#include <QEventLoop>
#include <QTimer>

namespace {

// Writes the value into the first field of that name unless it already holds it. A page
// without such a field keeps its form as it is; false only when the page could not be read.
bool WriteIfDifferent(BrowserSession& session, const QString& name, const QString& value) {
    // An empty name means that the form has no such field, which counts as success.
    if (name.isEmpty())
        return true;
    const std::optional<int> count = session.CountByName(name);
    if (!count)
        return false;
    if (*count < 1)
        return true;
    const std::optional<QString> current = session.ValueByName(name);
    if (!current)
        return false;
    if (*current == value)
        return true;
    return session.SetValueByName(name, value);
}

} // namespace

SiteLauncher::SiteLauncher(StoreDb& store, const Settings& settings, BrowserFactory& browsers,
                           Keyring& keyring)
    : Store(store), AppSettings(settings), Browsers(browsers), Secrets(keyring) {}

SiteLauncher::~SiteLauncher() {
    CancelAll();
}

SiteLauncher::Result SiteLauncher::Launch(const QString& afId) {
    StoredLogin credentials;
    try {
        credentials = ServiceLogins(Store, Secrets).Find(afId);
    } catch (const StoreError& error) {
        return {Outcome::StoreFailed, QString(), error.Message()};
    }

    // Checked before a browser is started, so an unknown key never shows a window.
    const LoginForm* form = AppSettings.FindLoginForm(afId);
    if (!form)
        return {Outcome::UnknownService, QString(), QString()};

    // Registered before the browser is asked for: starting one runs the event loop too.
    ActiveLaunch launch;
    // The list holds the address of a local variable, so the entry has to be removed before this
    // function returns.
    Active.push_back(&launch);
    Result result = OpenAndFill(launch, *form, credentials);
    Active.remove(&launch);
    result.PasswordProblem = credentials.PasswordProblem;
    return result;
}

SiteLauncher::Result SiteLauncher::OpenAndFill(ActiveLaunch& launch, const LoginForm& form,
                                               const StoredLogin& credentials) {
    std::unique_ptr<BrowserSession> session = Browsers.Create();
    if (launch.Cancelled)
        return {Outcome::Cancelled, form.PageUrl, QString()};
    if (!session)
        return {Browsers.BrowserFound() ? Outcome::BrowserUnusable : Outcome::NoBrowser, form.PageUrl,
                Browsers.Error()};
    launch.Session = session.get();
    const Result result = Drive(*session, launch, form, credentials);
    launch.Session = nullptr;
    if (result.Kind == Outcome::Filled)
        Guarded.Keep(std::move(session));
    return result;
}

SiteLauncher::Result SiteLauncher::Drive(BrowserSession& session, ActiveLaunch& launch, const LoginForm& form,
                                         const StoredLogin& credentials) {
    const QString& pageUrl = form.PageUrl;
    if (!session.OpenWindow(pageUrl)) {
        if (session.LastFailure() == BrowserFailure::BrowserEnded ||
            session.LastFailure() == BrowserFailure::Other)
            return {Outcome::BrowserUnusable, pageUrl, session.LastError()};
        return Stop(session, launch, form);
    }

    PageMarks fields;
    for (const QString& name : {form.IdField, form.PasswordField}) {
        if (!name.isEmpty())
            fields.Names.append(name);
    }
    const std::optional<PageSeen> seen = session.WaitForPage(fields, AppSettings.PageTimeoutMs);
    if (!seen || launch.Cancelled)
        return Stop(session, launch, form);
    if (!seen->Found)
        return {Outcome::Stopped, pageUrl, QString(),
                PageProblem::AtLimit(session, *seen, form, AppSettings.PageTimeoutMs)};
    if (!WebOrigin::Matches(session.Origin(), pageUrl))
        return {Outcome::Stopped, pageUrl, QString(), PageProblem::OtherSite(pageUrl, session.Origin())};
    if (!Settle(launch))
        return {Outcome::Cancelled, pageUrl, QString()};

    const QStringList formOrigins = AppSettings.FormOrigins.value(form.AFID);
    if (!session.GuardRequests(formOrigins))
        return Stop(session, launch, form);
    const std::optional<QStringList> targets = session.FormTargets(fields.Names);
    if (!targets)
        return Stop(session, launch, form);
    for (const QString& target : *targets) {
        if (!WebOrigin::Among(target, pageUrl, formOrigins))
            return {Outcome::Stopped, pageUrl, QString(), PageProblem::ForeignForm(target)};
    }

    if (!WriteIfDifferent(session, form.IdField, credentials.LoginId) ||
        !WriteIfDifferent(session, form.PasswordField, credentials.Password))
        return Stop(session, launch, form);
    return {Outcome::Filled, pageUrl, QString()};
}

SiteLauncher::Result SiteLauncher::Stop(BrowserSession& session, const ActiveLaunch& launch,
                                        const LoginForm& form) {
    // A cancel can show up in the launch's flag or as the session's last failure, and either one
    // outranks a page problem.
    if (launch.Cancelled || session.LastFailure() == BrowserFailure::Cancelled)
        return {Outcome::Cancelled, form.PageUrl, QString()};
    return {Outcome::Stopped, form.PageUrl, session.LastError(), PageProblem::FromSession(session, form)};
}

// Pauses for PageSettleMs with events still running and returns false if the launch was cancelled
// by then.
bool SiteLauncher::Settle(ActiveLaunch& launch) {
    QEventLoop loop;
    QTimer::singleShot(AppSettings.PageSettleMs, &loop, &QEventLoop::quit);
    launch.Pause = &loop;
    // A quit sent before exec has no effect, so an earlier cancel must be caught here or the full
    // pause would run.
    if (!launch.Cancelled)
        loop.exec();
    launch.Pause = nullptr;
    return !launch.Cancelled;
}

void SiteLauncher::CancelAll() {
    // Entries stay in Active until their Launch calls finish, so Waiting does not drop to zero
    // through this loop itself.
    for (ActiveLaunch* launch : Active) {
        launch->Cancelled = true;
        if (launch->Session)
            launch->Session->Cancel();
        if (launch->Pause)
            launch->Pause->quit();
    }
}
