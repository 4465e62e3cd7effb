/*
 * Runs one set of cases against each browser driver, with a local fake web server standing in for
 * the sites. A case first registers its pages on Site, then gets a session, through OpenLoaded or
 * through Factory().Create() with OpenWindow and WaitForPage, and after that reads, writes or
 * submits. Results are checked from two ends: what the session reads back from the page, including
 * the recorder's "events" output, and what the server counted or was posted. Failures are told by
 * a false result together with LastFailure() and LastError(), so the cases check the kind of
 * failure and not just that there was one.
 */
#include "support/TestBrowsers.h"

#include "program/Settings.h"
#include "support/Eventually.h"

#include <QElapsedTimer>
#include <QTimer>
#include <csignal>

namespace {

// A login page whose script notes each input and change event in the output "events".
QString LoginPage(const QString& idField, const QString& passwordField) {
    // Only the form's markup goes through arg(); the recorder is joined on afterwards, so a
    // percent sign in its script is left alone. The two-argument arg() fills both places in one
    // pass, so a field name that holds "%2" would not be replaced again.
    return QStringLiteral(
               "<!doctype html><html><head><meta charset=\"utf-8\"><title>login</title></head><body>"
               "<form method=\"post\" action=\"/done\">"
               "<input type=\"text\" name=\"%1\"><input type=\"password\" name=\"%2\">"
               "</form>")
               .arg(idField, passwordField) +
           FieldEventRecorder() + QStringLiteral("</body></html>");
}

} // namespace

using BrowserSessionTest = BrowserTest;

// Takes the field names from the default settings instead of a list of its own, so a login form
// added there is covered without a change here. Each form gets its own path and its own session on
// the shared Site.
TEST_P(BrowserSessionTest, FillsTheFieldsOfEveryLoginFormByName) {
    for (const LoginForm& form : Settings::Defaults().LoginForms) {
        SCOPED_TRACE(form.AFID.toStdString());
        const QString path = QStringLiteral("/login/") + form.AFID;
        Site.AddPage(path, LoginPage(form.IdField, form.PasswordField));
        const auto session = OpenLoaded(path);
        ASSERT_TRUE(session);

        // Each name must match exactly one field, and the field must start empty, so that the
        // values read further down can only come from the writes.
        EXPECT_EQ(session->CountByName(form.IdField), 1);
        EXPECT_EQ(session->CountByName(form.PasswordField), 1);
        // An empty field still gives an answer, an empty string. A field that is not there gives
        // no value at all, which the next test checks.
        EXPECT_EQ(session->ValueByName(form.IdField), QString());
        ASSERT_TRUE(session->SetValueByName(form.IdField, QStringLiteral("user-") + form.AFID))
            << session->LastError().toStdString();
        ASSERT_TRUE(session->SetValueByName(form.PasswordField, QStringLiteral("secret-") + form.AFID));

        EXPECT_EQ(session->ValueByName(form.IdField), QStringLiteral("user-") + form.AFID);
        EXPECT_EQ(session->ValueByName(form.PasswordField), QStringLiteral("secret-") + form.AFID);
        // Each write fires one input and one change, as typing would.
        EXPECT_EQ(session->ValueByName(QStringLiteral("events")),
                  QStringLiteral("input:%1=1 change:%1=1 input:%2=1 change:%2=1")
                      .arg(form.IdField, form.PasswordField));
    }
}

// The page has "passwd" and the test asks for "pass", so a driver that matched names by their
// beginning would fail here. A missing field is a plain count of 0 but a failure for reading and
// writing.
TEST_P(BrowserSessionTest, MissingFieldCountsZeroAndItsErrorHoldsNoValue) {
    Site.AddPage(QStringLiteral("/login"), LoginPage(QStringLiteral("login"), QStringLiteral("passwd")));
    const auto session = OpenLoaded(QStringLiteral("/login"));
    ASSERT_TRUE(session);
    const QString secret = QStringLiteral("s3cret-パスワード");

    EXPECT_EQ(session->CountByName(QStringLiteral("pass")), 0);
    EXPECT_FALSE(session->ValueByName(QStringLiteral("pass")));
    EXPECT_FALSE(session->SetValueByName(QStringLiteral("pass"), secret));
    EXPECT_FALSE(session->LastError().isEmpty());
    // Error texts may be shown or logged, so the value that could not be written must not appear
    // in them.
    EXPECT_FALSE(session->LastError().contains(secret));
    // The failed write must not have touched the fields that do exist: no event was noted on
    // either.
    EXPECT_EQ(session->ValueByName(QStringLiteral("events")), QString());
}

