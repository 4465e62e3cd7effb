/*
 * Runs the A8 login in Firefox against a local test site and checks three courses: a login through
 * the form, a visitor who is signed in already, and a login page that turns out to be on another
 * site. Each test sets up its pages first and then calls LogIn. The result tells what was read and
 * whether a form was sent, and the recorded posts confirm it from the server's side.
 */
#include "support/FirefoxTestFixture.h"

#include "import/A8Login.h"

namespace {

QString Page(const QString& body) {
    return QStringLiteral("<!doctype html><html><head><meta charset=\"utf-8\"></head><body>%1</body></html>")
        .arg(body);
}

// A search form comes first; the login form leads to the page the test serves at /report.
QString LoginPage() {
    // With the search form in front, a login that simply took the first form would post to
    // /elsewhere and not reach the report.
    return Page(QStringLiteral("<h1>A8.net ログイン</h1>"
                               "<form method=\"post\" action=\"/elsewhere\"><input name=\"q\"></form>"
                               "<form method=\"post\" action=\"/report\"><input name=\"login\">"
                               "<input name=\"passwd\" type=\"password\">"
                               "<input type=\"submit\" name=\"submit\" value=\"ログイン\"></form>"));
}

} // namespace

// The A8 login over Firefox: the flow is the one of the Chromium driver's tests, the browser is
// the other one.
class A8LoginFirefoxTest : public FirefoxTest {
protected:
    // The path can be changed so that a test may start on an address that leads away. The password
    // ends in a backslash after both kinds of quotes, which would break a script that quoted it
    // carelessly.
    A8Login::Result LogIn(const QString& path = QStringLiteral("/login")) {
        LoginForm form{QStringLiteral("a8net"), Site.Url(path), QStringLiteral("login"),
                       QStringLiteral("passwd")};
        A8Login login(Factory(), form, LoadLimitMs, {});
        return login.Run(QStringLiteral("user01"), QStringLiteral("pa\"ss'ワード\\"), [](const QString&) {});
    }
};

TEST_F(A8LoginFirefoxTest, LogsInThroughTheFormOfTheFieldsAndReadsTheReportDate) {
    // This page does not finish loading, so the login has to go on as soon as the fields are
    // there.
    Site.AddNeverLoadingPage(QStringLiteral("/login"), LoginPage());
    Site.AddFormTarget(
        QStringLiteral("/report"),
        Page(QStringLiteral("<p>ようこそ</p><div>レポート最終更新日：2005/01/17 05:00 更新</div>")));
    const A8Login::Result result = LogIn();
    ASSERT_EQ(result.Kind, A8Login::Outcome::DateFound) << result.Problem.Message.toStdString();
    EXPECT_EQ(result.ReportDate, QStringLiteral("2005/01/17"));
    EXPECT_TRUE(result.FormSent);
    ASSERT_EQ(Site.Posts().size(), 1);
    EXPECT_EQ(Site.Posts().at(0).Path, QStringLiteral("/report"));
    EXPECT_EQ(Site.Posts().at(0).Value(QStringLiteral("login")), QStringLiteral("user01"));
    EXPECT_EQ(Site.Posts().at(0).Value(QStringLiteral("passwd")), QStringLiteral("pa\"ss'ワード\\"));
}

TEST_F(A8LoginFirefoxTest, SignedInAlreadyTheDateIsTakenAndNothingSent) {
    // The page has a form, but without the login fields; it must not be sent, as that would sign
    // the user out.
    Site.AddPage(QStringLiteral("/login"),
                 Page(QStringLiteral("<form method=\"post\" action=\"/logout\"><input type=\"submit\" "
                                     "value=\"ログアウト\"></form><p>レポート最終更新日：2005/03/04</p>")));
    const A8Login::Result result = LogIn();
    ASSERT_EQ(result.Kind, A8Login::Outcome::DateFound) << result.Problem.Message.toStdString();
    EXPECT_EQ(result.ReportDate, QStringLiteral("2005/03/04"));
    EXPECT_FALSE(result.FormSent);
    EXPECT_TRUE(Site.Posts().isEmpty());
}

TEST_F(A8LoginFirefoxTest, NothingIsFilledOrSentOnAPageThatMovedToAnotherSite) {
    FakeSite other;
    ASSERT_TRUE(other.IsListening());
    // The other site offers the same form and a valid report, so a login that ignored the change
    // of site would find a date and fail the test.
    other.AddPage(QStringLiteral("/login"), LoginPage());
    other.AddFormTarget(QStringLiteral("/report"), Page(QStringLiteral("レポート最終更新日：2005/01/17")));
    Site.AddRedirect(QStringLiteral("/moved"), other.Url(QStringLiteral("/login")));
    // Here the move happens in the page itself, after /scripted has been delivered from the
    // expected site, whereas /moved is redirected by the server.
    Site.AddPage(QStringLiteral("/scripted"), Page(QStringLiteral("<script>location.href = '%1'</script>")
                                                       .arg(other.Url(QStringLiteral("/login")))));
    for (const char* path : {"/moved", "/scripted"}) {
        SCOPED_TRACE(path);
        const A8Login::Result result = LogIn(QString::fromLatin1(path));
        EXPECT_EQ(result.Kind, A8Login::Outcome::Stopped);
        EXPECT_EQ(result.Problem.What, PageProblem::Kind::OtherSite) << result.Problem.Message.toStdString();
        EXPECT_FALSE(result.FormSent);
    }
    EXPECT_TRUE(other.Posts().isEmpty());
}
