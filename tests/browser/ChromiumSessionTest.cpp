#include "support/ChromiumTestFixture.h"

#include "platform/Settings.h"
#include "platform/browser/ChromiumSession.h"
#include "platform/browser/DevToolsConnection.h"

#include <QElapsedTimer>
#include <QTimer>
#include <csignal>

namespace {

// A login page whose script notes each input and change event in the output "events".
QString LoginPage(const QString& idField, const QString& passwordField) {
    return QStringLiteral(
               "<!doctype html><html><head><meta charset=\"utf-8\"><title>login</title></head><body>"
               "<form method=\"post\" action=\"/done\">"
               "<input type=\"text\" name=\"%1\"><input type=\"password\" name=\"%2\">"
               "</form>")
               .arg(idField, passwordField) +
           FieldEventRecorder() + QStringLiteral("</body></html>");
}

QString Page(const QString& body) {
    return QStringLiteral("<!doctype html><html><head><meta charset=\"utf-8\"></head><body>%1</body></html>")
        .arg(body);
}

} // namespace

using ChromiumSessionTest = ChromiumTest;

TEST_F(ChromiumSessionTest, FillsTheFieldsOfEveryLoginFormByName) {
    for (const LoginForm& form : Settings::Defaults().LoginForms) {
        SCOPED_TRACE(form.AFID.toStdString());
        const QString path = QStringLiteral("/login/") + form.AFID;
        Site.AddPage(path, LoginPage(form.IdField, form.PasswordField));
        const auto session = OpenLoaded(path);
        ASSERT_TRUE(session);

        EXPECT_EQ(session->CountByName(form.IdField), 1);
        EXPECT_EQ(session->CountByName(form.PasswordField), 1);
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

TEST_F(ChromiumSessionTest, MissingFieldCountsZeroAndItsErrorHoldsNoValue) {
    Site.AddPage(QStringLiteral("/login"), LoginPage(QStringLiteral("login"), QStringLiteral("passwd")));
    const auto session = OpenLoaded(QStringLiteral("/login"));
    ASSERT_TRUE(session);
    const QString secret = QStringLiteral("s3cret-パスワード");

    EXPECT_EQ(session->CountByName(QStringLiteral("pass")), 0);
    EXPECT_FALSE(session->ValueByName(QStringLiteral("pass")));
    EXPECT_FALSE(session->SetValueByName(QStringLiteral("pass"), secret));
    EXPECT_FALSE(session->LastError().isEmpty());
    EXPECT_FALSE(session->LastError().contains(secret));
    EXPECT_EQ(session->ValueByName(QStringLiteral("events")), QString());
}

TEST_F(ChromiumSessionTest, ValuesArriveInThePageAndAtTheServerExactly) {
    const QStringList values = {
        QStringLiteral("double\"quote'single`back"),
        QStringLiteral("back\\slash\\\\end\\"),
        QStringLiteral("</script><script>document.title='x'</script>"),
        QStringLiteral("ログイン＠パスワード　全角①髙"),
        QStringLiteral("${template} %1 %2 \\u0041 &amp; +plus=eq&amp"),
        QStringLiteral("separator\u2028paragraph\u2029end"),
    };
    QString fields;
    for (int i = 0; i < values.size(); ++i)
        fields += QStringLiteral("<input type=\"text\" name=\"v%1\">").arg(i);
    Site.AddPage(QStringLiteral("/form"),
                 Page(QStringLiteral("<form method=\"post\" action=\"/post\">%1</form>").arg(fields)));
    Site.AddFormTarget(QStringLiteral("/post"), Page(QStringLiteral("<p>受け取りました</p>")));
    const auto session = OpenLoaded(QStringLiteral("/form"));
    ASSERT_TRUE(session);

    for (int i = 0; i < values.size(); ++i) {
        const QString name = QStringLiteral("v%1").arg(i);
        ASSERT_TRUE(session->SetValueByName(name, values.at(i))) << session->LastError().toStdString();
        EXPECT_EQ(session->ValueByName(name), values.at(i));
    }
    ASSERT_TRUE(session->SubmitFirstForm()) << session->LastError().toStdString();
    ASSERT_TRUE(session->WaitForLoad(LoadLimitMs)) << session->LastError().toStdString();
    EXPECT_EQ(session->PageText(), QStringLiteral("受け取りました"));
    ASSERT_EQ(Site.Posts().size(), 1);
    for (int i = 0; i < values.size(); ++i)
        EXPECT_EQ(Site.Posts().at(0).Value(QStringLiteral("v%1").arg(i)), values.at(i));
}

TEST_F(ChromiumSessionTest, SubmitsTheFirstFormAndReadsTheResultPage) {
    struct Case {
        const char* Label;
        QString Form;
    };
    const QString login = QStringLiteral("<input name=\"login\" value=\"taro\">");
    const Case cases[] = {
        {"plain form", QStringLiteral("<form method=\"post\" action=\"/first\">%1</form>").arg(login)},
        {"a button named submit",
         QStringLiteral("<form method=\"post\" action=\"/first\">%1<input type=\"submit\" name=\"submit\" "
                        "value=\"go\"></form>")
             .arg(login)},
        {"a field named requestSubmit",
         QStringLiteral("<form method=\"post\" action=\"/first\">%1<input name=\"requestSubmit\"></form>")
             .arg(login)},
        {"a required field left empty",
         QStringLiteral("<form method=\"post\" action=\"/first\">%1<input name=\"code\" required></form>")
             .arg(login)},
        {"two forms",
         QStringLiteral(
             "<form method=\"post\" action=\"/first\">%1</form>"
             "<form method=\"post\" action=\"/second\"><input name=\"login\" value=\"jiro\"></form>")
             .arg(login)},
    };
    Site.AddFormTarget(QStringLiteral("/first"), [](const FakeSite::Post& post) {
        return Page(QStringLiteral("<h1>ようこそ</h1><p>レポート最終更新日：2005/01/17 %1</p>")
                        .arg(post.Value("login")));
    });
    Site.AddFormTarget(QStringLiteral("/second"), Page(QStringLiteral("second form")));
    int pageNumber = 0;
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.Label);
        const QString path = QStringLiteral("/form%1").arg(++pageNumber);
        Site.AddPage(path, Page(testCase.Form));
        const auto session = OpenLoaded(path);
        ASSERT_TRUE(session);
        const qsizetype postsBefore = Site.Posts().size();

        ASSERT_TRUE(session->SubmitFirstForm()) << session->LastError().toStdString();
        ASSERT_TRUE(session->WaitForLoad(LoadLimitMs)) << session->LastError().toStdString();
        EXPECT_EQ(session->PageText(), QStringLiteral("ようこそ\n\nレポート最終更新日：2005/01/17 taro"));
        ASSERT_EQ(Site.Posts().size(), postsBefore + 1);
        EXPECT_EQ(Site.Posts().last().Path, QStringLiteral("/first"));
    }
}