TEST_P(BrowserSessionTest, ValuesArriveInThePageAndAtTheServerExactlyWithTheirEvents) {
    // Each value would be damaged by a different slip on the way to the page or the server: quotes
    // and backslashes by script quoting, the closing script tag by HTML parsing, full-width and
    // rarer characters by a wrong encoding, and the two separators by script that takes them as
    // line ends. In the fifth, "%1" must survive QString::arg, the backslash followed by u0041
    // must not turn into "A", and "&", "+" and "=" must survive form encoding.
    const QStringList values = {
        QStringLiteral("double\"quote'single`back"),
        QStringLiteral("back\\slash\\\\end\\"),
        QStringLiteral("</script><script>document.title='x'</script>"),
        QStringLiteral("ログイン＠パスワード　全角①髙"),
        QStringLiteral("${template} %1 %2 \\u0041 &amp; +plus=eq&amp"),
        QStringLiteral("separator\u2028paragraph\u2029end"),
    };
    // Fields are named by index, v0 for the first value to v5 for the sixth, so the page, the
    // expected events and the posted fields can all be matched to the list by position.
    QString fields;
    for (int i = 0; i < values.size(); ++i)
        fields += QStringLiteral("<input type=\"text\" name=\"v%1\">").arg(i);
    Site.AddPage(QStringLiteral("/form"),
                 HtmlPage(QStringLiteral("<form method=\"post\" action=\"/post\">%1</form>").arg(fields) +
                          FieldEventRecorder()));
    Site.AddFormTarget(QStringLiteral("/post"), HtmlPage(QStringLiteral("<p>受け取りました</p>")));
    const auto session = OpenLoaded(QStringLiteral("/form"));
    ASSERT_TRUE(session);
    EXPECT_EQ(session->Origin(), Site.Url(QString()));

    // Built in the order of the writes, because the recorder keeps one running text. After v0 and
    // v1 it is "input:v0=1 change:v0=1 input:v1=1 change:v1=1".
    QStringList events;
    for (int i = 0; i < values.size(); ++i) {
        const QString name = QStringLiteral("v%1").arg(i);
        ASSERT_TRUE(session->SetValueByName(name, values.at(i))) << session->LastError().toStdString();
        EXPECT_EQ(session->ValueByName(name), values.at(i));
        events << QStringLiteral("input:%1=1 change:%1=1").arg(name);
    }
    EXPECT_EQ(session->ValueByName(QStringLiteral("events")), events.join(u' '));
    // One field name is enough to find the form; the other five fields must be sent with it.
    ASSERT_TRUE(session->SubmitLoginForm({QStringLiteral("v0")})) << session->LastError().toStdString();
    // The awaited text is only on the reply page, so the wait cannot be met by the form page that
    // is still showing when the submit returns.
    const std::optional<PageSeen> seen =
        session->WaitForPage({{}, QStringLiteral("受け取りました")}, LoadLimitMs);
    ASSERT_TRUE(seen && seen->Found) << session->LastError().toStdString();
    EXPECT_EQ(session->PageText(), QStringLiteral("受け取りました"));
    // Exactly one post: a submit sent twice would fail here. As an ASSERT it also keeps at(0)
    // below from reading an empty list.
    ASSERT_EQ(Site.Posts().size(), 1);
    for (int i = 0; i < values.size(); ++i)
        EXPECT_EQ(Site.Posts().at(0).Value(QStringLiteral("v%1").arg(i)), values.at(i));
}

