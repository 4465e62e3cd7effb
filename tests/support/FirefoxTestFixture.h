#pragma once

#include "platform/browser/BrowserSession.h"
#include "platform/browser/FirefoxFactory.h"
#include "support/FakeSite.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <vector>

// A real headless Firefox on a temporary profile against a FakeSite, kept by the program's own
// binary in its keeper mode. Every Firefox and keeper the test's factories started is ended by
// its process id when the test ends; without Firefox on the machine the test is skipped.
class FirefoxTest : public ::testing::Test {
public:
    static constexpr int LoadLimitMs = 20000;

protected:
    void SetUp() override;
    void TearDown() override;

    static QString FirefoxProgram();
    FirefoxOptions HeadlessOptions(const QString& profileName = QStringLiteral("main")) const;
    QString ProfileFolder(const QString& profileName = QStringLiteral("main")) const;
    FirefoxFactory& NewFactory(const FirefoxOptions& options);
    FirefoxFactory& Factory();
    // A new session with a window at the site's path, its DOM content loaded.
    std::unique_ptr<BrowserSession> OpenLoaded(const QString& path);
    void WillEnd(qint64 pid) { StartedPids.insert(pid); }

    FakeSite Site;

private:
    QTemporaryDir Root;
    std::vector<std::unique_ptr<FirefoxFactory>> Factories;
    FirefoxFactory* MainFactory = nullptr;
    std::set<qint64> StartedPids;
};
