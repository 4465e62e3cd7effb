#pragma once

#include "platform/browser/BrowserSession.h"
#include "platform/browser/ChromiumLaunch.h"
#include "platform/browser/ChromiumOptions.h"

#include <QList>
#include <memory>

class DevToolsConnection;

// Makes ChromiumSessions on the user's Chromium-family browser, running on a profile folder of
// our own: it attaches to the browser already running on that profile (its DevToolsActivePort
// answering) or starts one, detached, that stays open after this program ends.
//
//   ChromiumFactory factory(ChromiumOptions::ForProgram(settings, programFolder));
//   std::unique_ptr<BrowserSession> session = factory.Create();  // null: factory.Error()
//
// Create() may wait (a local event loop) while the browser starts; a second Create() meanwhile
// waits for the same start instead of starting another browser.
class ChromiumFactory : public BrowserFactory {
public:
    explicit ChromiumFactory(ChromiumOptions options);
    ~ChromiumFactory() override;

    std::unique_ptr<BrowserSession> Create() override;
    QString Error() const override { return ErrorText; }

    // The browsers this factory started, by process id (tests end them).
    QList<qint64> LaunchedProcessIds() const { return Launched; }
    const ChromiumOptions& Options() const { return Config; }

private:
    std::unique_ptr<BrowserSession> Fail(const QString& error);
    bool PrepareProfileFolder();
    // A connection to the browser on our profile when one runs and answers.
    std::unique_ptr<DevToolsConnection> Attach(const QUrl& address);
    std::unique_ptr<BrowserSession> NewSession(std::unique_ptr<DevToolsConnection> connection,
                                               bool takeFirstBlankPage);

    ChromiumOptions Config;
    QString ErrorText;
    QList<qint64> Launched;
    // The start in progress, shared with a Create() that waits for it from a nested event loop.
    std::shared_ptr<ChromiumLaunch> CurrentLaunch;
};