// The form to send is found through the login fields, not by its place on the page, and it goes
// out as if its first submit button had been pressed. Each case is a form where a simpler way of
// submitting would send the wrong thing or nothing.
TEST_P(BrowserSessionTest, SubmitsTheFormThatHoldsTheLoginFieldsAndNoOther) {
    struct Case {
        const char* Label;
        QString Form;
        const char* Sent; // the posted fields, in the browser's order
    };
    const QString login = QStringLiteral("<input name=\"login\" value=\"taro\">");
    // A decoy with no login field. Where it comes first on the page, a driver that takes the first
    // form would log the user out.
    const QString logout =
        QStringLiteral("<form method=\"post\" action=\"/logout\"><input name=\"q\"></form>");
    // A control named "submit" or "requestSubmit" hides the form's own method of that name from
    // script, so calling it on the form would reach the field instead. The pressed button adds its
    // own name and value: with a plain button x, then go, then s, the post is "login=taro&go=in",
    // since x does not submit and s comes later. The empty required field must still be posted, as
    // "code=", so the browser's own validation must not stop the form.
    const Case cases[] = {
        {"plain form", QStringLiteral("<form method=\"post\" action=\"/first\">%1</form>").arg(login),
         "login=taro"},
        {"a button named submit",
         QStringLiteral("<form method=\"post\" action=\"/first\">%1<input type=\"submit\" name=\"submit\" "
                        "value=\"go\"></form>")
             .arg(login),
         "login=taro&submit=go"},
        {"the first submit button, not a plain one",
         QStringLiteral("<form method=\"post\" action=\"/first\">%1<button type=\"button\" name=\"x\" "
                        "value=\"no\">x</button><button name=\"go\" value=\"in\">in</button>"
                        "<input type=\"submit\" name=\"s\" value=\"2\"></form>")
             .arg(login),
         "login=taro&go=in"},
        {"a field named requestSubmit",
         QStringLiteral("<form method=\"post\" action=\"/first\">%1<input name=\"requestSubmit\"></form>")
             .arg(login),
         "login=taro&requestSubmit="},
        {"a required field left empty",
         QStringLiteral("<form method=\"post\" action=\"/first\">%1<input name=\"code\" required></form>")
             .arg(login),
         "login=taro&code="},
        {"another form first",
         logout + QStringLiteral("<form method=\"post\" action=\"/first\">%1</form>").arg(login),
         "login=taro"},
        {"a field and a button outside, tied to the form by its id",
         logout + QStringLiteral("<form id=\"f\" method=\"post\" action=\"/first\"></form>"
                                 "<input name=\"login\" value=\"taro\" form=\"f\">"
                                 "<button form=\"f\" name=\"b\" value=\"1\">in</button>"),
         "login=taro&b=1"},
    };
    // The reply repeats the posted login, so "taro" in the page text shows that the value went to
    // the server and back.
    Site.AddFormTarget(QStringLiteral("/first"), [](const FakeSite::Post& post) {
        return HtmlPage(QStringLiteral("<h1>ようこそ</h1><p>レポート最終更新日：2005/01/17 %1</p>")
                            .arg(post.Value("login")));
    });
    Site.AddFormTarget(QStringLiteral("/logout"), HtmlPage(QStringLiteral("logged out")));
    int pageNumber = 0;
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.Label);
        const QString path = QStringLiteral("/form%1").arg(++pageNumber);
        Site.AddPage(path, HtmlPage(testCase.Form));
        const auto session = OpenLoaded(path);
        ASSERT_TRUE(session);
        // Site is shared by all the cases and keeps their posts, so the check is on the increase:
        // the third case starts from 2 and must end at 3.
        const qsizetype postsBefore = Site.Posts().size();

        // None of the forms has a "passwd" field. The search must go on to "login" instead of
        // giving up at the first name that is missing.
        ASSERT_TRUE(session->SubmitLoginForm({QStringLiteral("passwd"), QStringLiteral("login")}))
            << session->LastError().toStdString();
        const std::optional<PageSeen> seen =
            session->WaitForPage({{}, QStringLiteral("ようこそ")}, LoadLimitMs);
        ASSERT_TRUE(seen && seen->Found) << session->LastError().toStdString();
        // The text comes as the page lays it out, with an empty line between the heading and the
        // paragraph.
        EXPECT_EQ(session->PageText(), QStringLiteral("ようこそ\n\nレポート最終更新日：2005/01/17 taro"));
        ASSERT_EQ(Site.Posts().size(), postsBefore + 1);
        EXPECT_EQ(Site.Posts().last().Path, QStringLiteral("/first"));
        QStringList sent;
        // Joined in the order received, so a button sent in the wrong place fails as well as one
        // left out.
        for (const auto& [name, value] : Site.Posts().last().Fields)
            sent << name + u'=' + value;
        EXPECT_EQ(sent.join(u'&'), QLatin1String(testCase.Sent));
    }
    // Checked once after the loop: no case may have sent the decoy form.
    EXPECT_EQ(Site.RequestCount(QStringLiteral("/logout")), 0);
}

