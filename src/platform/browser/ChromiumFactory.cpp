#include "platform/browser/ChromiumFactory.h"

#include "platform/browser/BrowserLocator.h"
#include "platform/browser/ChromiumSession.h"
#include "platform/browser/DevToolsActivePort.h"
#include "platform/browser/DevToolsConnection.h"
#include "platform/browser/EventWait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// A browser that runs answers on its own machine within milliseconds; a stale port gets refused
// at once, but a port taken over by another program may say nothing.
constexpr int AttachTimeoutMs = 3000;

void WaitForStart(ChromiumLaunch& launch, int timeoutMs) {
    WaitFor(
        &launch, &ChromiumLaunch::StateChanged,
        [&launch] { return launch.CurrentState() != ChromiumLaunch::State::Starting; }, timeoutMs);
}

} // namespace

ChromiumFactory::ChromiumFactory(ChromiumOptions options) : Config(std::move(options)) {}

ChromiumFactory::~ChromiumFactory() = default;

std::unique_ptr<BrowserSession> ChromiumFactory::Create() {
    const QString program = BrowserLocator::Find(Config.BrowserPath);
    if (program.isEmpty())
        return Fail(
            QStringLiteral("no Chromium-family browser was found (looked for %1 and %2 on PATH)")
                .arg(Config.BrowserPath.isEmpty() ? QStringLiteral("no configured path") : Config.BrowserPath,
                     BrowserLocator::KnownBrowserNames().join(QStringLiteral(", "))));
    if (!PrepareProfileFolder())
        return Fail(
            QStringLiteral("the browser profile folder %1 cannot be made private").arg(Config.ProfileFolder));

    // A Create from an event handler while another one starts the browser: wait for that start.
    if (const std::shared_ptr<ChromiumLaunch> running = CurrentLaunch)
        WaitForStart(*running, Config.LaunchTimeoutMs);
    if (const std::optional<QUrl> address = DevToolsActivePort::Read(Config.ProfileFolder)) {
        if (auto connection = Attach(*address))
            return NewSession(std::move(connection), false);
    }
    if (CurrentLaunch) {
        const QString error = CurrentLaunch->Error();
        return Fail(error.isEmpty() ? QStringLiteral("the browser being started does not answer") : error);
    }

    const auto launch = std::make_shared<ChromiumLaunch>(
        program, ChromiumLaunch::Arguments(Config.ProfileFolder, Config.ExtraArguments), Config.ProfileFolder,
        Config.LaunchTimeoutMs);
    CurrentLaunch = launch;
    if (launch->Start()) {
        Launched.append(launch->ProcessId());
        WaitForStart(*launch, Config.LaunchTimeoutMs + 1000);
    }
    if (CurrentLaunch == launch)
        CurrentLaunch.reset();
    if (launch->CurrentState() != ChromiumLaunch::State::Ready)
        return Fail(launch->Error());
    auto connection = Attach(launch->Address());
    if (!connection)
        return Fail(QStringLiteral("the browser started but its DevTools port does not answer"));
    return NewSession(std::move(connection), true);
}

std::unique_ptr<BrowserSession> ChromiumFactory::Fail(const QString& error) {
    ErrorText = error;
    return nullptr;
}

bool ChromiumFactory::PrepareProfileFolder() {
    if (Config.ProfileFolder.isEmpty() || !QDir().mkpath(Config.ProfileFolder))
        return false;
    if (!QFile::setPermissions(Config.ProfileFolder,
                               QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
        return false;
    // The program keeps the logins itself; a new profile is told not to offer to save them
    // again in the browser's own store.
    const QString preferences = QDir(Config.ProfileFolder).filePath(QStringLiteral("Default/Preferences"));
    if (!QFileInfo::exists(preferences) && QDir().mkpath(QFileInfo(preferences).path())) {
        QFile file(preferences);
        if (file.open(QIODevice::WriteOnly))
            file.write(
                R"({"credentials_enable_service":false,"profile":{"password_manager_enabled":false}})");
    }
    return true;
}

std::unique_ptr<DevToolsConnection> ChromiumFactory::Attach(const QUrl& address) {
    auto connection = std::make_unique<DevToolsConnection>();
    if (!connection->Open(address, AttachTimeoutMs))
        return nullptr;
    // Only a browser's answer proves that the file is not a leftover.
    const DevToolsReply version =
        connection->Call(QStringLiteral("Browser.getVersion"), {}, QString(), AttachTimeoutMs);
    if (!version.Ok || !version.Result.contains(QStringLiteral("product")))
        return nullptr;
    return connection;
}

std::unique_ptr<BrowserSession> ChromiumFactory::NewSession(std::unique_ptr<DevToolsConnection> connection,
                                                            bool takeFirstBlankPage) {
    ChromiumSession::Options options;
    options.CommandTimeoutMs = Config.CommandTimeoutMs;
    options.TakeFirstBlankPage = takeFirstBlankPage;
    options.FirstPageTimeoutMs = Config.FirstPageTimeoutMs;
    ErrorText.clear();
    return std::make_unique<ChromiumSession>(std::move(connection), options);
}
