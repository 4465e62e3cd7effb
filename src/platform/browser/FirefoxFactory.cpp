/*
 * Starts Firefox on the configured profile when no open connection exists, and makes sessions and
 * download watches that share that one connection. Start finds the program, prepares the folder,
 * checks the lock, writes the preferences, launches and opens the protocol session, in that order;
 * the first step to fail leaves its reason in ErrorText and ends the attempt.
 */
#include "platform/browser/FirefoxFactory.h"

#include "platform/browser/FirefoxDownloadWatch.h"
#include "platform/browser/FirefoxSession.h"
#include "platform/browser/FirefoxSessionStart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cerrno>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A text with a slash is a file path, taken from the working directory if relative; a bare name
// such as "firefox" is looked up on PATH. Empty when nothing executable is found.
QString ResolveProgram(const QString& path) {
    if (path.contains(QLatin1Char('/')))
        return QFileInfo(path).isExecutable() ? QFileInfo(path).absoluteFilePath() : QString();
    return QStandardPaths::findExecutable(path);
}

bool IsLive(qint64 pid) {
    // Signal 0 delivers nothing and only tests that the process exists; EPERM means it exists
    // under another account. Zero and negative numbers are refused first because kill takes them
    // as process groups.
    if (pid <= 0 || (::kill(static_cast<pid_t>(pid), 0) != 0 && errno != EPERM))
        return false;
    // A zombie holds nothing.
    QFile status(QStringLiteral("/proc/%1/stat").arg(pid));
    // When the state cannot be read, the process counts as live, so the profile is treated as
    // held.
    if (!status.open(QIODevice::ReadOnly))
        return true;
    const QByteArray text = status.readAll();
    // The state letter follows the name in parentheses, and the name may itself contain ")". In
    // "812 (a) b) Z 1" the last ")" is followed by a space, so the letter is at end + 2.
    const qsizetype end = text.lastIndexOf(')');
    return end < 0 || text.mid(end + 2, 1) != "Z";
}

} // namespace

FirefoxFactory::FirefoxFactory(FirefoxOptions options) : Config(std::move(options)) {}

FirefoxFactory::~FirefoxFactory() = default;

qint64 FirefoxFactory::ProfileHolder(const QString& profileFolder) {
    // Firefox's lock is a symbolic link to "address:+pid" while it runs on the profile; the link
    // of a Firefox that crashed stays behind, so the process must be alive as well.
    const QByteArray link = QFile::encodeName(QDir(profileFolder).filePath(QStringLiteral("lock")));
    char target[256];
    // readlink writes no terminating zero, hence the explicit length below. It gives -1 when there
    // is no link, which means no holder.
    const ssize_t length = ::readlink(link.constData(), target, sizeof target - 1);
    if (length <= 0)
        return 0;
    const QByteArray text(target, length);
    const qsizetype plus = text.lastIndexOf('+');
    bool ok = false;
    // From "host:+4242" the plus is at 5 and the number read is 4242. Without a plus, ok stays
    // false and the result is 0.
    const qint64 pid = plus < 0 ? 0 : text.mid(plus + 1).toLongLong(&ok);
    return ok && IsLive(pid) ? pid : 0;
}

QString FirefoxFactory::ProfileInUseMessage(const QString& profileFolder, qint64 pid) {
    return QStringLiteral(
               "このプログラム用の Firefox（プロセス番号 %1）が、前回の終了の後も開いたままです。\r\n"
               "その Firefox のウィンドウをすべて閉じてから、もう一度実行して下さい。\r\n"
               "（プロファイルのフォルダー：%2）")
        .arg(pid)
        .arg(QDir::toNativeSeparators(profileFolder));
}

std::unique_ptr<BrowserSession> FirefoxFactory::Create() {
    ErrorText.clear();
    if ((!Connection || !Connection->IsOpen()) && !Start())
        return nullptr;
    FirefoxSession::Options options;
    options.CommandTimeoutMs = Config.CommandTimeoutMs;
    // The window that came with the start goes to one session only; later ones get an empty id.
    options.FirstWindow = FirstWindow;
    FirstWindow.clear();
    return std::make_unique<FirefoxSession>(Connection, options);
}

std::unique_ptr<DownloadWatch> FirefoxFactory::WatchDownloads(const QString& folder,
                                                              DownloadHandler onFinished) {
    ErrorText.clear();
    // Unlike Create, this does not start Firefox when the connection is missing or closed.
    if (!Connection || !Connection->IsOpen()) {
        ErrorText = QStringLiteral("no Firefox of the program runs");
        return nullptr;
    }
    std::unique_ptr<DownloadWatch> watch = FirefoxDownloadWatch::Start(
        Connection, folder, std::move(onFinished), Config.CommandTimeoutMs, &ErrorText);
    return watch;
}

std::unique_ptr<BrowserSession> FirefoxFactory::Fail(const QString& error) {
    ErrorText = error;
    return nullptr;
}

bool FirefoxFactory::PrepareProfileFolder() {
    if (Config.ProfileFolder.isEmpty()) {
        ErrorText = QStringLiteral("no profile folder is set for Firefox");
        return false;
    }
    // Stored back as absolute, so that the lock check, the preferences and Firefox's command line
    // use the same folder.
    Config.ProfileFolder = QDir(Config.ProfileFolder).absolutePath();
    if (!QDir().mkpath(Config.ProfileFolder) ||
        ::chmod(QFile::encodeName(Config.ProfileFolder).constData(), S_IRWXU) != 0) {
        ErrorText = QStringLiteral("cannot prepare the Firefox profile folder %1").arg(Config.ProfileFolder);
        return false;
    }
    return true;
}

bool FirefoxFactory::Start() {
    // Dropped first, so a failed start leaves no connection and the next Create tries again.
    Connection.reset();
    FirstWindow.clear();
    const QString program = ResolveProgram(Config.BrowserPath);
    if (program.isEmpty()) {
        ErrorText = QStringLiteral("Firefox was not found (%1)").arg(Config.BrowserPath);
        return false;
    }
    if (!PrepareProfileFolder())
        return false;
    // Checked before the preferences are written, so nothing changes in a profile another Firefox
    // is using.
    if (const qint64 holder = ProfileHolder(Config.ProfileFolder); holder != 0) {
        ErrorText = ProfileInUseMessage(Config.ProfileFolder, holder);
        return false;
    }
    if (!FirefoxLaunch::WritePreferences(Config.ProfileFolder, &ErrorText))
        return false;
    Launch =
        FirefoxLaunch::Start(program, FirefoxLaunch::Arguments(Config.ProfileFolder, Config.ExtraArguments),
                             Config.ProfileFolder, &ErrorText);
    if (!Launch)
        return false;
    // Recorded before the session is opened, so a process whose session fails is listed too.
    Launched.append(Launch->ProcessId());
    std::optional<FirefoxSessionStart::Started> started =
        FirefoxSessionStart::Open(*Launch, Config.LaunchTimeoutMs, Config.CommandTimeoutMs, &ErrorText);
    if (!started) {
        // A Firefox whose session is not ours is of no use and may be someone else's to drive.
        Launch->End();
        Launch.reset();
        return false;
    }
    Connection = std::move(started->Connection);
    FirstWindow = started->FirstWindow;
    return true;
}