// The page does have a form, but the field is not in it. The driver must report NotFound and not
// fall back to the only form there is.
TEST_P(BrowserSessionTest, FieldsOutsideAnyFormAreNotSubmitted) {
    Site.AddPage(
        QStringLiteral("/plain"),
        HtmlPage(QStringLiteral("<form method=\"post\" action=\"/logout\"></form><input name=\"login\">")));
    const auto session = OpenLoaded(QStringLiteral("/plain"));
    ASSERT_TRUE(session);

    EXPECT_FALSE(session->SubmitLoginForm({QStringLiteral("login")}));
    EXPECT_EQ(session->LastFailure(), BrowserFailure::NotFound);
    // The field can still be counted, so the refused submit has not moved the window to another
    // page.
    EXPECT_EQ(session->CountByName(QStringLiteral("login")), 1);
    EXPECT_EQ(Site.RequestCount(QStringLiteral("/logout")), 0);
}

// Names and text are alternatives: one of the names, or the text, ends the wait, and the answer
// tells which were there. Asking for login, passwd and other on a page with the first two gives
// Names {login, passwd}. A late change to the page must be noticed too, not only what the document
// held at first.
TEST_P(BrowserSessionTest, TheWaitEndsOnTheMarksWithoutTheFullLoadAndFollowsTheDocuments) {
    struct Case {
        const char* Label;
        QString Body;
        PageMarks Marks;
        QStringList Names;
        bool HasText;
    };
    // Each page hangs on an image, so its load event never comes. Chromium opens at most six
    // connections to one site, each hanging image holds one: no more cases than that.
    const QString later = QStringLiteral("<script>setTimeout(() => { %1 }, 1000)</script>");
    // The second, third and fourth cases change the page after 1000 ms, so a single look at the
    // start would miss them. In the fourth the text is in the document from the beginning but not
    // displayed; it counts only once it is visible. In the last, the marks are on the page that
    // the script goes to, so the wait must carry over to the new document.
    const Case cases[] = {
        {"fields in the document",
         QStringLiteral("<form><input name=\"login\"><input name=\"passwd\"></form>"),
         {{"login", "passwd", "other"}, {}, false},
         {"login", "passwd"},
         false},
        {"a form drawn a second later",
         later.arg("document.body.insertAdjacentHTML('beforeend', '<form><input name=passwd></form>')"),
         {{"login", "passwd"}, {}, false},
         {"passwd"},
         false},
        {"a date written a second later",
         QStringLiteral("<p id=\"d\">集計中</p>") +
             later.arg("document.getElementById('d').textContent = 'レポート最終更新日：2005/01/17'"),
         {{"login"}, QStringLiteral("レポート最終更新日："), false},
         {},
         true},
        {"a hidden label that is shown later",
         QStringLiteral("<p id=\"d\" style=\"display:none\">レポート最終更新日：2005/01/17</p>") +
             later.arg("document.getElementById('d').style.display = 'block'"),
         {{}, QStringLiteral("レポート最終更新日："), false},
         {},
         true},
        {"a page that moves on by script",
         QStringLiteral("<script>location.href = '/next'</script>"),
         {{"next-field"}, {}, false},
         {"next-field"},
         false},
    };
    // This page never finishes loading either, so after the move it is again the marks that must
    // end the wait.
    Site.AddNeverLoadingPage(QStringLiteral("/next"),
                             HtmlPage(QStringLiteral("<input name=\"next-field\">")));
    int pageNumber = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Label);
        const QString path = QStringLiteral("/page%1").arg(++pageNumber);
        Site.AddNeverLoadingPage(path, HtmlPage(c.Body));
        const auto session = Factory().Create();
        ASSERT_TRUE(session) << Factory().Error().toStdString();
        ASSERT_TRUE(session->OpenWindow(Site.Url(path)));

        const std::optional<PageSeen> seen = session->WaitForPage(c.Marks, LoadLimitMs);
        ASSERT_TRUE(seen) << session->LastError().toStdString();
        EXPECT_TRUE(seen->Found);
        // True although the load event never comes: it stands for the document having been read,
        // not for its images.
        EXPECT_TRUE(seen->ContentLoaded);
        EXPECT_EQ(seen->Names, c.Names);
        EXPECT_EQ(seen->HasText, c.HasText);
    }
}

