/*
 * Drives one login through a BrowserSession and turns each way it can end into a Result. Run()
 * opens the login page, waits for the fields or the date label, fills and sends the form, then
 * reads the date from the page that answers. Stop() packs a browser failure or a cancel, and
 * DateOnPage() judges a label that was found. Session, PauseLoop and Cancelled are shared with
 * Cancel(), which can come in while Run() waits. Requests are guarded and the form's targets
 * checked before the first value is set, so those steps must keep their order.
 */
#include "import/A8Login.h"

#include "browser/core/BrowserSession.h"
#include "browser/core/WebOrigin.h"
#include "import/A8ReportDate.h"

#include <QEventLoop>
#include <QTimer>
#include <algorithm>

A8Login::A8Login(BrowserFactory& factory, LoginForm form, int pageTimeoutMs, int pauseMs,
                 QStringList reportOrigins, QStringList formOrigins)
    : Factory(factory), Form(std::move(form)), PageTimeoutMs(pageTimeoutMs),
      ReportOrigins(std::move(reportOrigins)), FormOrigins(std::move(formOrigins)), PauseMs(pauseMs) {}

QString A8Login::ConnectingText() {
    return QStringLiteral("A8ネットに接続しています・・・");
}

QString A8Login::OpeningText() {
    return QStringLiteral("A8ネットを開いています・・・");
}

// The flag also covers the time when there is no session or pause to wake, as while the factory
// creates the browser. Run() clears it at its start, so a call made before a run does not stop
// that run.
void A8Login::Cancel() {
    Cancelled = true;
    if (Session)
        Session->Cancel();
    if (PauseLoop)
        PauseLoop->quit();
}

bool A8Login::Pause() {
    // Without a pause (the daily fetch) every wait is on the page itself.
    if (Cancelled || PauseMs <= 0)
        return !Cancelled;
    // Events go on being handled in this loop, which lets Cancel() be reached. The timer is tied
    // to the loop and lapses with it if the pause ends early; PauseLoop, a QPointer, turns null
    // once the loop is gone.
    QEventLoop loop;
    PauseLoop = &loop;
    QTimer::singleShot(PauseMs, &loop, &QEventLoop::quit);
    loop.exec();
    return !Cancelled;
}

QStringList A8Login::FieldNames() const {
    QStringList names;
    for (const QString& name : {Form.IdField, Form.PasswordField}) {
        if (!name.isEmpty())
            names.append(name);
    }
    return names;
}

// Adds the failure to what the result already holds, such as FormSent. A cancel outranks any page
// problem.
A8Login::Result A8Login::Stop(BrowserSession& session, Result result) const {
    result.Message = session.LastError();
    if (Cancelled || session.LastFailure() == BrowserFailure::Cancelled) {
        result.Kind = Outcome::Cancelled;
        return result;
    }
    result.Kind = Outcome::Stopped;
    result.Problem = PageProblem::FromSession(session, Form);
    return result;
}

bool A8Login::ReportOriginAllowed(const QString& origin) const {
    return WebOrigin::Among(origin, Form.PageUrl, ReportOrigins);
}

A8Login::Result A8Login::DateOnPage(BrowserSession& session, const A8ReportDate::Found& found,
                                    Result result) const {
    // Both are filled before the checks, because the messages for a refused site or an unreadable
    // date quote them. The site is judged first: a readable date on an unlisted site still gives
    // UnlistedOrigin, with ReportDate left empty.
    result.ShownOrigin = session.Origin();
    result.DateText = found.DateText;
    if (!ReportOriginAllowed(result.ShownOrigin)) {
        result.Kind = Outcome::UnlistedOrigin;
        return result;
    }
    if (!found.Date) {
        result.Kind = Outcome::UnreadableDate;
        return result;
    }
    result.Kind = Outcome::DateFound;
    result.Excerpt = found.Excerpt;
    result.ReportDate = *found.Date;
    return result;
}

