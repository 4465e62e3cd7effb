/*
 * Prepares, starts and watches one Firefox process. Arguments and WritePreferences set up the
 * command line and the profile, Start launches the child with a fresh log file, and WaitForPort
 * reads the port from that file. The Activity signal ties the waiting together: a change of the
 * log and the end of the child both raise it. WritePreferences has to run before Start to have an
 * effect on that run, since Firefox reads user.js as it starts.
 */
#include "browser/firefox/FirefoxLaunch.h"

#include "browser/core/EventWait.h"
#include "browser/firefox/FirefoxKind.h"
#include "browser/launch/BrowserTempFolder.h"

#include <QDir>
#include <QFile>
#include <QFileSystemWatcher>
#include <QRegularExpression>
#include <QSaveFile>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

QStringList FirefoxLaunch::Arguments(const QString& profileFolder, const QStringList& extraArguments,
                                     Display display) {
    // -no-remote: never hand the address to another Firefox of the user, nor take theirs.
    QStringList arguments{QStringLiteral("--remote-debugging-port=0"), QStringLiteral("-profile"),
                          profileFolder, QStringLiteral("-no-remote"), QStringLiteral("-new-instance")};
    // A --headless already among the extra arguments is not repeated.
    if (display == Display::Headless && !extraArguments.contains(QStringLiteral("--headless")))
        arguments << QStringLiteral("--headless");
    arguments << extraArguments;
    arguments << QStringLiteral("about:blank");
    return arguments;
}

std::optional<QString> FirefoxLaunch::WritePreferences(const QString& profileFolder) {
    static const char* const preferences[][2] = {
        {"browser.shell.checkDefaultBrowser", "false"},
        {"browser.startup.homepage_override.mstone", "\"ignore\""},
        {"startup.homepage_welcome_url", "\"\""},
        {"startup.homepage_welcome_url.additional", "\"\""},
        {"browser.aboutwelcome.enabled", "false"},
        {"trailhead.firstrun.didSeeAboutWelcome", "true"},
        {"datareporting.policy.dataSubmissionPolicyBypassNotification", "true"},
        {"toolkit.telemetry.reportingpolicy.firstRun", "false"},
        {"browser.tabs.warnOnClose", "false"},
        // New windows open blank, not on Firefox's own start page.
        {"browser.newtabpage.enabled", "false"},
        {"browser.startup.homepage", "\"about:blank\""},
        // The program keeps the user's passwords; Firefox must not offer to keep a copy.
        {"signon.rememberSignons", "false"},
        {"signon.autofillForms", "false"},
        {"signon.generation.enabled", "false"},
        {"browser.sessionstore.resume_from_crash", "false"},
    };
    QByteArray text = "// Written by the program each time it starts Firefox on this profile.\n";
    // Values go in as they stand, so text values carry their own quotes: the homepage entry
    // becomes user_pref("browser.startup.homepage", "about:blank");
    for (const auto& preference : preferences)
        text += QByteArray("user_pref(\"") + preference[0] + "\", " + preference[1] + ");\n";
    // QSaveFile writes to a temporary file and renames it on commit, so a failed write leaves the
    // former user.js whole.
    QSaveFile file(QDir(profileFolder).filePath(QStringLiteral("user.js")));
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
        return QStringLiteral("Firefox のプロファイルの設定を書き込めません（") + file.errorString() +
               QStringLiteral("）。");
    return std::nullopt;
}

QString FirefoxLaunch::StartLogPath(const QString& profileFolder) {
    return QDir(profileFolder).filePath(QStringLiteral("perukion-firefox.log"));
}

quint16 FirefoxLaunch::PortInStartLog(const QByteArray& text) {
    // The multiline option lets ^ and $ match at each line, so the start line is found among other
    // output.
    static const QRegularExpression line(
        QStringLiteral("^WebDriver BiDi listening on ws://127\\.0\\.0\\.1:([0-9]{1,5})\\s*$"),
        QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = line.match(QString::fromUtf8(text));
    if (!match.hasMatch())
        return 0;
    const uint port = match.captured(1).toUInt();
    // Five digits can exceed a port: 70000 gives 0 here, where a bare cast would wrap it to 4464.
    return port <= 65535 ? static_cast<quint16>(port) : 0;
}

Expected<std::unique_ptr<FirefoxLaunch>>
FirefoxLaunch::Start(const QString& program, const QStringList& arguments, const QString& profileFolder) {
    // A new file each start: a start line of an earlier Firefox must not be taken for this one's.
    const QString logPath = StartLogPath(profileFolder);
    const QByteArray logName = QFile::encodeName(logPath);
    ::unlink(logName.constData());
    // The file must be new: O_EXCL fails if the name exists again after the unlink. O_CLOEXEC
    // keeps this descriptor from other programs the process starts.
    const int logFd = ::open(logName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (logFd < 0)
        return Failed(QStringLiteral("Firefox の起動を準備できません（") +
                      QString::fromLocal8Bit(::strerror(errno)) + QStringLiteral("）。"));
    // Its start-up files go to the profile's own temporary folder (no socket is made there).
    const BrowserTempFolder::Given temp =
        BrowserTempFolder::Prepare(profileFolder, 0, FirefoxKind().ProfileHolder(profileFolder));
    // The descriptor is closed right after this call, before the result is checked, so a failed
    // start does not leak it.
    auto child = ChildProcess::Start(program, arguments, {{}, logFd, true}, temp.Folder, temp.WorkingFolder);
    ::close(logFd);
    if (!child)
        return child.Error();
    return std::unique_ptr<FirefoxLaunch>(new FirefoxLaunch(child.Take(), logPath));
}

FirefoxLaunch::FirefoxLaunch(std::unique_ptr<ChildProcess> child, QString logPath)
    : Child(std::move(child)), LogPath(std::move(logPath)) {
    // WaitForPort waits on Activity, so Ended alone would not wake it.
    connect(Child.get(), &ChildProcess::Ended, this, [this] {
        emit Ended();
        emit Activity();
    });
}

FirefoxLaunch::~FirefoxLaunch() = default;

Expected<quint16> FirefoxLaunch::WaitForPort(int timeoutMs) {
    quint16 port = 0;
    // Watching begins before the first look, so a line written between the two still raises
    // Activity.
    QFileSystemWatcher watcher({LogPath});
    connect(&watcher, &QFileSystemWatcher::fileChanged, this, &FirefoxLaunch::Activity);
    const auto look = [&] {
        QFile log(LogPath);
        // Each look reads from the beginning, at most 1 << 20 = 1048576 bytes, so a long log
        // cannot make it grow without bound.
        if (log.open(QIODevice::ReadOnly))
            port = PortInStartLog(log.read(1 << 20));
        // The port is read before HasEnded is asked, so a start line followed at once by the end
        // of Firefox still counts.
        return port != 0 || HasEnded();
    };
    WaitFor(this, &FirefoxLaunch::Activity, look, timeoutMs);
    // The port decides, not the outcome of the wait; HasEnded only picks the message.
    if (port == 0)
        return Failed(HasEnded() ? QStringLiteral("Firefox が操作用の接続口を開く前に終了しました。")
                                 : QStringLiteral("Firefox が時間内に操作用の接続口を開きませんでした。"));
    return port;
}

void FirefoxLaunch::End() {
    Child->Kill();
}

void FirefoxLaunch::Stop(int graceMs) {
    Child->EndWithin(SIGTERM, graceMs);
}