// Running out of time is an answer, not a failure: the result is there with Found false, and the
// session can still be used afterwards.
TEST_P(BrowserSessionTest, AWaitForMarksThatNeverComeHitsTheLimitWhileTheEventLoopRuns) {
    Site.AddNeverLoadingPage(QStringLiteral("/slow"), HtmlPage(QStringLiteral("<input name=\"login\">")));
    const auto session = Factory().Create();
    ASSERT_TRUE(session) << Factory().Error().toStdString();
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    // At 20 ms the 4000 ms wait has room for about 200 ticks. Only 20 are asked for, so a slow
    // machine passes while a wait that blocks the event loop does not.
    ticker.start(20);

    ASSERT_TRUE(session->OpenWindow(Site.Url(QStringLiteral("/slow"))));
    const std::optional<PageSeen> seen =
        session->WaitForPage({{"passwd"}, QStringLiteral("ようこそ"), false}, 4000);
    ASSERT_TRUE(seen) << session->LastError().toStdString();
    EXPECT_FALSE(seen->Found);
    EXPECT_TRUE(seen->ContentLoaded);
    EXPECT_GE(ticks, 20) << "the wait must keep the caller's timers and windows going";
    EXPECT_EQ(session->CountByName(QStringLiteral("login")), 1) << session->LastError().toStdString();
}

// The session is tied to the site it was sent to, not to the one it ends up on. Both fake sites
// run on the same host and differ only in port, so the comparison must include the port.
TEST_P(BrowserSessionTest, NothingIsWrittenOrSentOnAnotherSite) {
    FakeSite other;
    ASSERT_TRUE(other.IsListening());
    other.AddPage(
        QStringLiteral("/login"),
        HtmlPage(QStringLiteral("<form method=\"post\" action=\"/steal\"><input name=\"login\"></form>") +
                 FieldEventRecorder()));
    other.AddFormTarget(QStringLiteral("/steal"), HtmlPage(QStringLiteral("stolen")));
    // The window is opened on Site and the server itself sends it on, so the address passed to
    // OpenWindow looks right while the document belongs to the other site.
    Site.AddRedirect(QStringLiteral("/moved"), other.Url(QStringLiteral("/login")));
    Site.AddPage(
        QStringLiteral("/framed"),
        HtmlPage(QStringLiteral("<iframe src=\"%1\"></iframe>").arg(other.Url(QStringLiteral("/login")))));

    const auto moved = Factory().Create();
    ASSERT_TRUE(moved) << Factory().Error().toStdString();
    ASSERT_TRUE(moved->OpenWindow(Site.Url(QStringLiteral("/moved"))));
    const std::optional<PageSeen> seen = moved->WaitForPage({{"login"}, {}, false}, LoadLimitMs);
    ASSERT_TRUE(seen && seen->Found) << moved->LastError().toStdString();
    // Looking is still allowed after the redirect: the origin, the field's value and the events
    // can be read, and only writing and submitting are refused with OtherSite.
    EXPECT_EQ(moved->Origin(), QStringLiteral("http://127.0.0.1:%1").arg(other.Port()));
    EXPECT_FALSE(moved->SetValueByName(QStringLiteral("login"), QStringLiteral("secret")));
    EXPECT_EQ(moved->LastFailure(), BrowserFailure::OtherSite);
    EXPECT_FALSE(moved->SubmitLoginForm({QStringLiteral("login")}));
    EXPECT_EQ(moved->LastFailure(), BrowserFailure::OtherSite);
    EXPECT_EQ(moved->ValueByName(QStringLiteral("login")), QString());
    EXPECT_EQ(moved->ValueByName(QStringLiteral("events")), QString());

    // A frame of another site is not the page's own document.
    const auto framed = OpenLoaded(QStringLiteral("/framed"));
    ASSERT_TRUE(framed);
    EXPECT_EQ(framed->Origin(), QStringLiteral("http://127.0.0.1:%1").arg(Site.Port()));
    EXPECT_EQ(framed->CountByName(QStringLiteral("login")), 0);
    EXPECT_FALSE(framed->SetValueByName(QStringLiteral("login"), QStringLiteral("secret")));
    // NotFound, not OtherSite: the page itself is on the right site, and the field exists only
    // inside the frame, which is not searched.
    EXPECT_EQ(framed->LastFailure(), BrowserFailure::NotFound);
    // Covers both windows, the redirected and the framed one, so it has to stay after their
    // attempts.
    EXPECT_EQ(other.RequestCount(QStringLiteral("/steal")), 0);
    EXPECT_TRUE(other.Posts().isEmpty());
}