TEST_F(ChromiumSessionTest, SubmitWithoutAFormFailsAndLeavesThePageAsLoaded) {
    Site.AddPage(QStringLiteral("/plain"), Page(QStringLiteral("<p>no form here</p>")));
    const auto session = OpenLoaded(QStringLiteral("/plain"));
    ASSERT_TRUE(session);

    EXPECT_FALSE(session->SubmitFirstForm());
    EXPECT_TRUE(session->WaitForLoad(0)) << session->LastError().toStdString();
    EXPECT_EQ(session->PageText(), QStringLiteral("no form here"));
}

TEST_F(ChromiumSessionTest, NeverLoadingPageHitsTheLimitWhileTheEventLoopRuns) {
    Site.AddNeverLoadingPage(QStringLiteral("/slow"), Page(QStringLiteral("<input name=\"login\">")));
    const auto session = Factory().Create();
    ASSERT_TRUE(session) << Factory().Error().toStdString();
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    ticker.start(20);

    ASSERT_TRUE(session->OpenWindow(Site.Url(QStringLiteral("/slow"))));
    EXPECT_FALSE(session->WaitForLoad(1500));
    EXPECT_GE(ticks, 20) << "the wait must keep the caller's timers and windows going";
    EXPECT_TRUE(session->LastError().contains(QStringLiteral("1500")));
    // The document is there even though its load never finished.
    EXPECT_EQ(session->CountByName(QStringLiteral("login")), 1) << session->LastError().toStdString();
}

