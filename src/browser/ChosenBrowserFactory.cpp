#include "browser/ChosenBrowserFactory.h"

#include "browser/chromium/ChromiumFactory.h"
#include "program/Settings.h"

#include <QDir>

ChosenBrowserFactory::ChosenBrowserFactory(ChromiumOptions chromium, FirefoxOptions firefox,
                                           QString configuredKind, BrowserChoice::System system)
    : Chromium(std::move(chromium)), Firefox(std::move(firefox)), ConfiguredKind(std::move(configuredKind)),
      System(std::move(system)) {}

std::unique_ptr<ChosenBrowserFactory> ChosenBrowserFactory::ForProgram(const Settings& settings,
                                                                       const QString& programFolder) {
    ChromiumOptions chromium = ChromiumOptions::ForProgram(settings, programFolder);
    FirefoxOptions firefox;
    firefox.BrowserPath = settings.BrowserPath;
    firefox.ProfileFolder = QDir(programFolder).filePath(QStringLiteral("firefox-profile"));
    firefox.CommandTimeoutMs = chromium.CommandTimeoutMs;
    return std::make_unique<ChosenBrowserFactory>(chromium, firefox, settings.BrowserKind);
}

ChosenBrowserFactory::~ChosenBrowserFactory() = default;

BrowserFactory* ChosenBrowserFactory::ChooseOnce() {
    if (Factory)
        return Factory.get();
    Choice = BrowserChoice::Choose(Chromium.BrowserPath, ConfiguredKind, System);
    NoneFound = !Choice;
    if (!Choice) {
        ErrorText = BrowserChoice::NoneFoundReason(Chromium.BrowserPath);
        return nullptr;
    }
    if (Choice->Kind == BrowserKind::Firefox) {
        FirefoxOptions options = Firefox;
        options.BrowserPath = Choice->Program;
        Factory = std::make_unique<FirefoxFactory>(options);
    } else {
        ChromiumOptions options = Chromium;
        options.BrowserPath = Choice->Program;
        Factory = std::make_unique<ChromiumFactory>(options);
    }
    return Factory.get();
}

std::unique_ptr<BrowserSession> ChosenBrowserFactory::Create() {
    BrowserFactory* factory = ChooseOnce();
    return factory ? factory->Create() : nullptr;
}

QString ChosenBrowserFactory::Error() const {
    return Factory ? Factory->Error() : ErrorText;
}

bool ChosenBrowserFactory::CanWatchDownloads() const {
    // Before the choice nothing runs whose downloads could be watched.
    return Factory && Factory->CanWatchDownloads();
}

std::unique_ptr<DownloadWatch> ChosenBrowserFactory::WatchDownloads(const QString& folder,
                                                                    DownloadHandler onFinished) {
    if (!Factory) {
        ErrorText = QStringLiteral("ペルキオン用のブラウザが起動していません。");
        return nullptr;
    }
    return Factory->WatchDownloads(folder, std::move(onFinished));
}