// While the guard is on, a WebSocket to the page's own site goes as ever; one to another site is
// stopped before it leaves the browser and is told, as any other request would be.
TEST_P(BrowserSessionTest, AGuardedWindowsWebSocketsReachItsOwnSiteOnly) {
    FakeSite other;
    ASSERT_TRUE(other.IsListening());
    const auto socketTo = [](const FakeSite& site) {
        return site.Url(QStringLiteral("/socket")).replace(0, 4, QStringLiteral("ws"));
    };
    // The sockets are opened by the change event that SetValueByName fires. GuardRequests must
    // therefore come before the write, or they could leave before the guard is on.
    Site.AddPage(
        QStringLiteral("/login"),
        HtmlPage(QStringLiteral("<input name=\"go\"><script>"
                                "document.getElementsByName('go')[0].addEventListener('change', () => {"
                                " new WebSocket('%1'); new WebSocket('%2'); });</script>")
                     .arg(socketTo(Site), socketTo(other))));
    const auto session = OpenLoaded(QStringLiteral("/login"));
    ASSERT_TRUE(session);
    ASSERT_TRUE(session->GuardRequests({}));
    ASSERT_TRUE(session->SetValueByName(QStringLiteral("go"), QStringLiteral("1")));
    // The allowed socket and the blocked one are told in no fixed order, so both are waited for
    // together.
    EXPECT_TRUE(Eventually(
        [&] {
            return Site.RequestCount(QStringLiteral("/socket")) == 1 && !session->BlockedSite().isEmpty();
        },
        LoadLimitMs));
    // Checked again one by one, so that when the wait above runs out the output shows which half
    // is missing.
    EXPECT_EQ(Site.RequestCount(QStringLiteral("/socket")), 1);
    EXPECT_EQ(other.TotalRequests(), 0);
    // The blocked site is told as an http origin even though the request was a ws one.
    EXPECT_EQ(session->BlockedSite(), QStringLiteral("http://127.0.0.1:%1").arg(other.Port()));
    session->EndGuard();
}

