#include "support/TestBrowsers.h"

#include "support/ChromiumTestFixture.h"
#include "support/FirefoxTestFixture.h"

#include <sstream>

std::unique_ptr<BrowserSession> TestBrowsers::OpenLoaded(const FakeSite& site, const QString& path) {
    std::unique_ptr<BrowserSession> session = Factory().Create();
    EXPECT_TRUE(session) << Factory().Error().toStdString();
    if (!session)
        return nullptr;
    EXPECT_TRUE(session->OpenWindow(site.Url(path))) << session->LastError().toStdString();
    const std::optional<PageSeen> seen = session->WaitForPage({}, LoadLimit());
    EXPECT_TRUE(seen && seen->Found) << session->LastError().toStdString();
    return session;
}

std::unique_ptr<TestBrowsers> MakeTestBrowsers(BrowserKind kind) {
    if (kind == BrowserKind::Firefox)
        return std::make_unique<FirefoxBrowsers>();
    return std::make_unique<ChromiumBrowsers>();
}

void BrowserTest::SetUp() {
    Browsers = MakeTestBrowsers(GetParam());
    const QString missing = Browsers->Missing();
    if (!missing.isEmpty())
        PERUKION_SKIP_FOR_MISSING_PROGRAM(missing.toStdString());
    ASSERT_TRUE(Site.IsListening());
}

void BrowserTest::TearDown() {
    if (Browsers)
        Browsers->EndBrowsers();
}

std::string BrowserName(const ::testing::TestParamInfo<BrowserKind>& info) {
    std::ostringstream name;
    PrintTo(info.param, &name);
    return name.str();
}

void PrintTo(BrowserKind kind, std::ostream* out) {
    *out << (kind == BrowserKind::Firefox ? "Firefox" : "Chromium");
}

QString HtmlPage(const QString& body) {
    return QStringLiteral("<!doctype html><html><head><meta charset=\"utf-8\"></head><body>%1</body></html>")
        .arg(body);
}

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
