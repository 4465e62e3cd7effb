#include "support/ChromiumTestFixture.h"
#include "support/FirefoxTestFixture.h"
#include "support/OtherAccount.h"

#include "platform/browser/FirefoxLaunch.h"
#include "platform/browser/FirefoxSession.h"
#include "platform/browser/WebSocketChannel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString Page(const QString& body) {
    return QStringLiteral("<!doctype html><html><head><meta charset=\"utf-8\"></head><body>%1</body></html>")
        .arg(body);
}

} // namespace

using FirefoxSessionTest = FirefoxTest;

TEST_F(FirefoxSessionTest, ValuesArriveInThePageAndAtTheServerExactlyWithTheirEvents) {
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
                 Page(QStringLiteral("<form method=\"post\" action=\"/post\">%1</form>").arg(fields) +
                      FieldEventRecorder()));
    Site.AddFormTarget(QStringLiteral("/post"), Page(QStringLiteral("<p>受け取りました</p>")));
    const auto session = OpenLoaded(QStringLiteral("/form"));
    ASSERT_TRUE(session);
    EXPECT_EQ(session->Origin(), Site.Url(QString()));
    EXPECT_EQ(session->CountByName(QStringLiteral("v0")), 1);
    EXPECT_EQ(session->CountByName(QStringLiteral("nothing")), 0);
    EXPECT_FALSE(session->ValueByName(QStringLiteral("nothing")));
    EXPECT_FALSE(session->SetValueByName(QStringLiteral("nothing"), values.at(0)));
    EXPECT_EQ(session->LastFailure(), BrowserFailure::NotFound);
    EXPECT_FALSE(session->LastError().contains(values.at(0)));

    for (int i = 0; i < values.size(); ++i) {
        const QString name = QStringLiteral("v%1").arg(i);
        ASSERT_TRUE(session->SetValueByName(name, values.at(i))) << session->LastError().toStdString();
        EXPECT_EQ(session->ValueByName(name), values.at(i));
    }
    EXPECT_EQ(session->ValueByName(QStringLiteral("events")),
              QStringLiteral("input:v0=1 change:v0=1 input:v1=1 change:v1=1 input:v2=1 change:v2=1 "
                             "input:v3=1 change:v3=1 input:v4=1 change:v4=1 input:v5=1 change:v5=1"));
    ASSERT_TRUE(session->SubmitLoginForm({QStringLiteral("v0")})) << session->LastError().toStdString();
    const std::optional<PageSeen> seen =
        session->WaitForPage({{}, QStringLiteral("受け取りました")}, LoadLimitMs);
    ASSERT_TRUE(seen && seen->Found) << session->LastError().toStdString();
    EXPECT_EQ(session->PageText(), QStringLiteral("受け取りました"));
    ASSERT_EQ(Site.Posts().size(), 1);
    for (int i = 0; i < values.size(); ++i)
        EXPECT_EQ(Site.Posts().at(0).Value(QStringLiteral("v%1").arg(i)), values.at(i));
}

TEST_F(FirefoxSessionTest, TheWaitEndsOnTheMarksWithoutTheFullLoadAndFollowsTheDocuments) {
    struct Case {
        const char* Label;
        QString Body;
        PageMarks Marks;
        QStringList Names;
        bool HasText;
    };
    const QString later = QStringLiteral("<script>setTimeout(() => { %1 }, 1000)</script>");
    Site.AddNeverLoadingPage(QStringLiteral("/next"), Page(QStringLiteral("<input name=\"next-field\">")));
    const Case cases[] = {
        {"fields there at once, an image hangs",
         QStringLiteral("<form><input name=\"login\"></form>"),
         {{QStringLiteral("passwd"), QStringLiteral("login")}, {}},
         {QStringLiteral("login")},
         false},
        {"form drawn a second after the content",
         later.arg(QStringLiteral("document.body.innerHTML = '<form><input name=passwd></form>';")),
         {{QStringLiteral("passwd")}, {}},
         {QStringLiteral("passwd")},
         false},
        {"text written later",
         later.arg(QStringLiteral("document.body.append('最終更新日：2005/01/17');")),
         {{QStringLiteral("login")}, QStringLiteral("最終更新日：")},
         {},
         true},
        {"a script moves on to another page",
         QStringLiteral("<script>location.href = '/next';</script>"),
         {{QStringLiteral("next-field")}, {}},
         {QStringLiteral("next-field")},
         false},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Label);
        const QString path = QStringLiteral("/page%1").arg(++number);
        Site.AddNeverLoadingPage(path, Page(c.Body));
        const auto session = Factory().Create();
        ASSERT_TRUE(session) << Factory().Error().toStdString();
        ASSERT_TRUE(session->OpenWindow(Site.Url(path)));
        const std::optional<PageSeen> seen = session->WaitForPage(c.Marks, LoadLimitMs);
        ASSERT_TRUE(seen) << session->LastError().toStdString();
        EXPECT_TRUE(seen->Found);
        EXPECT_TRUE(seen->ContentLoaded);
        EXPECT_EQ(seen->Names, c.Names);
        EXPECT_EQ(seen->HasText, c.HasText);
    }
}

