#pragma once

#include "browser/BrowserChoice.h"
#include "browser/chromium/ChromiumOptions.h"
#include "browser/firefox/FirefoxFactory.h"

#include <memory>

class ChromiumFactory;

// The program's browser factory: chooses Firefox or a Chromium-family browser (BrowserChoice) at
// the first Create() and hands every call to that browser's factory from then on.
//
//   ChosenBrowserFactory browsers(settings, programFolder);
//   auto session = browsers.Create();     // null: browsers.Error()
class ChosenBrowserFactory : public BrowserFactory {
public:
    ChosenBrowserFactory(ChromiumOptions chromium, FirefoxOptions firefox, QString configuredKind,
                         BrowserChoice::System system = BrowserChoice::System::Real());
    // The program's options: the browser settings, the profile folders "browser-profile/"
    // (Chromium) and "firefox-profile/" (Firefox) in the program folder.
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

    ChromiumOptions Chromium;
    FirefoxOptions Firefox;
    QString ConfiguredKind;
    BrowserChoice::System System;
    std::optional<ChosenBrowser> Choice;
    std::unique_ptr<BrowserFactory> Factory;
    QString ErrorText;
    bool NoneFound = false;
};
