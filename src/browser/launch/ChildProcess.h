#pragma once

#include "platform/Failure.h"

#include <QObject>
#include <QSocketNotifier>
#include <QString>
#include <QStringList>
#include <memory>
#include <utility>
#include <vector>

// A browser started as this process's child: fork and exec with the descriptors it is given
// and nothing else of ours, its end seen through a pidfd (no polling), ended by its process id.
// Destroying it does nothing to the process; its holder decides how the browser ends.
//
//   ChildProcess::Descriptors fds{{{pipeEnd, 3}}, logFd};   // ours -> its number; stderr
//   auto child = ChildProcess::Start(program, arguments, fds);   // !child: child.Message()
class ChildProcess : public QObject {
    Q_OBJECT
public:
    struct Descriptors {
        // Each of our descriptors and the number the child gets it as (above 2).
        std::vector<std::pair<int, int>> Passed;
        // The child's standard error; -1: /dev/null (its standard input and output always are).
        int StandardError = -1;
        // The child is sent SIGTERM when this process ends, even when killed.
        bool EndWithParent = false;
    };

    // Fails when the program cannot be started (exec failed). A temporary folder given is the
    // child's TMPDIR (and TMP, TEMP), so that what it leaves there stays with us; none: ours. A
    // working folder given is where it starts; none: ours.
    static Expected<std::unique_ptr<ChildProcess>> Start(const QString& program, const QStringList& arguments,
                                                         const Descriptors& descriptors,
                                                         const QString& temporaryFolder = QString(),
                                                         const QString& workingFolder = QString());
    ~ChildProcess() override;

    qint64 ProcessId() const { return Pid; }
    bool HasEnded() const { return EndSeen; }
    // SIGKILL by its process id, then reaped.
    void Kill();
    // Sends the signal (none: 0), waits up to graceMs for the end, then kills it.
    void EndWithin(int signal, int graceMs);

signals:
    void Ended();

private:
    ChildProcess(qint64 pid, int processFd);
    void Reap();
    void Reaped();

    qint64 Pid = 0;
    int ProcessFd = -1;
    bool EndSeen = false;
    std::unique_ptr<QSocketNotifier> EndNotifier;
};
