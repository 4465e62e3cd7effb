/*
 * Reaches a running keeper, or starts one as a process of its own. Connect wraps the checked
 * socket in a channel and waits in the event loop for the hello, whose fields fill the returned
 * link. KeeperStart::Start forks the keeper with the write end of a pipe; OnReport gathers what
 * arrives at the read end, and Finish settles the outcome once and signals it. The caller joins
 * the two: it connects after a start has reached Ready.
 */
#include "browser/keeper/KeeperClient.h"

#include "browser/core/EventWait.h"
#include "browser/keeper/BrowserKeeper.h"
#include "browser/keeper/KeeperMode.h"
#include "browser/launch/ChildSetup.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace KeeperClient {

Expected<KeeperLink, KeeperUnreached> Connect(const KeeperEndpoint& endpoint, int timeoutMs) {
    const Expected<int, KeeperUnreached> fd = endpoint.Connect();
    if (!fd)
        return fd.Error();
    auto channel = std::make_unique<FdChannel>(*fd, *fd);
    QJsonObject hello;
    bool closed = false;
    // The keeper speaks first; the relay sends nothing else before the client's first command.
    const QMetaObject::Connection onMessage =
        QObject::connect(channel.get(), &MessageChannel::MessageReceived, [&](const QByteArray& message) {
            // The first message decides: without a filled "keeper" object it ends the wait as a
            // close would, and messages after the hello leave it unchanged.
            if (hello.isEmpty())
                hello = QJsonDocument::fromJson(message)
                            .object()
                            .value(QLatin1String(BrowserKeeper::HelloKey))
                            .toObject();
            if (hello.isEmpty())
                closed = true;
        });
    const QMetaObject::Connection onClosed =
        QObject::connect(channel.get(), &MessageChannel::Closed, [&] { closed = true; });
    WaitFor(
        channel.get(), &MessageChannel::Activity, [&] { return !hello.isEmpty() || closed; }, timeoutMs);
    // Both handlers refer to locals of this function, while the channel lives on in the returned
    // link, so they must be gone before the return.
    QObject::disconnect(onMessage);
    QObject::disconnect(onClosed);
    // A close, or a first message that is no hello, gives NoKeeper, and the caller may start a
    // keeper. Silence until the timeout gives Refused: something still holds the socket, so none
    // is started beside it.
    if (hello.isEmpty() || !channel->IsOpen())
        return Failure<KeeperUnreached>{closed ? KeeperUnreached::NoKeeper : KeeperUnreached::Refused,
                                        QStringLiteral("ブラウザの管理プロセスが応答しませんでした。")};
    KeeperLink link;
    link.Channel = std::move(channel);
    link.Protocol = hello.value(QStringLiteral("protocol")).toString();
    link.KeeperPid = hello.value(QStringLiteral("keeperPid")).toInteger();
    link.BrowserPid = hello.value(QStringLiteral("browserPid")).toInteger();
    link.Fresh = hello.value(QStringLiteral("fresh")).toBool();
    return link;
}

} // namespace KeeperClient

KeeperStart::KeeperStart(QString keeperProgram, const BrowserKind& kind, QString browserProgram,
                         QString profileFolder, QStringList extraArguments, int timeoutMs)
    : KeeperProgram(std::move(keeperProgram)), Kind(kind), BrowserProgram(std::move(browserProgram)),
      ProfileFolder(std::move(profileFolder)), ExtraArguments(std::move(extraArguments)),
      TimeoutMs(timeoutMs) {
    Deadline.setSingleShot(true);
    connect(&Deadline, &QTimer::timeout, this, [this] {
        Finish(State::Failed, QStringLiteral("ブラウザの管理プロセスから時間内に報告がありませんでした。"));
    });
}

KeeperStart::~KeeperStart() {
    ReportNotifier.reset();
    if (ReportFd >= 0)
        ::close(ReportFd);
}

