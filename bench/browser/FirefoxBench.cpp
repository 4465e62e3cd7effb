// What driving Firefox costs: starting its keeper, Firefox and its BiDi session, attaching to the
// kept one, opening a page until its DOM content has loaded, and one script call.
#include "browser/firefox/FirefoxFactory.h"

#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <csignal>
#include <sys/wait.h>

namespace {

// One page for any request, on 127.0.0.1.
class OnePageSite {
public:
    OnePageSite() {
        Server.listen(QHostAddress::LocalHost);
        QObject::connect(&Server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = Server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                    if (!socket->readAll().contains("\r\n\r\n"))
                        return;
                    const QByteArray page =
                        "<!doctype html><meta charset=utf-8><form><input name=login></form>";
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\n"
                                  "Content-Length: " +
                                  QByteArray::number(page.size()) + "\r\n\r\n" + page);
                    socket->disconnectFromHost();
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QString Url() const { return QStringLiteral("http://127.0.0.1:%1/login").arg(Server.serverPort()); }

private:
    QTcpServer Server;
};

BrowserOptions HeadlessFirefox(const QString& profile) {
    BrowserOptions options;
    options.BrowserPath = QStandardPaths::findExecutable(QStringLiteral("firefox-esr"));
    if (options.BrowserPath.isEmpty())
        options.BrowserPath = QStandardPaths::findExecutable(QStringLiteral("firefox"));
    options.ProfileFolder = profile;
    options.KeeperProgram = QStringLiteral(PERUKION_PROGRAM);
    options.ExtraArguments = {QStringLiteral("--headless")};
    options.CommandTimeoutMs = 15000;
    options.LaunchTimeoutMs = 60000;
    return options;
}

void End(const FirefoxFactory& factory) {
    for (qint64 pid : factory.LaunchedProcessIds() + factory.KeeperProcessIds()) {
        ::kill(static_cast<pid_t>(pid), SIGKILL);
        ::waitpid(static_cast<pid_t>(pid), nullptr, 0);
    }
}

bool OpenAndLoad(BrowserSession& session, const QString& url) {
    if (!session.OpenWindow(url))
        return false;
    const std::optional<PageSeen> seen = session.WaitForPage({{QStringLiteral("login")}, {}}, 20000);
    return seen && seen->Found;
}

// From nothing running to a session whose window shows its first page's fields.
void BM_FirefoxLaunch(benchmark::State& state) {
    OnePageSite site;
    for (auto _ : state) {
        QTemporaryDir root;
        FirefoxFactory factory(HeadlessFirefox(root.filePath(QStringLiteral("profile"))));
        QElapsedTimer clock;
        clock.start();
        auto session = factory.Create();
        if (!session || !OpenAndLoad(*session, site.Url())) {
            state.SkipWithError(qPrintable(session ? session->LastError() : factory.Error()));
            End(factory);
            return;
        }
        state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) / 1e9);
        session.reset();
        End(factory);
    }
}
BENCHMARK(BM_FirefoxLaunch)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// With Firefox running: a further session (a new client of the keeper, which holds the one BiDi
// session), then a new window opened on the page until its fields are there, then one script
// call through the keeper.
void BM_FirefoxOnARunningOne(benchmark::State& state) {
    OnePageSite site;
    QTemporaryDir root;
    FirefoxFactory factory(HeadlessFirefox(root.filePath(QStringLiteral("profile"))));
    auto first = factory.Create();
    if (!first || !OpenAndLoad(*first, site.Url())) {
        state.SkipWithError(qPrintable(first ? first->LastError() : factory.Error()));
        End(factory);
        return;
    }
    const int what = static_cast<int>(state.range(0));
    for (auto _ : state) {
        if (what == 0) {
            benchmark::DoNotOptimize(factory.Create());
        } else if (what == 1) {
            auto session = factory.Create();
            if (!session || !OpenAndLoad(*session, site.Url())) {
                state.SkipWithError("the page did not load");
                break;
            }
        } else if (!first->CountByName(QStringLiteral("login"))) {
            state.SkipWithError(qPrintable(first->LastError()));
            break;
        }
    }
    first.reset();
    End(factory);
}
// 0: attach, 1: open+load (a new window each), 2: script call.
BENCHMARK(BM_FirefoxOnARunningOne)->Arg(0)->Iterations(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FirefoxOnARunningOne)->Arg(1)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirefoxOnARunningOne)->Arg(2)->Iterations(500)->Unit(benchmark::kMicrosecond);

} // namespace
