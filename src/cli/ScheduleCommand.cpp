/*
 * Sets up, removes or reports the daily fetch, kept as two systemd user units, a service and a
 * timer. The unit files are the only record of the schedule that is read back: On writes them and
 * then tells systemd, Off tells systemd and then deletes them, and Status takes the time from the
 * timer's text. Only Status opens the store, read-only, to show the last fetch.
 */
#include "cli/CliCommands.h"
#include "cli/CliStore.h"
#include "cli/CliViews.h"
#include "import/FetchLog.h"
#include "platform/FetchTimerUnits.h"
#include "platform/ProgramFolder.h"
#include "platform/SafeFileWriter.h"
#include "store/StoreDb.h"
#include "store/StoreError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {

const QString ScheduleUsage =
    QStringLiteral("使い方: perukion-cli [--home DIR] schedule [on [--at HH:MM] | off]");

// systemd looks for a user's own units in this folder below the configuration folder, usually
// ~/.config.
QString UnitFolder() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("systemd/user"));
}

QString UnitPath(const QString& name) {
    return QDir(UnitFolder()).filePath(name);
}

// A missing or unreadable file gives an empty text, the same as an empty file.
QString ReadText(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// Runs systemctl --user; the reason when it did not do it (no user manager, no systemctl).
std::optional<QString> Systemctl(const QStringList& arguments) {
    QProcess process;
    // Merged because systemctl writes its errors to stderr, and readAll below should return them
    // as the reason.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("systemctl"), QStringList{QStringLiteral("--user")} + arguments);
    if (!process.waitForStarted(10000))
        return QStringLiteral("systemctl を実行できません。");
    if (!process.waitForFinished(30000)) {
        // Killed and then waited for, so that the process is gone before its QProcess is
        // destroyed.
        process.kill();
        process.waitForFinished();
        return QStringLiteral("systemctl が終わりません。");
    }
    // The reason can be an empty text when systemctl failed without a word, so callers must test
    // whether there is a value, not whether it is empty.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QString::fromLocal8Bit(process.readAll()).trimmed();
    return std::nullopt;
}

// Open and Commit both return something that is true on failure, so the sense is turned round
// here: true means that the file was written.
bool Write(const QString& path, const QString& text) {
    SafeFileWriter writer(path, SafeFileWriter::Access::UserFile);
    if (writer.Open())
        return false;
    // A failed write is the commit's failure.
    writer.write(text.toUtf8());
    return !writer.Commit();
}

// The time comes from --at, else from the timer file already there, else from the default. With a
// timer at 07:30, a plain on keeps 07:30, while on --at 06:00 replaces it.
int On(const CliContext& context, const QStringList& arguments) {
    QTime time = FetchTimerUnits::DefaultTime();
    if (arguments.size() == 2 && arguments.at(0) == QStringLiteral("--at")) {
        const FetchTimerUnits::CheckedTime checked = FetchTimerUnits::CheckTime(arguments.at(1));
        if (!checked.Time)
            return CliViews::Refuse(context, checked.Message);
        time = *checked.Time;
    } else if (!arguments.isEmpty()) {
        // Also catches --at without a time, which leaves one argument instead of two.
        return CliViews::Refuse(context, ScheduleUsage);
    } else if (const std::optional<QTime> kept =
                   FetchTimerUnits::TimeOfTimer(ReadText(UnitPath(FetchTimerUnits::TimerName())))) {
        // Written again (for a moved program folder, say): the user's time stays.
        time = *kept;
    }
    // Made absolute because systemd starts the service later from a working folder of its own,
    // where a relative path would lead elsewhere.
    const QString folder = QDir::cleanPath(QFileInfo(context.ProgramFolder).absoluteFilePath());
    const QString tool = QCoreApplication::applicationFilePath();
    const std::optional<QString> service = FetchTimerUnits::ServiceText(tool, folder);
    if (!service)
        return CliViews::Refuse(
            context,
            QStringLiteral("プログラムのフォルダかこのプログラムの名前に改行などの制御文字があるため、"
                           "毎日の取込みを設定できません: %1")
                .arg(folder));
    // Stops at the first step that fails. The timer is written last, so a failed service file does
    // not leave a new timer behind.
    if (!QDir().mkpath(UnitFolder()) || !Write(UnitPath(FetchTimerUnits::ServiceName()), *service) ||
        !Write(UnitPath(FetchTimerUnits::TimerName()), FetchTimerUnits::TimerText(time)))
        return CliViews::Refuse(
            context, QStringLiteral("毎日の取込みの設定を %1 に書き込めません。").arg(UnitFolder()));
    const QString shown = time.toString(QStringLiteral("HH:mm"));
    // QTime wraps at midnight: 23:00 plus two hours would be shown as 01:00.
    const QString later =
        time.addSecs(FetchTimerUnits::SecondRunHours * 3600).toString(QStringLiteral("HH:mm"));
    // systemd has to read the new files before it can enable the timer, so a failed reload skips
    // the second call and its reason is the one shown.
    std::optional<QString> failure = Systemctl({QStringLiteral("daemon-reload")});
    if (!failure)
        failure =
            Systemctl({QStringLiteral("enable"), QStringLiteral("--now"), FetchTimerUnits::TimerName()});
    // The files are in place by now, so this still ends with exit code 0 and prints the commands
    // that finish the job.
    if (failure) {
        context.Out << QStringLiteral(
                           "毎日 %1 と %2 に速報を取り込むように設定しました（%3）。\n"
                           "ただ、いまはユーザーの systemd に登録できませんでした（%4）。\n"
                           "ログインしてから、次を実行してください:\n"
                           "  systemctl --user daemon-reload && systemctl --user enable --now %5\n")
                           .arg(shown, later, UnitFolder(),
                                failure->isEmpty() ? QStringLiteral("-") : *failure,
                                FetchTimerUnits::TimerName());
        return 0;
    }
    context.Out << QStringLiteral("毎日 %1 と %2 に速報を取り込むように設定しました。\n").arg(shown, later);
    return 0;
}

int Off(const CliContext& context) {
    const QString timer = UnitPath(FetchTimerUnits::TimerName());
    const QString service = UnitPath(FetchTimerUnits::ServiceName());
    // One file of the pair is enough to go on, so a half-finished setup is cleared as well.
    if (!QFileInfo::exists(timer) && !QFileInfo::exists(service)) {
        context.Out << QStringLiteral("毎日の取込みは設定されていません。\n");
        return 0;
    }
    // Stopped while its file is there, so that systemd knows what to stop.
    const std::optional<QString> failure =
        Systemctl({QStringLiteral("disable"), QStringLiteral("--now"), FetchTimerUnits::TimerName()});
    // The files go even when systemctl failed, since without them the schedule is no longer set. A
    // file that cannot be removed ends the command with the other possibly gone already.
    for (const QString& path : {timer, service}) {
        if (QFileInfo::exists(path) && !QFile::remove(path))
            return CliViews::Refuse(context, QStringLiteral("%1 を削除できません。").arg(path));
    }
    // Lets systemd forget the deleted units. Left out when the call before it failed, and its own
    // result is not looked at.
    if (!failure)
        Systemctl({QStringLiteral("daemon-reload")});
    context.Out << QStringLiteral("毎日の取込みをやめました。\n");
    return 0;
}

// The schedule counts as set only when the timer holds a readable time and the service file
// exists. The exit code is 0 in every case, also when the store cannot be read.
int Status(const CliContext& context) {
    const QString timerText = ReadText(UnitPath(FetchTimerUnits::TimerName()));
    const std::optional<QTime> time = FetchTimerUnits::TimeOfTimer(timerText);
    if (!time || !QFileInfo::exists(UnitPath(FetchTimerUnits::ServiceName()))) {
        context.Out << QStringLiteral("毎日の取込み: 設定されていません。\n");
    } else {
        const QString service = ReadText(UnitPath(FetchTimerUnits::ServiceName()));
        const std::optional<QString> folder = FetchTimerUnits::QuoteArgument(
            QDir::cleanPath(QFileInfo(context.ProgramFolder).absoluteFilePath()));
        // The folder is made absolute and cleaned as in On, so the same folder gives the same
        // text. The space after it keeps it from matching just the beginning of a longer argument.
        const bool here = folder && service.contains(QStringLiteral(" \"--home\" ") + *folder + u' ');
        context.Out << QStringLiteral("毎日の取込み: %1 と %2%3\n")
                           .arg(time->toString(QStringLiteral("HH:mm")),
                                time->addSecs(FetchTimerUnits::SecondRunHours * 3600)
                                    .toString(QStringLiteral("HH:mm")),
                                here ? QString() : QStringLiteral("（ほかのフォルダの取込み）"));
    }
    if (!QFileInfo::exists(ProgramFolder::StorePath(context.ProgramFolder)))
        return 0;
    StoreDb::OpenResult opened = CliStore::Open(context, StoreDb::Access::ReadOnly);
    if (!opened.Store)
        return 0;
    // The last fetch is only an addition to the status, so a failed reading leaves its line out
    // and says nothing.
    try {
        const std::optional<FetchLog::Entry> last = FetchLog(*opened.Store).Latest();
        if (last) {
            QString message = last->Message;
            // Keeps a message of several lines on the one line printed for it.
            message.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
            context.Out << QStringLiteral("前回の取込み: %1 %2\n").arg(last->FetchedAt, message);
        }
    } catch (const StoreError&) {
    }
    return 0;
}

} // namespace

int RunScheduleCommand(const CliContext& context, const QStringList& arguments) {
    if (arguments.isEmpty())
        return Status(context);
    if (arguments.first() == QStringLiteral("on"))
        return On(context, arguments.mid(1));
    // Compared as a whole list, so off with anything after it falls through to the usage text.
    if (arguments == QStringList{QStringLiteral("off")})
        return Off(context);
    return CliViews::Refuse(context, ScheduleUsage);
}
