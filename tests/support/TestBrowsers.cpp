/*
 * Connects the browser tests to the real browsers of each kind. SetUp looks the test's kind up in
 * a table and builds its browsers, then skips the test if the program is not installed; TearDown
 * ends whatever was started. The remaining functions name the test instances and build HTML for
 * the fake sites.
 */
#include "support/TestBrowsers.h"

#include "browser/chromium/ChromiumKind.h"
#include "browser/firefox/FirefoxKind.h"
#include "support/ChromiumTestFixture.h"
#include "support/FirefoxTestFixture.h"

#include <functional>
#include <sstream>

std::unique_ptr<BrowserSession> TestBrowsers::OpenLoaded(const FakeSite& site, const QString& path) {
    std::unique_ptr<BrowserSession> session = Factory().Create();
    EXPECT_TRUE(session) << Factory().Error().toStdString();
    if (!session)
        return nullptr;
    // Only a missing session returns null. A window that fails to open or load marks the test as
    // failed, yet the session is still returned.
    EXPECT_TRUE(session->OpenWindow(site.Url(path))) << session->LastError().toStdString();
    const std::optional<PageSeen> seen = session->WaitForPage({}, LoadLimit());
    EXPECT_TRUE(seen && seen->Found) << session->LastError().toStdString();
    return session;
}

namespace {

// What each kind's browser tests run on: real headless browsers of that kind, kept by the
// program's own binary.
struct KindBrowsers {
    const BrowserKind* Kind;
    std::function<std::unique_ptr<TestBrowsers>()> Make;
};

// Kinds are matched by address, not by name. Each entry holds a function, so browsers are built
// only for the kind asked for.
const KindBrowsers Table[] = {
    {&ChromiumKind(), [] { return std::make_unique<ChromiumBrowsers>(); }},
    {&FirefoxKind(), [] { return std::make_unique<FirefoxBrowsers>(); }},
};

} // namespace

std::unique_ptr<TestBrowsers> MakeTestBrowsers(const BrowserKind& kind) {
    for (const KindBrowsers& entry : Table) {
        if (entry.Kind == &kind)
            return entry.Make();
    }
    ADD_FAILURE() << "No test browsers for the kind " << kind.Name.toStdString()
                  << ": add its entry to the table in tests/support/TestBrowsers.cpp.";
    return nullptr;
}

void BrowserTest::SetUp() {
    Browsers = MakeTestBrowsers(*GetParam());
    // The assertion leaves SetUp here, before the null pointer would be used below.
    ASSERT_TRUE(Browsers);
    const QString missing = Browsers->Missing();
    if (!missing.isEmpty())
        PERUKION_SKIP_FOR_MISSING_PROGRAM(missing.toStdString());
    ASSERT_TRUE(Site.IsListening());
}

void BrowserTest::TearDown() {
    // GoogleTest calls TearDown even when SetUp failed or skipped, so Browsers can be null here.
    if (Browsers)
        Browsers->EndBrowsers();
}

// GoogleTest accepts only ASCII letters, digits and underscores in a test's name, so a kind's
// title has to keep to these.
std::string BrowserName(const ::testing::TestParamInfo<const BrowserKind*>& info) {
    std::ostringstream name;
    PrintTo(info.param, &name);
    return name.str();
}

void PrintTo(const BrowserKind* kind, std::ostream* out) {
    *out << kind->Title.toStdString();
}

QString HtmlPage(const QString& body) {
    return QStringLiteral("<!doctype html><html><head><meta charset=\"utf-8\"></head><body>%1</body></html>")
        .arg(body);
}

// The listeners sit on the document in the capture phase, so they count an event before handlers
// on the field itself can stop it. Two input events and one change on "id" read "input:id=2
// change:id=1". Setting the output's value from script fires neither event, so the recorder does
// not count itself.
QString FieldEventRecorder() {
    return QStringLiteral("<output name=\"events\"></output>"
                          "<script>"
                          "const counts = {};"
                          "for (const type of ['input', 'change'])"
                          "  document.addEventListener(type, event => {"
                          "    const key = type + ':' + event.target.name;"
                          "    counts[key] = (counts[key] || 0) + 1;"
                          "    document.getElementsByName('events')[0].value ="
                          "      Object.keys(counts).map(k => k + '=' + counts[k]).join(' ');"
                          "  }, true);"
                          "</script>");
}
