#pragma once

#include "browser/launch/ChildProcess.h"
#include "platform/Failure.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

// Firefox started as this process's child on a profile folder of ours, with WebDriver BiDi on a
// port of 127.0.0.1 that it picks itself. Its standard error goes to a file of the profile folder
// (mode 0600), where the start line "WebDriver BiDi listening on ws://127.0.0.1:PORT" is read: a
// pipe of ours could fill up and block Firefox once nobody reads it.
//
//   auto launch = FirefoxLaunch::Start(program, arguments, profile);   // !launch: launch.Message()
//   const Expected<quint16> port = launch.Value()->WaitForPort(15000);   // !port: port.Message()
//
// Destroying it leaves Firefox running; End() or Stop() ends it, and it is sent SIGTERM when this
// process ends in any way (no one else could drive it: its one session was this process's).
class FirefoxLaunch : public QObject {
    Q_OBJECT
public:
    // Windows on the screen, or none at all (a run without a desktop, such as a scheduled one).
    enum class Display { Windows, Headless };

    // Our arguments for Firefox on this profile, then the extra ones, then its first page.
    static QStringList Arguments(const QString& profileFolder, const QStringList& extraArguments,
                                 Display display = Display::Windows);
    // Writes the profile's user.js: no first-run or welcome pages, no default-browser question,
    // no offer to save passwords. Nullopt when written, else why not.
    static std::optional<QString> WritePreferences(const QString& profileFolder);
    // The file in the profile folder that receives Firefox's standard error.
    static QString StartLogPath(const QString& profileFolder);
    // The port of a start line in the text, 0 when there is none.
    static quint16 PortInStartLog(const QByteArray& text);

    // Fails when the process cannot be started.
    static Expected<std::unique_ptr<FirefoxLaunch>>
    Start(const QString& program, const QStringList& arguments, const QString& profileFolder);
    ~FirefoxLaunch() override;

    qint64 ProcessId() const { return Child->ProcessId(); }
    bool HasEnded() const { return Child->HasEnded(); }
    // Waits in a local event loop for the start line; fails when Firefox ends or the time runs
    // out first.
    Expected<quint16> WaitForPort(int timeoutMs);
    // Kills Firefox by its process id and reaps it.
    void End();
    // Asks Firefox to end (SIGTERM), so that it closes its profile properly; kills it after graceMs.
    void Stop(int graceMs);

signals:
    void Ended();
    void Activity();

private:
    FirefoxLaunch(std::unique_ptr<ChildProcess> child, QString logPath);

    std::unique_ptr<ChildProcess> Child;
    QString LogPath;
};
