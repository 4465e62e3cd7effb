/*
 * Fetches the report once through a headless browser, records the outcome in the store's fetch log
 * and tells the user on the terminal and, except when there is nothing new, by desktop
 * notification. The lock and the store are held for the whole run, while the browser and the fetch
 * live in an inner scope that ends before the log is written. The signal handler shares the
 * browser's process id, a counter and a socket pair with the main flow: the first signal's byte
 * wakes the event loop, which cancels the fetch.
 */
#include "browser/core/HeadlessBrowser.h"
#include "cli/CliCommands.h"
#include "cli/CliStore.h"
#include "cli/CliViews.h"
#include "credentials/KeyringModule.h"
#include "endings/EndingList.h"
#include "endings/EndingNotice.h"
#include "import/FetchLog.h"
#include "import/RecordedImport.h"
#include "import/ReportFetch.h"
#include "platform/DesktopNotification.h"
#include "platform/ProgramFolder.h"
#include "platform/RunFolder.h"
#include "platform/SingleCopyLock.h"
#include "store/StoreDb.h"
#include "store/StoreError.h"

#include <QCoreApplication>
#include <QLocale>
#include <QSocketNotifier>
#include <atomic>
#include <csignal>
#include <ctime>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Atomic because the signal handler reads it at any moment. 0 means no browser, and the handler
// must test for it, since kill with pid 0 would signal this tool's whole process group.
std::atomic<pid_t> BrowserPid{0};
std::atomic<int> SignalsSeen{0};
// The handler writes to the first and the notifier reads from the second; -1 means not open.
int SignalSockets[2] = {-1, -1};

// The first signal ends the run at its next wait, so that the browser, the temporary folders and
// the log are dealt with as on any other end; a second one ends the browser and the process at once,
// removing the temporary folders once the browser no longer writes into them.
void OnSignal(int) {
    // fetch_add returns the count before this signal: 0 for the first, which goes on to the write
    // below, 1 or more for those after it.
    if (SignalsSeen.fetch_add(1) > 0) {
        if (const pid_t pid = BrowserPid.load()) {
            ::kill(pid, SIGKILL);
            const timespec pause{0, 20'000'000};
            // At most 100 rounds of 20 ms, so about two seconds. waitpid returns 0 while the
            // browser still runs; its pid or an error ends the loop.
            for (int wait = 0; wait < 100 && ::waitpid(pid, nullptr, WNOHANG) == 0; ++wait)
                ::nanosleep(&pause, nullptr);
        }
        RunFolder::RemoveAllNow();
        ::_exit(2);
    }
    // write may be called in a signal handler, so the handler only sends a byte and leaves the
    // cancelling to the event loop.
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(SignalSockets[0], &byte, 1);
}

// Holds the signal handlers for as long as it lives. It keeps a reference to the fetch, so it must
// be declared after it and go first.
class TerminationWatch {
public:
    explicit TerminationWatch(ReportFetch& fetch) {
        // Without the sockets no handler is installed, and the signals keep their default action
        // of ending the process.
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, SignalSockets) != 0)
            return;
        Notifier = std::make_unique<QSocketNotifier>(SignalSockets[1], QSocketNotifier::Read);
        QObject::connect(Notifier.get(), &QSocketNotifier::activated, [&fetch] {
            char byte = 0;
            [[maybe_unused]] const auto got = ::read(SignalSockets[1], &byte, 1);
            fetch.Cancel();
        });
        // Installed last, so that the first signal already finds an open socket and a notifier
        // listening on it.
        struct sigaction action {};
        action.sa_handler = OnSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        for (int signal : {SIGTERM, SIGINT, SIGHUP})
            sigaction(signal, &action, nullptr);
    }
    // Undone in the order that matters: the default actions come back first, so no handler writes
    // to a closed socket, and the notifier goes before the descriptor it watches.
    ~TerminationWatch() {
        for (int signal : {SIGTERM, SIGINT, SIGHUP})
            ::signal(signal, SIG_DFL);
        Notifier.reset();
        for (int& fd : SignalSockets) {
            if (fd >= 0)
                ::close(fd);
            fd = -1;
        }
    }

private:
    std::unique_ptr<QSocketNotifier> Notifier;
};

