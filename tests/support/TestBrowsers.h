#pragma once

#include "browser/BrowserKind.h"
#include "browser/chromium/ChromiumKind.h"
#include "browser/core/BrowserOptions.h"
#include "browser/core/BrowserSession.h"
#include "support/FakeSite.h"
#include "support/MissingProgram.h"

#include <QList>
#include <QString>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

// Real headless browsers of one kind on temporary profiles of a test, and every one of them
// ended by its process id when the test is done with them.
class TestBrowsers {
public:
    virtual ~TestBrowsers() = default;

    // Empty when this machine has the browser; otherwise what to install, for the skip message.
    virtual QString Missing() const = 0;
    // The test's main factory on the main profile.
    virtual BrowserFactory& Factory() = 0;
    // The browsers the main factory started.
    virtual QList<qint64> LaunchedProcessIds() = 0;
    // The windows of the browser on the main profile, counted over a connection of the test's
    // own; nullopt where the driver gives the test no such connection.
    virtual std::optional<int> WindowCount() = 0;
    // Ends every browser (and keeper) the test's factories started.
    virtual void EndBrowsers() = 0;
    // How long a page of the fake sites may take to load on a loaded machine.
    virtual int LoadLimit() const = 0;
    // Headless options on a profile folder of the test, the main factory's unless named.
    virtual BrowserOptions HeadlessOptions(const QString& profileName = QStringLiteral("main")) const = 0;

    // A new session with a window at the site's path, its DOM content loaded; fails the test otherwise.
    std::unique_ptr<BrowserSession> OpenLoaded(const FakeSite& site, const QString& path);
};

// The test browsers of a kind, from the table in TestBrowsers.cpp: one entry per kind of
// BrowserKinds::All(); null, failing the test, for a kind without one.
std::unique_ptr<TestBrowsers> MakeTestBrowsers(const BrowserKind& kind);

// A test run once with each kind of BrowserKinds::All() against the same fake sites:
//   TEST_P(SomeBrowserTest, Does) { ... Factory() ... }
//   INSTANTIATE_TEST_SUITE_P(, SomeBrowserTest, AllBrowsers(), BrowserName);
// A flow that reaches the browser through BrowserSession alone is instantiated as "Flows"
// (INSTANTIATE_TEST_SUITE_P(Flows, ...)): the sanitizer suite runs its Chromium rows only, since
// the Firefox driver beneath it runs its own tables there and every Firefox start costs seconds.
class BrowserTest : public ::testing::TestWithParam<const BrowserKind*> {
public:
    static constexpr int LoadLimitMs = 20000;

protected:
    void SetUp() override;
    void TearDown() override;

    BrowserFactory& Factory() { return Browsers->Factory(); }
    std::unique_ptr<BrowserSession> OpenLoaded(const QString& path) {
        return Browsers->OpenLoaded(Site, path);
    }
    QList<qint64> LaunchedProcessIds() { return Browsers->LaunchedProcessIds(); }
    std::optional<int> WindowCount() { return Browsers->WindowCount(); }
    bool OnChromium() const { return GetParam() == &ChromiumKind(); }

    FakeSite Site;
    std::unique_ptr<TestBrowsers> Browsers;
};

// A test of one driver alone against a FakeSite; skipped without its browser on the machine.
template <typename Browsers> class OneBrowserTest : public ::testing::Test, public Browsers {
protected:
    void SetUp() override {
        const QString missing = this->Missing();
        if (!missing.isEmpty())
            PERUKION_SKIP_FOR_MISSING_PROGRAM(missing.toStdString());
        ASSERT_TRUE(Site.IsListening());
    }
    void TearDown() override { this->EndBrowsers(); }

    std::unique_ptr<BrowserSession> OpenLoaded(const QString& path) {
        return Browsers::OpenLoaded(Site, path);
    }

    FakeSite Site;
};

inline auto AllBrowsers() {
    return ::testing::ValuesIn(BrowserKinds::All());
}
std::string BrowserName(const ::testing::TestParamInfo<const BrowserKind*>& info);
void PrintTo(const BrowserKind* kind, std::ostream* out);

// A UTF-8 HTML page around the body.
QString HtmlPage(const QString& body);

// An output "events" and a script that writes there how often each field of the page had an
// input and a change event: "input:<name>=<count> change:<name>=<count>", in the order they came.
QString FieldEventRecorder();

// Readable QString values in failure messages.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
