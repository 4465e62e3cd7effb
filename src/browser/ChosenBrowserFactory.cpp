/*
 * Puts off choosing a browser until the first session is asked for, then passes calls on to the
 * factory of the kind found. ChooseOnce fills Choice and Factory together; Create starts it, while
 * Error and the download calls only look at whether Factory exists. Until then errors come from
 * ErrorText, afterwards from the factory itself.
 */
#include "browser/ChosenBrowserFactory.h"

#include "program/Settings.h"

ChosenBrowserFactory::ChosenBrowserFactory(QString configuredPath, QString configuredKind,
                                           OptionsOf optionsOf, BrowserChoice::System system)
    : ConfiguredPath(std::move(configuredPath)), ConfiguredKind(std::move(configuredKind)),
      Options(std::move(optionsOf)), System(std::move(system)) {}

std::unique_ptr<ChosenBrowserFactory> ChosenBrowserFactory::ForProgram(const Settings& settings,
                                                                       const QString& programFolder) {
    // The lambda runs later, at the choice, so it holds its own copies of the settings and the
    // folder.
    return std::make_unique<ChosenBrowserFactory>(settings.BrowserPath, settings.BrowserKind,
                                                  [settings, programFolder](const BrowserKind& kind) {
                                                      return kind.ProgramOptions(settings, programFolder);
                                                  });
}

ChosenBrowserFactory::~ChosenBrowserFactory() = default;

BrowserFactory* ChosenBrowserFactory::ChooseOnce() {
    // Only a success is remembered: after a failed choice Factory is still null, and the next
    // Create searches again.
    if (Factory)
        return Factory.get();
    Choice = BrowserChoice::Choose(ConfiguredPath, ConfiguredKind, System);
    NoneFound = !Choice;
    if (!Choice) {
        ErrorText = BrowserChoice::NoneFoundReason(ConfiguredPath);
        return nullptr;
    }
    BrowserOptions options = Options(*Choice->Kind);
    // Replaces the configured path that the options may carry with the program actually found.
    options.BrowserPath = Choice->Program;
    Factory = Choice->Kind->Factory(options);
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