// Only CR LF pairs become LF; a message of several lines keeps its breaks.
QString OneLine(QString text) {
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// The sign is put before the grouped digits by hand: -1234 gives -1,234円 either way, while 1234
// gives 1,234円, or +1,234円 with sign set. Zero with sign set is +0円.
QString Yen(qint64 amount, bool sign) {
    const QString digits = QLocale(QLocale::Japanese, QLocale::Japan).toString(std::abs(amount));
    if (!sign)
        return (amount < 0 ? QStringLiteral("-") : QString()) + digits + QStringLiteral("円");
    return (amount < 0 ? QStringLiteral("-") : QStringLiteral("+")) + digits + QStringLiteral("円");
}

void NotifyFailure(const QString& reason) {
    DesktopNotification::Send(QStringLiteral("速報を取り込めませんでした"),
                              OneLine(reason) + u'\n' + FetchLog::ByHandHint());
}

// The endings not yet marked that were not there before the import; 0 when either reading failed.
int NewEndings(StoreDb& store, const EndingRules& rules, const std::optional<QList<Ending>>& before) {
    if (!before)
        return 0;
    try {
        return EndingNotice::NewCount(*before, EndingList::Unmarked(EndingList(store, rules).All()));
    } catch (const StoreError&) {
        return 0;
    }
}

// For refusals once the arguments are accepted: told by notification as well as on the terminal.
// The result is the exit code.
int Refused(const CliContext& context, const QString& reason) {
    NotifyFailure(reason);
    return CliViews::Refuse(context, reason);
}

} // namespace

int RunFetchCommand(const CliContext& context, const QStringList& arguments) {
    QStringList rest = arguments;
    const bool force = rest.removeAll(QStringLiteral("--force")) > 0;
    if (!rest.isEmpty())
        return CliViews::Refuse(context, QStringLiteral("使い方: perukion-cli [--home DIR] fetch [--force]"));

    // Those of an earlier run that was killed, before this one makes its own.
    RunFolder::RemoveStale();
    SingleCopyLock lock(context.ProgramFolder);
    if (!lock.TryAcquire()) {
        // No other copy holds the lock, so taking it failed for a reason of its own, which the
        // lock's text gives.
        if (!lock.HeldByAnotherCopy())
            return Refused(context, lock.FailureText());
        if (lock.HeldByTool())
            return Refused(
                context,
                QStringLiteral("ほかの読込み（perukion-cli）を実行中のため、速報を取り込めません。"));
        return Refused(context, QStringLiteral("ペルキオンが起動中のため、速報を取り込めません。\r\n"
                                               "ペルキオンを終了してから、もう一度実行してください。"));
    }
    StoreDb::OpenResult opened = CliStore::Open(context);
    if (!opened.Store)
        return Refused(context, StoreDb::DescribeOpenFailure(opened));
    // Declared after the store and the lock, so its destructor runs while both are still held, on
    // every return below.
    const CliStore::BackupAtEnd backup(context, *opened.Store);

    // The endings as they were, so that the notification can tell the ones this report brings.
    std::optional<QList<Ending>> endingsBefore;
    // A failed reading stays null instead of becoming an empty list, which would make each
    // unmarked ending look new.
    try {
        endingsBefore = EndingList(*opened.Store, context.AppSettings.Endings).All();
    } catch (const StoreError&) {
        // Only the notification's count needs it.
    }
    ReportFetch::Result result;
    {
        // Declared first in this scope, so the browser outlives the fetch that uses it and the
        // watch that can cancel that fetch.
        const std::unique_ptr<HeadlessBrowser> browser =
            HeadlessBrowser::ForProgram(context.AppSettings, context.ProgramFolder);
        browser->SetStartedHandler([](qint64 pid) { BrowserPid = static_cast<pid_t>(pid); });
        KeyringModule keyring(KeyringModule::PathFor(QCoreApplication::applicationDirPath()));
        ReportFetch fetch(*opened.Store, keyring, context.ProgramFolder, context.AppSettings, *browser, force,
                          context.Now);
        TerminationWatch termination(fetch);
        result = fetch.Run();
        // Ended by its process id before the log is written, so no signed-in browser outlives the run.
        browser->End();
        // The system may give the same pid to another process later, and a second signal must not
        // kill that one.
        BrowserPid = 0;
    }
    try {
        FetchLog(*opened.Store)
            .Add(
                {0, RecordedImport::TimeText(context.Now()), result.What, result.Message, result.ReportDate});
    } catch (const StoreError& error) {
        // A log entry that cannot be written is reported, but the exit code still follows the
        // fetch itself.
        context.Err << OneLine(error.Message()) << "\n";
    }
    switch (result.What) {
    case FetchLog::Outcome::Imported: {
        QString body =
            QStringLiteral("%1の確定報酬: %2（前回の取込みから %3）")
                .arg(result.MonthName, Yen(result.MonthTotal, false), Yen(result.MonthChange, true));
        // Read again after the import and compared with the earlier list; 0, also from a failed
        // reading, leaves the line out.
        if (const int added = NewEndings(*opened.Store, context.AppSettings.Endings, endingsBefore);
            added > 0)
            body += u'\n' + EndingNotice::NotificationLine(added);
        DesktopNotification::Send(QStringLiteral("速報を取り込みました（%1）").arg(result.ReportDate), body);
        context.Out << OneLine(result.Message) << "\n";
        break;
    }
    case FetchLog::Outcome::NothingNew:
        context.Out << OneLine(result.Message) << "\n";
        break;
    case FetchLog::Outcome::Refused:
    case FetchLog::Outcome::Failed:
        NotifyFailure(result.Message);
        context.Err << OneLine(result.Message) << "\n";
        break;
    }
    return result.ExitCode();
}
