#pragma once

#include "browser/BrowserChoice.h"
#include "browser/core/BrowserSession.h"

#include <functional>
#include <memory>

class Settings;

// The program's browser factory: chooses the browser and its kind (BrowserChoice) at the first
// Create() and hands every call to that kind's factory from then on.
//
//   auto browsers = ChosenBrowserFactory::ForProgram(settings, programFolder);
//   auto session = browsers->Create();     // null: browsers->Error()
class ChosenBrowserFactory : public BrowserFactory {
public:
    // The options of the kind chosen (its profile folder, its limits); the choice sets the browser.
    using OptionsOf = std::function<BrowserOptions(const BrowserKind& kind)>;

    ChosenBrowserFactory(QString configuredPath, QString configuredKind, OptionsOf optionsOf,
                         BrowserChoice::System system = BrowserChoice::System::Real());
    // The program's options: the browser settings and each kind's profile folder in the program
    // folder (BrowserKind::ProgramOptions).
    static std::unique_ptr<ChosenBrowserFactory> ForProgram(const Settings& settings,
                                                            const QString& programFolder);
    ~ChosenBrowserFactory() override;

    std::unique_ptr<BrowserSession> Create() override;
    QString Error() const override;
    bool BrowserFound() const override { return !NoneFound; }
    bool CanWatchDownloads() const override;
    std::unique_ptr<DownloadWatch> WatchDownloads(const QString& folder, DownloadHandler onFinished) override;

    // The browser chosen, once Create() has chosen one.
    std::optional<ChosenBrowser> Chosen() const { return Choice; }

private:
    BrowserFactory* ChooseOnce();

    QString ConfiguredPath;
    QString ConfiguredKind;
    OptionsOf Options;
    BrowserChoice::System System;
    std::optional<ChosenBrowser> Choice;
    std::unique_ptr<BrowserFactory> Factory;
    QString ErrorText;
    bool NoneFound = false;
};