TEST_F(FirefoxSessionTest, AWaitForMarksThatNeverComeHitsTheLimitWhileTheEventLoopRuns) {
    Site.AddNeverLoadingPage(QStringLiteral("/slow"), Page(QStringLiteral("<input name=\"login\">")));
    const auto session = Factory().Create();
    ASSERT_TRUE(session) << Factory().Error().toStdString();
    ASSERT_TRUE(session->OpenWindow(Site.Url(QStringLiteral("/slow"))));
    bool timerRan = false;
    QTimer::singleShot(100, [&] { timerRan = true; });
    const std::optional<PageSeen> seen = session->WaitForPage({{QStringLiteral("passwd")}, {}}, 3000);
    ASSERT_TRUE(seen) << session->LastError().toStdString();
    EXPECT_FALSE(seen->Found);
    EXPECT_TRUE(timerRan);
}

TEST_F(FirefoxSessionTest, NothingIsWrittenOrSentOnAnotherSite) {
    FakeSite other;
    ASSERT_TRUE(other.IsListening());
    other.AddPage(
        QStringLiteral("/login"),
        Page(QStringLiteral("<form method=\"post\" action=\"/post\"><input name=\"login\"></form>") +
             FieldEventRecorder()));
    other.AddFormTarget(QStringLiteral("/post"), Page(QStringLiteral("got it")));
    Site.AddRedirect(QStringLiteral("/moved"), other.Url(QStringLiteral("/login")));
    const auto session = Factory().Create();
    ASSERT_TRUE(session) << Factory().Error().toStdString();
    ASSERT_TRUE(session->OpenWindow(Site.Url(QStringLiteral("/moved"))));
    const std::optional<PageSeen> seen = session->WaitForPage({{QStringLiteral("login")}, {}}, LoadLimitMs);
    ASSERT_TRUE(seen && seen->Found) << session->LastError().toStdString();

    EXPECT_EQ(session->Origin(), other.Url(QString()));
    EXPECT_FALSE(session->SetValueByName(QStringLiteral("login"), QStringLiteral("secret")));
    EXPECT_EQ(session->LastFailure(), BrowserFailure::OtherSite);
    EXPECT_FALSE(session->SubmitLoginForm({QStringLiteral("login")}));
    EXPECT_EQ(session->LastFailure(), BrowserFailure::OtherSite);
    EXPECT_EQ(session->ValueByName(QStringLiteral("login")), QString());
    EXPECT_EQ(session->ValueByName(QStringLiteral("events")), QString());
    EXPECT_TRUE(other.Posts().isEmpty());
}

TEST_F(FirefoxSessionTest, UnreachablePageFailsItsLoad) {
    quint16 closedPort = 0;
    {
        FakeSite gone;
        closedPort = gone.Port();
    }
    const QString address = QStringLiteral("http://127.0.0.1:%1/login").arg(closedPort);
    const auto session = Factory().Create();
    ASSERT_TRUE(session) << Factory().Error().toStdString();
    ASSERT_TRUE(session->OpenWindow(address));
    EXPECT_FALSE(session->WaitForPage({{QStringLiteral("login")}, {}}, LoadLimitMs));
    EXPECT_EQ(session->LastFailure(), BrowserFailure::PageFailed);
}

TEST_F(FirefoxSessionTest, FirefoxEndingDuringAWaitEndsItAndTheNextSessionStartsAnew) {
    Site.AddNeverLoadingPage(QStringLiteral("/slow"), Page(QStringLiteral("<input name=\"login\">")));
    const auto session = Factory().Create();
    ASSERT_TRUE(session) << Factory().Error().toStdString();
    ASSERT_EQ(Factory().LaunchedProcessIds().size(), 1);
    const qint64 pid = Factory().LaunchedProcessIds().at(0);
    ASSERT_TRUE(session->OpenWindow(Site.Url(QStringLiteral("/slow"))));
    QTimer::singleShot(500, [pid] { ::kill(static_cast<pid_t>(pid), SIGKILL); });
    EXPECT_FALSE(session->WaitForPage({{QStringLiteral("passwd")}, {}}, 60000));
    EXPECT_EQ(session->LastFailure(), BrowserFailure::BrowserEnded);
    EXPECT_FALSE(session->SetValueByName(QStringLiteral("login"), QStringLiteral("x")));
    EXPECT_EQ(session->LastFailure(), BrowserFailure::BrowserEnded);

    Site.AddPage(QStringLiteral("/login"), Page(QStringLiteral("<input name=\"login\">")));
    const auto next = OpenLoaded(QStringLiteral("/login"));
    ASSERT_TRUE(next);
    EXPECT_EQ(next->CountByName(QStringLiteral("login")), 1);
    EXPECT_EQ(Factory().LaunchedProcessIds().size(), 2);
}