A8Login::Result A8Login::Run(const QString& loginId, const QString& password, const Status& status) {
    Result result;
    Running = true;
    Cancelled = false;
    // Clears the state on every return below. Declared before the session, it is destroyed after
    // it, so IsRunning() stays true until the window has been let go.
    struct Ending {
        A8Login& Login;
        ~Ending() {
            Login.Session = nullptr;
            Login.Running = false;
        }
    } ending{*this};

    status(ConnectingText());
    // Destroying the session lets go of the window; the browser keeps it open for the user.
    const std::unique_ptr<BrowserSession> session = Factory.Create();
    // A cancel during Create() found Session still null, so only the flag tells of it.
    if (Cancelled) {
        result.Kind = Outcome::Cancelled;
        return result;
    }
    if (!session) {
        result.Kind = Outcome::NoBrowser;
        result.Message = Factory.Error();
        return result;
    }
    Session = session.get();
    // The window stays open for the user, and so may a headless one for the download: unguarded.
    struct GuardEnd {
        BrowserSession& Window;
        ~GuardEnd() { Window.EndGuard(); }
    } guardEnd{*session};
    const QStringList names = FieldNames();

    if (!session->OpenWindow(Form.PageUrl))
        return Stop(*session, result);
    const std::optional<PageSeen> loginPage =
        session->WaitForPage({names, A8ReportDate::Label(), false}, PageTimeoutMs);
    if (!loginPage)
        return Stop(*session, result);
    if (!loginPage->Found) {
        result.Problem = PageProblem::AtLimit(*session, *loginPage, Form, PageTimeoutMs);
        return result;
    }
    if (!Pause())
        return Stop(*session, result);

    // Signed in already: the date is there before anything is sent.
    std::optional<A8ReportDate::Found> labelled;
    if (loginPage->HasText) {
        const std::optional<QString> text = session->PageText();
        if (!text)
            return Stop(*session, result);
        labelled = A8ReportDate::Read(*text);
        // A label without a readable date does not end the login here, as the fields may still be
        // on the page. Only when none is found does this reading become the result.
        if (labelled->HasLabel && labelled->Date)
            return DateOnPage(*session, *labelled, result);
    }

    if (!WebOrigin::Matches(session->Origin(), Form.PageUrl)) {
        result.Problem = PageProblem::OtherSite(Form.PageUrl, session->Origin());
        return result;
    }
    if (!session->GuardRequests(FormOrigins))
        return Stop(*session, result);
    const std::optional<QStringList> targets = session->FormTargets(names);
    if (!targets)
        return Stop(*session, result);
    for (const QString& target : *targets) {
        if (!WebOrigin::Among(target, Form.PageUrl, FormOrigins)) {
            result.Problem = PageProblem::ForeignForm(target);
            return result;
        }
    }
    bool anyField = false;
    for (const auto& [field, value] :
         {std::pair{Form.IdField, loginId}, std::pair{Form.PasswordField, password}}) {
        if (field.isEmpty())
            continue;
        // One missing field is no failure: with one ID field and no password field, the ID is
        // filled and the form still goes out. Only when both counts are 0 does the login end
        // below.
        const std::optional<int> count = session->CountByName(field);
        if (!count || (*count > 0 && !session->SetValueByName(field, value)))
            return Stop(*session, result);
        anyField = anyField || *count > 0;
    }
    if (!anyField) {
        if (labelled && labelled->HasLabel)
            return DateOnPage(*session, *labelled, result);
        result.Problem = PageProblem::FieldsNotFound(Form);
        return result;
    }

    status(OpeningText());
    // Taken before sending, to tell the answer from the old page. If it is 3 here and still 3
    // after a wait that found nothing, the result is NotLoaded; at 4, with the content loaded, the
    // page is read.
    const int loadedBeforeSubmit = session->DocumentsLoaded();
    if (!session->SubmitLoginForm(names)) {
        result = Stop(*session, result);
        if (session->LastFailure() == BrowserFailure::NotFound)
            result.Problem = PageProblem::NoForm(Form);
        return result;
    }
    result.FormSent = true;
    // The answer to a login may come from the service's console on a host of its own.
    if (!session->GuardRequests(ReportOrigins))
        return Stop(*session, result);
    const std::optional<PageSeen> nextPage =
        session->WaitForPage({names, A8ReportDate::Label(), true}, PageTimeoutMs);
    if (!nextPage || !Pause())
        return Stop(*session, result);
    // An answer slower than the limit leaves the page that sent the form: it has loaded, but it
    // is not the answer, and reading it as one would fail on a page that is going away.
    if (!nextPage->Found && (!nextPage->ContentLoaded || session->DocumentsLoaded() <= loadedBeforeSubmit)) {
        result.Problem = PageProblem::NotLoaded(PageTimeoutMs);
        return result;
    }
    const std::optional<QString> text = session->PageText();
    if (!text)
        return Stop(*session, result);
    const A8ReportDate::Found found = A8ReportDate::Read(*text);
    if (found.HasLabel)
        return DateOnPage(*session, found, result);
    // Without a label, the fields decide: one ID and one password field left make 2 and mean
    // LoginRefused, while 0 means NoReportDate.
    int fieldsLeft = 0;
    for (const QString& field : names) {
        const std::optional<int> count = session->CountByName(field);
        if (!count)
            return Stop(*session, result);
        fieldsLeft += *count;
    }
    result.Kind = fieldsLeft > 0 ? Outcome::LoginRefused : Outcome::NoReportDate;
    return result;
}