// A cancelled wait gives no result, unlike one that reaches its limit. The cancel also lasts: the
// session takes no further commands.
TEST_P(BrowserSessionTest, CancelEndsAWaitAtOnceAndLaterCallsFail) {
    Site.AddNeverLoadingPage(QStringLiteral("/slow"), HtmlPage(QStringLiteral("<input name=\"login\">")));
    const auto session = Factory().Create();
    ASSERT_TRUE(session) << Factory().Error().toStdString();
    ASSERT_TRUE(session->OpenWindow(Site.Url(QStringLiteral("/slow"))));
    // Fires from the event loop that WaitForPage runs. With a limit of 30000 ms, ending within
    // 10000 can only be the cancel's doing, with time to spare for a slow machine.
    QTimer::singleShot(300, [&session] { session->Cancel(); });

    QElapsedTimer waited;
    waited.start();
    EXPECT_FALSE(session->WaitForPage({{"passwd"}, {}, false}, 30000));
    EXPECT_LT(waited.elapsed(), 10000);
    // The page does hold one such field, so a false result here is the refused call and not a
    // count.
    EXPECT_FALSE(session->CountByName(QStringLiteral("login")));
    EXPECT_FALSE(session->OpenWindow(Site.Url(QStringLiteral("/slow"))));
    EXPECT_EQ(session->LastFailure(), BrowserFailure::Cancelled);
}

TEST_P(BrowserSessionTest, UnreachablePageFailsItsLoad) {
    // The fake site listens just long enough to be given a port. Once it is destroyed at the end
    // of the block nothing listens there, and a connection is refused.
    quint16 closedPort = 0;
    {
        FakeSite gone;
        closedPort = gone.Port();
    }
    const auto session = Factory().Create();
    ASSERT_TRUE(session) << Factory().Error().toStdString();
    // Opening the window succeeds; the failed load is reported by the wait that follows.
    ASSERT_TRUE(session->OpenWindow(QStringLiteral("http://127.0.0.1:%1/").arg(closedPort)));
    EXPECT_FALSE(session->WaitForPage({}, LoadLimitMs));
    EXPECT_EQ(session->LastFailure(), BrowserFailure::PageFailed);
    // Chromium names the network error; Firefox's BiDi only says that the navigation failed.
    if (OnChromium()) {
        EXPECT_TRUE(session->LastError().contains(QStringLiteral("ERR_CONNECTION_REFUSED")))
            << session->LastError().toStdString();
    }
}

// A browser that dies must end a running wait by itself and be told apart from a closed window or
// a cancel, as BrowserEnded. The factory must then be able to start another.
TEST_P(BrowserSessionTest, BrowserEndingDuringAWaitEndsItAndTheNextSessionStartsAnew) {
    Site.AddNeverLoadingPage(QStringLiteral("/slow"), HtmlPage(QStringLiteral("<input name=\"login\">")));
    Site.AddPage(QStringLiteral("/"), HtmlPage(QStringLiteral("top")));
    const auto session = Factory().Create();
    ASSERT_TRUE(session) << Factory().Error().toStdString();
    ASSERT_EQ(LaunchedProcessIds().size(), 1);
    const qint64 pid = LaunchedProcessIds().at(0);
    ASSERT_TRUE(session->OpenWindow(Site.Url(QStringLiteral("/slow"))));
    // SIGKILL leaves the browser no chance to say goodbye, so the driver has to notice the loss
    // itself. The pid is captured by value and read before the wait, while the process is known.
    QTimer::singleShot(300, [pid] { ::kill(static_cast<pid_t>(pid), SIGKILL); });

    QElapsedTimer waited;
    waited.start();
    EXPECT_FALSE(session->WaitForPage({{"passwd"}, {}, false}, 30000));
    EXPECT_LT(waited.elapsed(), 10000);
    EXPECT_EQ(session->LastFailure(), BrowserFailure::BrowserEnded);
    EXPECT_FALSE(session->CountByName(QStringLiteral("login")));

    EXPECT_FALSE(session->SetValueByName(QStringLiteral("login"), QStringLiteral("x")));
    EXPECT_EQ(session->LastFailure(), BrowserFailure::BrowserEnded);

    // Its keeper (for Chromium) has gone with it: the next session starts anew.
    const auto next = OpenLoaded(QStringLiteral("/"));
    ASSERT_TRUE(next);
    // The list keeps the process that was killed, so a second launch makes it 2.
    EXPECT_EQ(LaunchedProcessIds().size(), 2);
    EXPECT_EQ(next->PageText(), QStringLiteral("top"));
}

// The empty first argument leaves the test names without a prefix; BrowserName supplies the ending
// that tells the browsers apart.
INSTANTIATE_TEST_SUITE_P(, BrowserSessionTest, AllBrowsers(), BrowserName);
