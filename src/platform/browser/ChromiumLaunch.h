#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QSocketNotifier>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <memory>

// One start of the browser on our profile, detached so that it outlives this program (with a
// pipe instead of a port the browser would close itself when we exit). It is ready when the
// browser has written DevToolsActivePort; the file, the process ending early and the time
// limit are all watched by events.
class ChromiumLaunch : public QObject {
    Q_OBJECT
public:
    enum class State { Starting, Ready, Failed };

    ChromiumLaunch(QString program, QStringList arguments, QString profileFolder, int timeoutMs);
    ~ChromiumLaunch() override;

    // The arguments a browser on this profile is started with: ours, then the extra ones.
    static QStringList Arguments(const QString& profileFolder, const QStringList& extraArguments);

    // Removes a stale DevToolsActivePort and starts the process; false when it cannot start.
    bool Start();
    State CurrentState() const { return Current; }
    qint64 ProcessId() const { return Pid; }
    // The browser endpoint once Ready.
    QUrl Address() const { return BrowserAddress; }
    QString Error() const { return ErrorText; }

signals:
    void StateChanged();

private:
    void CheckPortFile();
    void WatchProcessEnd();
    void Finish(State state, const QString& error = QString());

    QString Program;
    QStringList ProgramArguments;
    QString ProfileFolder;
    int TimeoutMs;
    State Current = State::Starting;
    qint64 Pid = 0;
    QUrl BrowserAddress;
    QString ErrorText;
    QFileSystemWatcher Watcher;
    QTimer Deadline;
    int ProcessFd = -1;
    std::unique_ptr<QSocketNotifier> ProcessEnd;
};
