/*
 * Runs the built programs as child processes and gives back their output and exit code. Each
 * CliTool has an environment and a runtime folder of its own, and Start, Collect and the two Run
 * methods carry one process from launch to result. RunCliAsUser adds a way to run the tool without
 * root's rights, for which it hands the test's folder to another user and keeps a copy of the tool
 * where that user can reach it.
 */
#include "support/CliTool.h"

#include "support/SharedTempFolder.h"

#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

QString CliTool::CliPath() {
    return QStringLiteral(PERUKION_BIN_DIR "/perukion-cli");
}

QString CliTool::ProgramPath() {
    return QStringLiteral(PERUKION_BIN_DIR "/perukion");
}

CliTool::CliTool(QString program)
    : Program(std::move(program)), Environment(QProcessEnvironment::systemEnvironment()) {
    // The children do not see the runtime folder of the session that runs the tests. Runs of the
    // same CliTool share this one.
    Environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), RuntimeFolder.path());
}

CliTool::~CliTool() {
    // Ends a child that is still running while RuntimeFolder, whose path it was given, still
    // exists.
    if (Process && Process->state() != QProcess::NotRunning) {
        Process->kill();
        Process->waitForFinished(5000);
    }
}

// Takes effect from the next start, as Start gives each process a copy of the environment.
void CliTool::SetEnvironment(const QString& name, const QString& value) {
    Environment.insert(name, value);
}

namespace {

// What the run gave; one that did not end fails the test and is killed.
ToolRun Collect(QProcess& process, const QString& program, const QStringList& arguments, int timeoutMs,
                bool finished) {
    ToolRun run;
    run.Finished = finished;
    if (!run.Finished) {
        // Does not leave the function, so the caller still gets whatever the program printed
        // before it was killed.
        ADD_FAILURE() << program.toStdString() << " " << arguments.join(u' ').toStdString()
                      << " did not end within " << timeoutMs << " ms";
        process.kill();
        process.waitForFinished(5000);
    } else if (process.exitStatus() == QProcess::NormalExit) {
        // Set only after a normal exit; after a crash the run counts as finished, but ExitCode
        // keeps its initial value.
        run.ExitCode = process.exitCode();
    }
    run.Out = QString::fromUtf8(process.readAllStandardOutput());
    run.Err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

} // namespace

// Blocks this thread without an event loop. A server that lives in the same thread cannot answer
// the tool meanwhile; RunServing is for that.
ToolRun CliTool::Run(const QStringList& arguments, int timeoutMs) {
    QProcess& process = Start(arguments);
    const bool finished = process.waitForFinished(timeoutMs);
    return Collect(process, Program, arguments, timeoutMs, finished);
}

ToolRun CliTool::RunServing(const QStringList& arguments, int timeoutMs) {
    QProcess& process = Start(arguments);
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    // If the start has already failed, no finished signal would come, and the loop would run until
    // the timeout.
    if (process.state() != QProcess::NotRunning)
        loop.exec();
    // Judged by the state of the process, since the loop ends in the same way for the timer and
    // for the finished signal.
    return Collect(process, Program, arguments, timeoutMs, process.state() == QProcess::NotRunning);
}

QProcess& CliTool::Start(const QStringList& arguments) {
    // Replaces the process of the run before, so a reference from an earlier Start is no longer
    // valid.
    Process = std::make_unique<QProcess>();
    Process->setProcessEnvironment(Environment);
    Process->start(Program, arguments);
    return *Process;
}

ToolRun RunCli(const QStringList& arguments, int timeoutMs) {
    return CliTool().Run(arguments, timeoutMs);
}

namespace {

// RunCliAsUser passes the same number to setpriv as text, so the two must change together.
constexpr uid_t Nobody = 65534;

void HandOver(const QString& folder) {
    ::chown(QFile::encodeName(folder).constData(), Nobody, Nobody);
    // Hidden and system entries are included so that dot files, sockets and broken links change
    // owner too. The loop uses lchown, which changes a link itself and not a target that may lie
    // outside the folder.
    QDirIterator entries(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    while (entries.hasNext())
        ::lchown(QFile::encodeName(entries.next()).constData(), Nobody, Nobody);
}

// The build folder may lie where nobody cannot enter (a clone in /root or under a 0700 folder):
// nobody runs a copy of the tool, its painting half and its modules, laid out as in the build,
// in a folder of its own that everyone can enter. Made once for the test program.
QString ReachableCli() {
    static const QString copied = [] {
        // Static, so that the copy stays until the test program ends; a local object would remove
        // it on leaving the lambda.
        static QTemporaryDir copy(SharedTempFolder::Path() + QStringLiteral("/perukion-cli-XXXXXX"));
        const QString bin = QStringLiteral(PERUKION_BIN_DIR);
        const QString modules = bin + QStringLiteral("/../lib/perukion");
        QDir(copy.path()).mkpath(QStringLiteral("bin"));
        QDir(copy.path()).mkpath(QStringLiteral("lib/perukion"));
        for (const char* program : {"perukion-cli", "perukion-cli-full"})
            QFile::copy(bin + u'/' + QLatin1String(program),
                        copy.filePath(QStringLiteral("bin/")) + QLatin1String(program));
        for (const QString& module : QDir(modules).entryList({QStringLiteral("*.so")}, QDir::Files))
            QFile::copy(modules + u'/' + module, copy.filePath(QStringLiteral("lib/perukion/")) + module);
        // QTemporaryDir makes its folder with mode 0700, which would keep the other user out.
        // Everything inside gets 0755 as well, so that the folders can be entered, the programs
        // run and the modules read.
        QDirIterator entries(copy.path(), QDir::AllEntries | QDir::NoDotAndDotDot,
                             QDirIterator::Subdirectories);
        ::chmod(QFile::encodeName(copy.path()).constData(), 0755);
        while (entries.hasNext())
            ::chmod(QFile::encodeName(entries.next()).constData(), 0755);
        return copy.filePath(QStringLiteral("bin/perukion-cli"));
    }();
    return copied;
}

} // namespace

ToolRun RunCliAsUser(const QString& folder, const QStringList& arguments, int timeoutMs) {
    // Root passes most permission checks, so a test of refused access needs another user. Without
    // root the present user will do, and the folder keeps its owner.
    if (::geteuid() != 0)
        return RunCli(arguments, timeoutMs);
    HandOver(folder);
    // The groups of root are dropped along with its ids, as they could still grant access. The
    // double dash ends setpriv's own options, so the tool's arguments reach the tool.
    return CliTool(QStringLiteral("setpriv"))
        .Run(QStringList{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                         QStringLiteral("--clear-groups"), QStringLiteral("--"), ReachableCli()} +
                 arguments,
             timeoutMs);
}

// Returns false when the mode could not be set. Taking rights away hardly limits root, so such a
// test should run the tool through RunCliAsUser.
bool ChangeMode(const QString& path, unsigned mode) {
    return ::chmod(QFile::encodeName(path).constData(), static_cast<mode_t>(mode)) == 0;
}
