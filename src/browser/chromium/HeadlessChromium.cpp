#include "browser/chromium/HeadlessChromium.h"

#include "browser/chromium/ChromiumDownloadWatch.h"
#include "browser/chromium/ChromiumPipeLaunch.h"
#include "browser/chromium/ChromiumSession.h"
#include "browser/chromium/DevToolsConnection.h"
#include "browser/chromium/DevToolsRelay.h"
#include "browser/core/SharedWindow.h"
#include "browser/launch/BrowserLocator.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <csignal>
#include <poll.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

HeadlessChromium::HeadlessChromium(ChromiumOptions options) : Config(std::move(options)) {}

HeadlessChromium::~HeadlessChromium() {
    End();
}

PageFlowSession* HeadlessChromium::Window() const {
    return Page.get();
}

qint64 HeadlessChromium::ProcessId() const {
    return Launch && !Launch->HasEnded() ? Launch->ProcessId() : 0;
}

void HeadlessChromium::End() {
    Page.reset();
    Relay.reset();
    if (!Launch)
        return;
    if (!Launch->HasEnded())
        ::kill(static_cast<pid_t>(Launch->ProcessId()), SIGTERM);
    // Waits for the end it asked for, then kills what is left and reaps it.
    Launch.reset();
}

bool HeadlessChromium::Start() {
    const QString program = BrowserLocator::Find(Config.BrowserPath);
    if (program.isEmpty()) {
        ErrorText =
            QStringLiteral("Chromium 系のブラウザが見つかりません（探したもの：%1、PATH 上の %2）。")
                .arg(Config.BrowserPath.isEmpty() ? QStringLiteral("Path（未設定）") : Config.BrowserPath,
                     BrowserLocator::KnownBrowserNames().join(QStringLiteral(", ")));
        return false;
    }
    if (Config.ProfileFolder.isEmpty() || !QDir().mkpath(Config.ProfileFolder) ||
        !QFile::setPermissions(Config.ProfileFolder,
                               QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)) {
        ErrorText = QStringLiteral("ブラウザのプロファイルフォルダ %1 を本人専用にできません。")
                        .arg(Config.ProfileFolder);
        return false;
    }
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
    auto launched = ChromiumPipeLaunch::Start(
        QFileInfo(program).absoluteFilePath(),
        ChromiumPipeLaunch::Arguments(QFileInfo(Config.ProfileFolder).absoluteFilePath(), extra));
    if (!launched) {
        ErrorText = launched.Message();
        return false;
    }
    Launch = launched.Take();
    TellStarted(Launch->ProcessId());
    Relay = std::make_unique<DevToolsRelay>(*Launch->Channel());
    return true;
}

std::unique_ptr<DevToolsConnection> HeadlessChromium::NewConnection() {
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        ErrorText = QStringLiteral("ブラウザとの接続を用意できません。");
        return nullptr;
    }
    Relay->AddClient(std::make_unique<FdChannel>(ends[0], ends[0]));
    return std::make_unique<DevToolsConnection>(std::make_unique<FdChannel>(ends[1], ends[1]));
}

std::unique_ptr<BrowserSession> HeadlessChromium::Create() {
    if (!Page) {
        if (!Launch && !Start())
            return nullptr;
        std::unique_ptr<DevToolsConnection> connection = NewConnection();
        if (!connection)
            return nullptr;
        ChromiumSession::Options options;
        options.CommandTimeoutMs = Config.CommandTimeoutMs;
        options.TakeFirstBlankPage = true;
        options.FirstPageTimeoutMs = Config.FirstPageTimeoutMs;
        Page = std::make_unique<ChromiumSession>(std::move(connection), options);
    }
    ErrorText.clear();
    return std::make_unique<SharedWindow>(*Page);
}

std::unique_ptr<DownloadWatch> HeadlessChromium::WatchDownloads(const QString& folder,
                                                                DownloadHandler onFinished) {
    if (!Relay) {
        ErrorText = QStringLiteral("この実行ではブラウザが起動していません。");
        return nullptr;
    }
    std::unique_ptr<DevToolsConnection> connection = NewConnection();
    if (!connection)
        return nullptr;
    QString error;
    std::unique_ptr<ChromiumDownloadWatch> watch = ChromiumDownloadWatch::Start(
        std::move(connection), folder, std::move(onFinished), Config.CommandTimeoutMs, &error);
    if (!watch)
        ErrorText = error;
    return watch;
}
