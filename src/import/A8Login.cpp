#include "import/A8Login.h"

#include "import/A8ReportDate.h"
#include "platform/browser/BrowserSession.h"

#include <QEventLoop>
#include <QTimer>

A8Login::A8Login(BrowserFactory& factory, LoginForm form, int pageTimeoutMs, int pauseMs)
    : Factory(factory), Form(std::move(form)), PageTimeoutMs(pageTimeoutMs), PauseMs(pauseMs) {}

QString A8Login::ConnectingText() {
    return QStringLiteral("A8ネットに接続しています・・・");
}

QString A8Login::OpeningText() {
    return QStringLiteral("A8ネットを開いています・・・");
}

void A8Login::Cancel() {
    Cancelled = true;
    if (Session)
        Session->Cancel();
    if (PauseLoop)
        PauseLoop->quit();
}

bool A8Login::Pause() {
    if (Cancelled)
        return false;
    QEventLoop loop;
    PauseLoop = &loop;
    QTimer::singleShot(PauseMs, &loop, &QEventLoop::quit);
    loop.exec();
    return !Cancelled;
}

// A failed call does not end the login by itself; the next wait does.
bool A8Login::Wait(bool callsFailed) {
    if (Cancelled || callsFailed)
        return false;
    return Session->WaitForLoad(PageTimeoutMs) && !Cancelled;
}

A8Login::Result A8Login::Run(const QString& loginId, const QString& password, const Status& status) {
    Result result;
    Running = true;
    Cancelled = false;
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
    if (Cancelled) {
        result.Kind = Outcome::Cancelled;
        return result;
    }
    if (!session) {
        result.Kind = Outcome::NoBrowser;
        result.Error = Factory.Error();
        return result;
    }
    Session = session.get();
    auto ended = [&](Outcome kind) {
        result.Kind = Cancelled ? Outcome::Cancelled : kind;
        result.Error = session->LastError();
        return result;
    };

    bool failed = !session->OpenWindow(Form.PageUrl);
    if (!Wait(failed) || !Pause())
        return ended(Outcome::BrowserFailed);

    for (const auto& [field, value] :
         {std::pair{Form.IdField, loginId}, std::pair{Form.PasswordField, password}}) {
        const std::optional<int> count = session->CountByName(field);
        if (!count)
            failed = true;
        else if (*count > 0 && !session->SetValueByName(field, value))
            failed = true;
    }
    status(OpeningText());
    if (!session->SubmitFirstForm())
        failed = true;
    if (!Wait(failed) || !Pause())
        return ended(Outcome::BrowserFailed);

    const A8ReportDate::Found found = A8ReportDate::Read(session->PageText().value_or(QString()));
    if (Cancelled)
        return ended(Outcome::Cancelled);
    if (!found.HasLabel)
        return ended(Outcome::NoReportDate);
    result.DateText = found.DateText;
    if (!found.Date)
        return ended(Outcome::UnreadableDate);
    result.Kind = Outcome::DateFound;
    result.Excerpt = found.Excerpt;
    result.ReportDate = *found.Date;
    return result;
}
