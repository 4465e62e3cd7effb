/*
 * Runs the A8 login in Chromium against pages from a local test site and checks the outcome, the
 * date read and the posts the site received. A test first serves a page at /login and, where a
 * form is to be sent, its target at /report. It then calls LogIn, which runs the whole login and
 * collects the status texts, and compares the result with what Site recorded.
 */
#include "support/ChromiumTestFixture.h"

#include "import/A8Login.h"

namespace {

QString Page(const QString& body) {
    // The charset is declared because the pages hold Japanese text, which the browser might
    // otherwise decode wrongly.
    return QStringLiteral("<!doctype html><html><head><meta charset=\"utf-8\"></head><body>%1</body></html>")
        .arg(body);
}

// The first form leads to the page the test serves at /report; a second form goes elsewhere.
QString LoginPage(const QStringList& fields) {
    // Only a field called passwd becomes a password input, so leaving it out of the list gives a
    // page that asks for the ID alone.
    QString inputs;
    for (const QString& field : fields)
        inputs += QStringLiteral("<input name=\"%1\" type=\"%2\">")
                      .arg(field, field == u"passwd" ? QStringLiteral("password") : QStringLiteral("text"));
    return Page(QStringLiteral("<h1>A8.net ログイン</h1><form method=\"post\" action=\"/report\">%1"
                               "<input type=\"submit\" name=\"submit\" value=\"ログイン\"></form>"
                               "<form method=\"post\" action=\"/elsewhere\"><input name=\"q\"></form>")
                    .arg(inputs));
}

} // namespace

class A8LoginChromiumTest : public ChromiumTest {
protected:
    A8Login::Result LogIn() {
        LoginForm form{QStringLiteral("a8net"), Site.Url(QStringLiteral("/login")), QStringLiteral("login"),
                       QStringLiteral("passwd")};
        A8Login login(Factory(), form, LoadLimitMs, 0);
        Statuses.clear();
        // The password mixes both kinds of quotes with Japanese text, so a mistake in quoting or
        // encoding on its way into the page shows up in the posted value.
        return login.Run(QStringLiteral("user01"), QStringLiteral("pa\"ss'ワード"),
                         [this](const QString& text) { Statuses.append(text); });
    }

    QStringList Statuses;
};

TEST_F(A8LoginChromiumTest, LogsInAndReadsTheReportDate) {
    Site.AddPage(QStringLiteral("/login"), LoginPage({QStringLiteral("login"), QStringLiteral("passwd")}));
    Site.AddFormTarget(
        QStringLiteral("/report"),
        Page(QStringLiteral("<p>ようこそ</p><div>レポート最終更新日：2005/01/17 05:00 更新</div>")));
    const A8Login::Result result = LogIn();
    ASSERT_EQ(result.Kind, A8Login::Outcome::DateFound) << result.Error.toStdString();
    EXPECT_EQ(result.ReportDate, QStringLiteral("2005/01/17"));
    // The excerpt starts at the label and ends after 28 characters, which cuts 更新 in half.
    EXPECT_EQ(result.Excerpt, QStringLiteral("レポート最終更新日：2005/01/17 05:00 更"));
    EXPECT_EQ(Statuses, (QStringList{A8Login::ConnectingText(), A8Login::OpeningText()}));
    // A single post also shows that the second form on the page was left alone.
    ASSERT_EQ(Site.Posts().size(), 1);
    EXPECT_EQ(Site.Posts().at(0).Path, QStringLiteral("/report"));
    EXPECT_EQ(Site.Posts().at(0).Value(QStringLiteral("login")), QStringLiteral("user01"));
    EXPECT_EQ(Site.Posts().at(0).Value(QStringLiteral("passwd")), QStringLiteral("pa\"ss'ワード"));
}

TEST_F(A8LoginChromiumTest, APageWithoutPasswordFieldIsSubmittedWithTheIdOnly) {
    Site.AddPage(QStringLiteral("/login"), LoginPage({QStringLiteral("login")}));
    Site.AddFormTarget(QStringLiteral("/report"), Page(QStringLiteral("レポート最終更新日：2005/02/03")));
    const A8Login::Result result = LogIn();
    EXPECT_EQ(result.Kind, A8Login::Outcome::DateFound) << result.Error.toStdString();
    EXPECT_EQ(result.ReportDate, QStringLiteral("2005/02/03"));
    ASSERT_EQ(Site.Posts().size(), 1);
    EXPECT_EQ(Site.Posts().at(0).Value(QStringLiteral("login")), QStringLiteral("user01"));
    // Null is asked for, not just empty: the field must be absent from the post.
    EXPECT_TRUE(Site.Posts().at(0).Value(QStringLiteral("passwd")).isNull());
}

TEST_F(A8LoginChromiumTest, AFailurePageGivesNoDate) {
    Site.AddPage(QStringLiteral("/login"), LoginPage({QStringLiteral("login"), QStringLiteral("passwd")}));
    Site.AddFormTarget(QStringLiteral("/report"),
                       Page(QStringLiteral("ログインIDまたはパスワードが違います。")));
    // The form is sent, but the reply has neither the label nor a date, which is an outcome of its
    // own and not a browser failure.
    EXPECT_EQ(LogIn().Kind, A8Login::Outcome::NoReportDate);
}

TEST_F(A8LoginChromiumTest, APageWithoutAFormEndsAsABrowserFailure) {
    Site.AddPage(QStringLiteral("/login"), Page(QStringLiteral("メンテナンス中です")));
    EXPECT_EQ(LogIn().Kind, A8Login::Outcome::BrowserFailed);
    EXPECT_TRUE(Site.Posts().isEmpty());
}