TEST_F(ChromiumSessionTest, CancelEndsAWaitAtOnceAndLaterCallsFail) {
    Site.AddNeverLoadingPage(QStringLiteral("/slow"), Page(QStringLiteral("<input name=\"login\">")));
    const auto session = Factory().Create();
    ASSERT_TRUE(session) << Factory().Error().toStdString();
    ASSERT_TRUE(session->OpenWindow(Site.Url(QStringLiteral("/slow"))));
    QTimer::singleShot(300, [&session] { session->Cancel(); });

    QElapsedTimer waited;
    waited.start();
    EXPECT_FALSE(session->WaitForLoad(30000));
    EXPECT_LT(waited.elapsed(), 10000);
    EXPECT_FALSE(session->CountByName(QStringLiteral("login")));
    EXPECT_FALSE(session->OpenWindow(Site.Url(QStringLiteral("/slow"))));
    EXPECT_EQ(session->LastError(), QStringLiteral("cancelled"));
}

TEST_F(ChromiumSessionTest, ClosedWindowEndsTheWaitAndFailsLaterCommandsAtOnce) {
    Site.AddNeverLoadingPage(QStringLiteral("/slow"), Page(QStringLiteral("<input name=\"login\">")));
    const auto created = Factory().Create();
    ASSERT_TRUE(created) << Factory().Error().toStdString();
    auto* session = static_cast<ChromiumSession*>(created.get());
    ASSERT_TRUE(session->OpenWindow(Site.Url(QStringLiteral("/slow"))));
    const std::unique_ptr<DevToolsConnection> closer = Connect();
    ASSERT_TRUE(closer);
    QTimer::singleShot(300, [&] {
        closer->Post(QStringLiteral("Target.closeTarget"),
                     {{QStringLiteral("targetId"), session->TargetId()}});
    });

    QElapsedTimer waited;
    waited.start();
    EXPECT_FALSE(session->WaitForLoad(30000));
    EXPECT_LT(waited.elapsed(), 10000);
    EXPECT_EQ(session->LastError(), QStringLiteral("the browser window was closed"));
    waited.restart();
    EXPECT_FALSE(session->CountByName(QStringLiteral("login")));
    EXPECT_LT(waited.elapsed(), 1000) << "a closed window answers nothing: the call must not wait for it";
}

TEST_F(ChromiumSessionTest, UnreachablePageFailsItsLoad) {
    quint16 closedPort = 0;
    {
        FakeSite gone;
        closedPort = gone.Port();
    }
    const auto session = Factory().Create();
    ASSERT_TRUE(session) << Factory().Error().toStdString();
    ASSERT_TRUE(session->OpenWindow(QStringLiteral("http://127.0.0.1:%1/").arg(closedPort)));
    EXPECT_FALSE(session->WaitForLoad(LoadLimitMs));
    EXPECT_TRUE(session->LastError().contains(QStringLiteral("ERR_CONNECTION_REFUSED")))
        << session->LastError().toStdString();
}

TEST_F(ChromiumSessionTest, BrowserEndingDuringAWaitEndsItAndTheNextSessionStartsAnew) {
    Site.AddNeverLoadingPage(QStringLiteral("/slow"), Page(QStringLiteral("<input name=\"login\">")));
    Site.AddPage(QStringLiteral("/"), Page(QStringLiteral("top")));
    const auto session = Factory().Create();
    ASSERT_TRUE(session) << Factory().Error().toStdString();
    const qint64 pid = Factory().LaunchedProcessIds().value(0);
    ASSERT_TRUE(session->OpenWindow(Site.Url(QStringLiteral("/slow"))));
    QTimer::singleShot(300, [pid] { ::kill(static_cast<pid_t>(pid), SIGKILL); });

    QElapsedTimer waited;
    waited.start();
    EXPECT_FALSE(session->WaitForLoad(30000));
    EXPECT_LT(waited.elapsed(), 10000);
    EXPECT_EQ(session->LastError(), QStringLiteral("the connection to the browser was lost"));
    EXPECT_FALSE(session->CountByName(QStringLiteral("login")));

    // Its keeper has gone with it: the next session starts both anew.
    const auto next = OpenLoaded(QStringLiteral("/"));
    ASSERT_TRUE(next);
    EXPECT_EQ(Factory().LaunchedProcessIds().size(), 2);
    EXPECT_EQ(next->PageText(), QStringLiteral("top"));
}
