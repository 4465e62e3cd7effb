#pragma once

#include "browser/chromium/ChromiumFactory.h"
#include "browser/chromium/DevToolsConnection.h"
#include "browser/core/BrowserSession.h"
#include "support/FakeSite.h"
#include "support/TestBrowsers.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <vector>

// Real headless Chromium on temporary profiles, kept by the program's own binary in its keeper
// mode. Every browser and keeper started on the profiles is ended by its process id in
// EndBrowsers.
class ChromiumBrowsers : public TestBrowsers {
public:
    static constexpr int LoadLimitMs = 15000;

    ChromiumBrowsers() = default;
    ~ChromiumBrowsers() override { EndBrowsers(); }

    QString Missing() const override;
    ChromiumFactory& Factory() override;
    QList<qint64> LaunchedProcessIds() override { return Factory().LaunchedProcessIds(); }
    std::optional<int> WindowCount() override;
    void EndBrowsers() override;
    int LoadLimit() const override { return LoadLimitMs; }

    // Headless options on a profile folder of the test ("main" unless named).
    BrowserOptions HeadlessOptions(const QString& profileName = QStringLiteral("main")) const override;
    QString ProfileFolder(const QString& profileName = QStringLiteral("main")) const;
    // A factory whose browsers the test will end.
    ChromiumFactory& NewFactory(const BrowserOptions& options);
    // Notes the browsers the factory started and destroys it; the browsers keep running.
    void DropFactory(ChromiumFactory& factory);

    // Waits until the window's page has its DOM content loaded.
    static bool ContentLoaded(BrowserSession& session);
    // A connection of the test's own to the browser on a profile, through its keeper; null
    // when there is none. The keeper and the browser it names are ended with the test.
    std::unique_ptr<DevToolsConnection> Connect(const QString& profileName = QStringLiteral("main"));
    // Page targets of the browser on the main profile, seen through a connection of our own.
    int PageCount();
    // Notes processes for the test to end (a browser started by another program of the test).
    void WillEnd(qint64 pid) { StartedPids.insert(pid); }

    static bool IsRunning(qint64 pid);

private:
    QTemporaryDir Root;
    std::vector<std::unique_ptr<ChromiumFactory>> Factories;
    ChromiumFactory* MainFactory = nullptr;
    std::set<qint64> StartedPids;
};

using ChromiumTest = OneBrowserTest<ChromiumBrowsers>;
