#pragma once

#include "browser/channel/FdChannel.h"
#include "browser/launch/ChildProcess.h"
#include "platform/Failure.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

// A Chromium-family browser started as this process's child with the DevTools protocol on a
// pipe (--remote-debugging-pipe): it reads commands from its descriptor 3 and writes to its
// descriptor 4, and listens on no port, so only the holder of the pipe can drive it. The
// browser ends when the pipe closes. The keeper holds one for the program's visible browser;
// a headless run can hold one itself and the browser ends with it.
//
//   auto launch = ChromiumPipeLaunch::Start(program, ChromiumPipeLaunch::Arguments(profile, {}), profile);
//   if (!launch) … launch.Message() …
//   DevToolsConnection connection(launch.Value()->TakeChannel());
class ChromiumPipeLaunch : public QObject {
    Q_OBJECT
public:
    // Our arguments for a browser on this profile, then the extra ones, then its first page.
    static QStringList Arguments(const QString& profileFolder, const QStringList& extraArguments);

    // Fails when the process cannot be started. The browser's temporary folder is the profile's
    // own (BrowserTempFolder), emptied first unless a browser still holds the profile.
    static Expected<std::unique_ptr<ChromiumPipeLaunch>>
    Start(const QString& program, const QStringList& arguments, const QString& profileFolder);
    // Closes the pipe and waits briefly for the browser to end, then ends it.
    ~ChromiumPipeLaunch() override;

    qint64 ProcessId() const { return Child->ProcessId(); }
    bool HasEnded() const { return Child->HasEnded(); }
    // The pipe, until taken; whoever takes it decides when the browser ends.
    std::unique_ptr<FdChannel> TakeChannel() { return std::move(Pipe); }
    FdChannel* Channel() const { return Pipe.get(); }

signals:
    void Ended();

private:
    ChromiumPipeLaunch(std::unique_ptr<ChildProcess> child, std::unique_ptr<FdChannel> pipe);

    std::unique_ptr<ChildProcess> Child;
    std::unique_ptr<FdChannel> Pipe;
};