TEST_F(FirefoxSessionTest, TheProgramHoldsTheOnlySessionAndALaterRunReachesItsFirefox) {
    Site.AddPage(QStringLiteral("/login"), Page(QStringLiteral("<input name=\"login\">")));
    const auto session = OpenLoaded(QStringLiteral("/login"));
    ASSERT_TRUE(session);
    const QString log = FirefoxLaunch::StartLogPath(ProfileFolder());
    EXPECT_EQ(QFileInfo(log).permissions() &
                  (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());
    EXPECT_EQ(QFileInfo(ProfileFolder()).permissions() & (QFile::ReadGroup | QFile::ReadOther),
              QFile::Permissions());
    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const quint16 port = FirefoxLaunch::PortInStartLog(file.readAll());
    ASSERT_NE(port, 0);

    // Anybody reaching the port gets no session of their own.
    QString error;
    auto channel =
        WebSocketChannel::Open(QUrl(QStringLiteral("ws://127.0.0.1:%1/session").arg(port)), 10000, &error);
    ASSERT_TRUE(channel) << error.toStdString();
    BidiConnection intruder(std::move(channel));
    const BidiReply refused = intruder.Call(QStringLiteral("session.new"),
                                            {{QStringLiteral("capabilities"), QJsonObject()}}, 10000);
    EXPECT_FALSE(refused.Ok);
    EXPECT_EQ(refused.Code, QStringLiteral("session not created"));
    EXPECT_EQ(session->CountByName(QStringLiteral("login")), 1);

    // A later run reaches the same Firefox through its keeper and starts none.
    const qint64 pid = Factory().LaunchedProcessIds().at(0);
    EXPECT_EQ(FirefoxFactory::ProfileHolder(ProfileFolder()), pid);
    FirefoxFactory& later = NewFactory(HeadlessOptions());
    EXPECT_TRUE(later.Create()) << later.Error().toStdString();
    EXPECT_TRUE(later.LaunchedProcessIds().isEmpty());
}

TEST_F(FirefoxSessionTest, AnotherAccountGetsNoSessionWhileTheProgramHoldsIt) {
    REQUIRE_OTHER_ACCOUNT();
    Site.AddPage(QStringLiteral("/login"), Page(QStringLiteral("<input name=\"login\">")));
    const auto session = OpenLoaded(QStringLiteral("/login"));
    ASSERT_TRUE(session);
    QFile log(FirefoxLaunch::StartLogPath(ProfileFolder()));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const quint16 port = FirefoxLaunch::PortInStartLog(log.readAll());
    ASSERT_NE(port, 0);
    // The probe where nobody can read it; the profile's own folder is closed to them.
    QTemporaryDir probeFolder;
    ASSERT_TRUE(probeFolder.isValid());
    QFile::setPermissions(probeFolder.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                  QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                                  QFileDevice::ExeOther);
    const QString probe = probeFolder.filePath(QStringLiteral("bidi_probe.py"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(BIDI_PROBE), probe));
    QFile::setPermissions(probe, QFileDevice::ReadOwner | QFileDevice::ReadOther);

    QProcess nobody;
    nobody.start(QStringLiteral("runuser"),
                 {QStringLiteral("-u"), QStringLiteral("nobody"), QStringLiteral("--"),
                  QStringLiteral("python3"), probe, QString::number(port)});
    ASSERT_TRUE(nobody.waitForFinished(30000));
    const QByteArray answer = nobody.readAllStandardOutput().trimmed() + nobody.readAllStandardError();
    const QJsonObject reply = QJsonDocument::fromJson(answer).object();
    EXPECT_EQ(reply.value(QStringLiteral("type")).toString(), QStringLiteral("error"))
        << answer.toStdString();
    EXPECT_EQ(reply.value(QStringLiteral("error")).toString(), QStringLiteral("session not created"));
    EXPECT_FALSE(reply.contains(QStringLiteral("result")));
    EXPECT_EQ(session->CountByName(QStringLiteral("login")), 1);
}