// True means only that the keeper is on its way; StateChanged brings the outcome. On false, Finish
// has already set Failed and emitted the signal within this call.
bool KeeperStart::Start() {
    // The keeper reports on its descriptor 3.
    constexpr int KeeperReportFd = 3;
    // Built before the fork: in a program with several threads the child may make only
    // async-signal-safe calls until execve, and building strings allocates memory.
    const ChildSetup::ExecArguments argv(KeeperProgram,
                                         KeeperMode::Arguments(KeeperReportFd, Kind, BrowserProgram,
                                                               ProfileFolder, TimeoutMs, ExtraArguments));
    const int openMax = static_cast<int>(::sysconf(_SC_OPEN_MAX));

    int report[2];
    const int nullFd = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (nullFd < 0 || ::pipe2(report, O_CLOEXEC) != 0) {
        if (nullFd >= 0)
            ::close(nullFd);
        Finish(State::Failed, QStringLiteral("管理プロセスの起動を準備できません（") +
                                  QString::fromLocal8Bit(::strerror(errno)) + QStringLiteral("）。"));
        return false;
    }
    // Twice forked, so that the keeper is no child of ours and outlives us without a zombie.
    const pid_t child = ::fork();
    if (child == 0) {
        // The middle process exits at once, also when this second fork fails. Then no process
        // holds the pipe's write end, and OnReport learns of it as the end of the pipe.
        if (::fork() != 0)
            ::_exit(0);
        // Copies from 10 up stay clear of the targets 0 to 3. Were the write end already 3, dup2
        // onto itself would leave close-on-exec set, and execve would close the report pipe.
        const int writeEnd = ::fcntl(report[1], F_DUPFD_CLOEXEC, 10);
        const int devNull = ::fcntl(nullFd, F_DUPFD_CLOEXEC, 10);
        if (writeEnd < 0 || devNull < 0 || ::dup2(devNull, 0) < 0 || ::dup2(devNull, 1) < 0 ||
            ::dup2(devNull, 2) < 0 || ::dup2(writeEnd, KeeperReportFd) < 0)
            ::_exit(127);
        ChildSetup::CloseFrom(KeeperReportFd + 1, openMax);
        ChildSetup::ResetSignals();
        ::execve(argv.Program(), argv.Argv(), environ);
        ::_exit(127);
    }
    ::close(report[1]);
    ::close(nullFd);
    if (child < 0) {
        ::close(report[0]);
        Finish(State::Failed, QStringLiteral("ブラウザの管理プロセスを起動できませんでした（") +
                                  QString::fromLocal8Bit(::strerror(errno)) + QStringLiteral("）。"));
        return false;
    }
    ::waitpid(child, nullptr, 0);
    ReportFd = report[0];
    ::fcntl(ReportFd, F_SETFL, ::fcntl(ReportFd, F_GETFL) | O_NONBLOCK);
    ReportNotifier = std::make_unique<QSocketNotifier>(ReportFd, QSocketNotifier::Read);
    connect(ReportNotifier.get(), &QSocketNotifier::activated, this, &KeeperStart::OnReport);
    // Longer than the keeper's own limit, so that its reason comes first.
    Deadline.start(TimeoutMs + ReportGraceMs);
    return true;
}

void KeeperStart::OnReport() {
    char buffer[4096];
    const ssize_t got = ::read(ReportFd, buffer, sizeof buffer);
    if (got < 0 && (errno == EAGAIN || errno == EINTR))
        return;
    if (got > 0)
        Report.append(buffer, got);
    const qsizetype end = Report.indexOf('\n');
    if (end < 0 && got > 0 && Report.size() < 65536)
        return;
    // Without a newline (end of pipe, read error or 65536 bytes) end is -1 and left() gives an
    // empty array, so a cut "ready 47" fails instead of passing as a process id.
    const QByteArray line = Report.left(end);
    if (line.startsWith("ready ")) {
        const QList<QByteArray> fields = line.split(' ');
        Keeper = fields.value(1).toLongLong();
        Browser = fields.value(2).toLongLong();
        Finish(State::Ready);
    } else if (line.startsWith("error ")) {
        Finish(State::Failed, QString::fromUtf8(QByteArray::fromPercentEncoding(line.mid(6))));
    } else {
        Finish(
            State::Failed,
            QStringLiteral("ブラウザの管理プロセスが理由を告げずに終了しました（%1）。").arg(KeeperProgram));
    }
}

void KeeperStart::Finish(State state, const QString& error) {
    // The first outcome stands, whether it is the report or the deadline.
    if (Current != State::Starting)
        return;
    Current = state;
    ErrorText = error;
    Deadline.stop();
    ReportNotifier.reset();
    if (ReportFd >= 0)
        ::close(ReportFd);
    ReportFd = -1;
    emit StateChanged();
}
