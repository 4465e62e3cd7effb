#include "browser/chromium/HeadlessChromium.h"

#include "browser/chromium/BrowserLocator.h"
#include "browser/chromium/ChromiumDownloadWatch.h"
#include "browser/chromium/ChromiumPipeLaunch.h"
#include "browser/chromium/ChromiumSession.h"
#include "browser/chromium/DevToolsConnection.h"
#include "browser/chromium/DevToolsRelay.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/socket.h>
#include <unistd.h>

HeadlessChromium::HeadlessChromium(BrowserOptions options) : Config(std::move(options)) {}

HeadlessChromium::~HeadlessChromium() {
    End();
}

qint64 HeadlessChromium::ProcessId() const {
    return Pipe && !Pipe->HasEnded() ? Pipe->ProcessId() : 0;
}

void HeadlessChromium::End() {
    DropWindow();
    Relay.reset();
    // Closing its pipe ends the browser the way it cleans up after itself: a SIGTERM ends it too,
    // but leaves its socket's folder behind. Waits for that end, then kills what is left.
    Pipe.reset();
}

std::optional<QString> HeadlessChromium::Launch() {
    const Expected<QString> program = BrowserLocator::Locate(Config.BrowserPath);
    if (!program)
        return program.Message();
    if (Config.ProfileFolder.isEmpty() || !QDir().mkpath(Config.ProfileFolder) ||
        !QFile::setPermissions(Config.ProfileFolder,
                               QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
        return QStringLiteral("ブラウザのプロファイルフォルダ %1 を本人専用にできません。")
            .arg(Config.ProfileFolder);
    // Nothing but the pages it is sent to: no updates, sync or extensions of its own.
    QStringList extra{QStringLiteral("--headless=new"),
                      QStringLiteral("--disable-gpu"),
                      QStringLiteral("--disable-background-networking"),
                      QStringLiteral("--disable-component-update"),
                      QStringLiteral("--disable-sync"),
                      QStringLiteral("--disable-extensions")};
    for (const QString& argument : Config.ExtraArguments) {
        if (!argument.startsWith(QStringLiteral("--headless")))
            extra << argument;
    }
    const QString profile = QFileInfo(Config.ProfileFolder).absoluteFilePath();
    auto launched = ChromiumPipeLaunch::Start(QFileInfo(*program).absoluteFilePath(),
                                              ChromiumPipeLaunch::Arguments(profile, extra), profile);
    if (!launched)
        return launched.Message();
    Pipe = launched.Take();
    TellStarted(Pipe->ProcessId());
    Relay = std::make_unique<DevToolsRelay>(*Pipe->Channel());
    return std::nullopt;
}

Expected<std::unique_ptr<DevToolsConnection>> HeadlessChromium::NewConnection() {
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return Failed(QStringLiteral("ブラウザとの接続を用意できません。"));
    Relay->AddClient(std::make_unique<FdChannel>(ends[0], ends[0]));
    return std::make_unique<DevToolsConnection>(std::make_unique<FdChannel>(ends[1], ends[1]));
}

Expected<std::unique_ptr<PageFlowSession>> HeadlessChromium::Start() {
    if (!Pipe) {
        if (const std::optional<QString> failed = Launch())
            return Failed(*failed);
    }
    Expected<std::unique_ptr<DevToolsConnection>> connection = NewConnection();
    if (!connection)
        return connection.Error();
    ChromiumSession::Options options;
    options.CommandTimeoutMs = Config.CommandTimeoutMs;
    options.TakeFirstBlankPage = true;
    options.FirstPageTimeoutMs = Config.FirstPageTimeoutMs;
    return std::unique_ptr<PageFlowSession>(std::make_unique<ChromiumSession>(connection.Take(), options));
}

Expected<std::unique_ptr<DownloadWatch>> HeadlessChromium::Watch(const QString& folder,
                                                                 DownloadHandler onFinished) {
    if (!Relay)
        return NotRunning();
    Expected<std::unique_ptr<DevToolsConnection>> connection = NewConnection();
    if (!connection)
        return connection.Error();
    auto watch = ChromiumDownloadWatch::Start(connection.Take(), folder, std::move(onFinished),
                                              Config.CommandTimeoutMs);
    if (!watch)
        return watch.Error();
    return std::unique_ptr<DownloadWatch>(watch.Take());
}
