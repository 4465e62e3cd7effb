#pragma once

#include "platform/browser/BrowserSession.h"
#include "platform/browser/ChromiumFactory.h"
#include "platform/browser/DevToolsConnection.h"
#include "support/FakeSite.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <set>
#include <vector>

// A real headless browser on a temporary profile against a FakeSite, kept by the program's own
// binary in its keeper mode. Every browser and keeper started on the test's profiles is ended
// by its process id when the test ends; without a browser on the machine the test is skipped.
class ChromiumTest : public ::testing::Test {
public:
    static constexpr int LoadLimitMs = 15000;

protected:
    void SetUp() override;
    void TearDown() override;

    // Headless options on a profile folder of the test ("main" unless named).
    ChromiumOptions HeadlessOptions(const QString& profileName = QStringLiteral("main")) const;
    QString ProfileFolder(const QString& profileName = QStringLiteral("main")) const;
    // A factory whose browsers the test will end.
    ChromiumFactory& NewFactory(const ChromiumOptions& options);
    // Notes the browsers the factory started and destroys it; the browsers keep running.
    void DropFactory(ChromiumFactory& factory);
    // The test's main factory on the main profile.
    ChromiumFactory& Factory();

    // Waits until the window's page has its DOM content loaded.
    static bool ContentLoaded(BrowserSession& session);
    // A new session with a window at the site's path, its DOM content loaded; fails the test otherwise.
    std::unique_ptr<BrowserSession> OpenLoaded(const QString& path);
    // A connection of the test's own to the browser on a profile, through its keeper; null
    // when there is none. The keeper and the browser it names are ended with the test.
    std::unique_ptr<DevToolsConnection> Connect(const QString& profileName = QStringLiteral("main"));
    // Page targets of the browser on the main profile, seen through a connection of our own.
    int PageCount();
    // Notes processes for the test to end (a browser started by another program of the test).
    void WillEnd(qint64 pid) { StartedPids.insert(pid); }

    static bool IsRunning(qint64 pid);

    FakeSite Site;

private:
    void EndBrowsers();

    QTemporaryDir Root;
    std::vector<std::unique_ptr<ChromiumFactory>> Factories;
    ChromiumFactory* MainFactory = nullptr;
    std::set<qint64> StartedPids;
};

// An output "events" and a script that writes there how often each field of the page had an
// input and a change event: "input:<name>=<count> change:<name>=<count>", in the order they came.
QString FieldEventRecorder();

// Readable QString values in failure messages.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
