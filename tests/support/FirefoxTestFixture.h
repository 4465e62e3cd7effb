#pragma once

#include "browser/core/BrowserSession.h"
#include "browser/firefox/FirefoxFactory.h"
#include "support/FakeSite.h"
#include "support/TestBrowsers.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <vector>

// Real headless Firefox on temporary profiles, kept by the program's own binary in its keeper
// mode. Every Firefox and keeper the factories started is ended by its process id in EndBrowsers.
class FirefoxBrowsers : public TestBrowsers {
public:
    static constexpr int LoadLimitMs = 20000;

    FirefoxBrowsers() = default;
    ~FirefoxBrowsers() override { EndBrowsers(); }

    QString Missing() const override;
    FirefoxFactory& Factory() override;
    QList<qint64> LaunchedProcessIds() override { return Factory().LaunchedProcessIds(); }
    // A connection of the test's own through the keeper would see none of the program's windows.
    std::optional<int> WindowCount() override { return std::nullopt; }
    void EndBrowsers() override;
    int LoadLimit() const override { return LoadLimitMs; }

    static QString FirefoxProgram();
    BrowserOptions HeadlessOptions(const QString& profileName = QStringLiteral("main")) const override;
    QString ProfileFolder(const QString& profileName = QStringLiteral("main")) const;
    FirefoxFactory& NewFactory(const BrowserOptions& options);
    void WillEnd(qint64 pid) { StartedPids.insert(pid); }

private:
    QTemporaryDir Root;
    std::vector<std::unique_ptr<FirefoxFactory>> Factories;
    FirefoxFactory* MainFactory = nullptr;
    std::set<qint64> StartedPids;
};

using FirefoxTest = OneBrowserTest<FirefoxBrowsers>;
