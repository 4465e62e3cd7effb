#include "support/FirefoxTestFixture.h"
#include "support/OtherAccount.h"

#include "browser/channel/WebSocketChannel.h"
#include "browser/firefox/FirefoxKind.h"
#include "browser/firefox/FirefoxLaunch.h"
#include "browser/firefox/FirefoxSession.h"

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

// The Firefox driver's own cases; what both drivers do alike is in BrowserSessionTest.
using FirefoxSessionTest = FirefoxTest;

TEST_F(FirefoxSessionTest, TheProgramHoldsTheOnlySessionAndALaterRunReachesItsFirefox) {
    Site.AddPage(QStringLiteral("/login"), HtmlPage(QStringLiteral("<input name=\"login\">")));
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
    auto channel = WebSocketChannel::Open(QUrl(QStringLiteral("ws://127.0.0.1:%1/session").arg(port)), 10000);
    ASSERT_TRUE(channel) << channel.Message().toStdString();
    BidiConnection intruder(channel.Take());
    const BidiReply refused = intruder.Call(QStringLiteral("session.new"),
                                            {{QStringLiteral("capabilities"), QJsonObject()}}, 10000);
    EXPECT_FALSE(refused.Ok);
    EXPECT_EQ(refused.Code, QStringLiteral("session not created"));
    EXPECT_EQ(session->CountByName(QStringLiteral("login")), 1);

    // A later run reaches the same Firefox through its keeper and starts none.
    const qint64 pid = Factory().LaunchedProcessIds().at(0);
    EXPECT_EQ(FirefoxKind().ProfileHolder(ProfileFolder()), pid);
    FirefoxFactory& later = NewFactory(HeadlessOptions());
    EXPECT_TRUE(later.Create()) << later.Error().toStdString();
    EXPECT_TRUE(later.LaunchedProcessIds().isEmpty());
}

TEST_F(FirefoxSessionTest, AnotherAccountGetsNoSessionWhileTheProgramHoldsIt) {
    REQUIRE_OTHER_ACCOUNT();
    Site.AddPage(QStringLiteral("/login"), HtmlPage(QStringLiteral("<input name=\"login\">")));
    const auto session = OpenLoaded(QStringLiteral("/login"));
    ASSERT_TRUE(session);
    QFile log(FirefoxLaunch::StartLogPath(ProfileFolder()));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const quint16 port = FirefoxLaunch::PortInStartLog(log.readAll());
    ASSERT_NE(port, 0);
    // The probe where nobody can read it; the profile's own folder is closed to them.
    const NobodysProbe probe(QStringLiteral(BIDI_PROBE));

    QProcess nobody;
    nobody.start(QStringLiteral("runuser"),
                 {QStringLiteral("-u"), QStringLiteral("nobody"), QStringLiteral("--"),
                  QStringLiteral("python3"), probe.Path(), QString::number(port)});
    ASSERT_TRUE(nobody.waitForFinished(30000));
    const QByteArray answer = nobody.readAllStandardOutput().trimmed() + nobody.readAllStandardError();
    const QJsonObject reply = QJsonDocument::fromJson(answer).object();
    EXPECT_EQ(reply.value(QStringLiteral("type")).toString(), QStringLiteral("error"))
        << answer.toStdString();
    EXPECT_EQ(reply.value(QStringLiteral("error")).toString(), QStringLiteral("session not created"));
    EXPECT_FALSE(reply.contains(QStringLiteral("result")));
    EXPECT_EQ(session->CountByName(QStringLiteral("login")), 1);
}
