/*
 * Drives the import window's A8 login from the button click to the report date, with a scripted
 * site in place of the browser and recorded dialogs in place of the user. A test first sets up the
 * store, the site and the queued answers, then calls ClickOpenA8, and only then reads what was
 * written, asked and shown. The fixture's members carry state between clicks, so loops inside a
 * test clear or rebuild what they count. Success leaves a date in ReportDate and a download hint;
 * failure leaves the date empty and a reason in lblState. The last tests cover a keyring that
 * cannot give the password and a desktop without a browser to drive.
 */
#include "InportWindowFixture.h"

#include "credentials/ServiceLogins.h"
#include "import/A8Credentials.h"
#include "program/AffiliateServices.h"
#include "store/StoreChoices.h"
#include "store/StoreValue.h"
#include "support/PrivateKeyring.h"

#include <QElapsedTimer>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>

namespace {

// Expected only when the login fields are still on the page after sending. The date failures below
// start with the same first line but go on with the text that could not be read.
const QString CannotLogIn = QStringLiteral("ログインできません。\r\nID・パスワードを確認下さい。");
// After a successful login this one text is expected twice, in the status label and in the message
// box.
const QString Download = QStringLiteral("【速報ダウンロード】をクリックして、適当な場所に保存してください。");

} // namespace

// The served text is longer than what is kept. The label shows 18 characters after its heading,
// "2005/01/17 05:00 更" (10 for the date, a space, 5 for the time, a space and one more), while
// ReportDate holds just the first 10.
TEST_F(InportWindowTest, LogsInWithTheStoredLoginAndReadsTheReportDate) {
    StoreCredentials(QStringLiteral("user01"), QStringLiteral("pass-ワード"));
    ServeReportDate(QStringLiteral("2005/01/17 05:00 更新済みです"));
    ClickOpenA8();

    // Both halves of the login are stored, so the user must not be asked for either.
    EXPECT_TRUE(Dialogs.Questions.isEmpty());
    EXPECT_EQ(A8Site->OpenedUrls, QStringList{QStringLiteral("https://a8.example/login")});
    EXPECT_EQ(A8Site->Written(QStringLiteral("login")), QStringLiteral("user01"));
    EXPECT_EQ(A8Site->Written(QStringLiteral("passwd")), QStringLiteral("pass-ワード"));
    EXPECT_EQ(A8Site->Submits, 1);
    EXPECT_EQ(Window().lblReportDay->text(), QStringLiteral("レポート最終更新日：2005/01/17 05:00 更"));
    EXPECT_EQ(Window().ReportDate, QStringLiteral("2005/01/17"));
    EXPECT_EQ(Window().lblState->text(), Download);
    ASSERT_EQ(Dialogs.Messages.size(), 1);
    EXPECT_EQ(Dialogs.Messages[0].Text, Download);
    EXPECT_EQ(Dialogs.Messages[0].Title, QStringLiteral("速報ダウンロード"));
    EXPECT_EQ(Dialogs.Messages[0].IconKind, UserDialogs::Icon::Information);
    // The wait cursor must be gone once the click has been handled; the failure and close tests
    // check the same.
    EXPECT_FALSE(Dialogs.WaitCursor);
}

// Runs the login with the ID, the password or both missing. The ID is asked for first, and a
// refused answer ends the questions, so AskedTitles also fixes the order. What is typed goes to
// the site but must not reach TAfiliateIDPass.
TEST_F(InportWindowTest, AsksForWhatIsMissingAndStoresNothingTyped) {
    struct Case {
        QString StoredId;
        QString StoredPassword;
        std::deque<QString> Answers;
        QStringList AskedTitles;
        bool LogsIn;
        QString SentId; // what reaches the login field when it logs in
    };
    const QString idTitle = A8Credentials::LoginIdTitle();
    const QString passwordTitle = A8Credentials::PasswordTitle();
    // The first three cases are refused: no ID given, a password of two half-width spaces, which
    // counts as empty, and an ID followed by no password. The last two log in. " typed-id " is
    // sent as "typed-id", so the trimmed value is the one that reaches the site.
    const QList<Case> cases{
        {QString(), QStringLiteral("pw"), {QString()}, {idTitle}, false, {}},
        {QStringLiteral("id"), QString(), {QStringLiteral("  ")}, {passwordTitle}, false, {}},
        {QString(),
         QString(),
         {QStringLiteral(" typed-id "), QString()},
         {idTitle, passwordTitle},
         false,
         {}},
        {QString(),
         QString(),
         {QStringLiteral(" typed-id "), QStringLiteral("typed-pw")},
         {idTitle, passwordTitle},
         true,
         QStringLiteral("typed-id")},
        // Only half-width spaces are trimmed, as in the login table: full-width ones are typed text.
        {QString(),
         QStringLiteral("typed-pw"),
         {QStringLiteral(" \u3000typed-id\u3000 ")},
         {idTitle},
         true,
         QStringLiteral("\u3000typed-id\u3000")},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.AskedTitles.join(u',').toStdString() + (test.LogsIn ? " logs in" : " refused"));
        // Leaves one row per case, since the SELECT further down has no WHERE and reads the first
        // row it gets.
        Store->Run(QStringLiteral("DELETE FROM TAfiliateIDPass"));
        StoreCredentials(test.StoredId, test.StoredPassword);
        Dialogs.Questions.clear();
        Dialogs.Messages.clear();
        Dialogs.TextAnswers = test.Answers;
        // A fresh site drops the writes recorded by the case before; ServeReportDate must follow,
        // because it prepares the site just made.
        A8Site = A8LoginSite();
        ServeReportDate(QStringLiteral("2005/01/17"));
        // The counter runs on through the loop, so a refusal is measured against its value before
        // the click.
        const int openings = LoginTableOpenings;
        ClickOpenA8();

        QStringList titles;
        for (const auto& question : Dialogs.Questions)
            titles.append(question.Title);
        EXPECT_EQ(titles, test.AskedTitles);
        if (test.LogsIn) {
            EXPECT_EQ(A8Site->Written(QStringLiteral("login")), test.SentId);
            // One literal serves both login cases: in the first the password is typed, in the
            // second it is already stored under the same text.
            EXPECT_EQ(A8Site->Written(QStringLiteral("passwd")), QStringLiteral("typed-pw"));
            EXPECT_EQ(Window().ReportDate, QStringLiteral("2005/01/17"));
            QSqlQuery row = Store->Run(QStringLiteral("SELECT ID, Password FROM TAfiliateIDPass"));
            ASSERT_TRUE(row.next());
            // Both cases that log in start with a null ID, so a null here proves the typed one was
            // not saved. The password column must be null exactly when it was null before: true
            // for the typed password, false for the stored one.
            EXPECT_TRUE(row.isNull(0));
            EXPECT_EQ(row.isNull(1), test.StoredPassword.isNull());
        } else {
            // The loop does not reset this counter, and the refused cases stand first in the list.
            // Keep them there, or a browser created for an earlier login may be counted.
            EXPECT_EQ(Browsers.Creates, 0);
            ASSERT_EQ(Dialogs.Messages.size(), 1);
            EXPECT_EQ(Dialogs.Messages[0].Text, QStringLiteral("ID・パスワードが設定されていません。"));
            EXPECT_EQ(Dialogs.Messages[0].Title, QStringLiteral("ログイン情報の未設定"));
            EXPECT_EQ(Dialogs.Messages[0].IconKind, UserDialogs::Icon::Warning);
            // A refusal leads the user on to the login table, opening it exactly once.
            EXPECT_EQ(LoginTableOpenings, openings + 1);
        }
    }
}

// Nothing is stored here, so both boxes come up. The answer "x" is needed to get past the ID box
// to the password box, and the empty second answer then ends the attempt before any login.
TEST_F(InportWindowTest, InputBoxesShowTheirLines) {
    Dialogs.TextAnswers = {QStringLiteral("x"), QString()};
    ClickOpenA8();
    // Must stay an ASSERT: the lines below index both questions.
    ASSERT_EQ(Dialogs.Questions.size(), 2);
    EXPECT_EQ(Dialogs.Questions[0].Prompt,
              QStringLiteral("IDが設定されていません。\r\nIDを入力してください。\r\n\r\n"
                             "※ここで入力したIDは、今回ログインしたあとに破棄されます。\r\n"
                             "※【ID・パスワード設定】にて設定すると、自動ログインできるようになります。"));
    EXPECT_EQ(Dialogs.Questions[1].Prompt,
              QStringLiteral("パスワードが設定されていません。\r\nパスワードを入力してください。\r\n\r\n"
                             "※ここで入力したパスワードは、今回ログインしたあとに破棄されます。\r\n"
                             "※【ID・パスワード設定】にて設定すると、自動ログインできるようになります。"));
    EXPECT_EQ(Dialogs.Questions[0].EchoKind, UserDialogs::Echo::Normal);
    // The password box must hide what is typed, unlike the ID box.
    EXPECT_EQ(Dialogs.Questions[1].EchoKind, UserDialogs::Echo::Password);
}

// One missing field is tolerated: the ID is written, the password is skipped and the form is still
// sent. With both fields gone the login fails instead, as the "no login fields" case below shows.
TEST_F(InportWindowTest, ALoginPageWithoutPasswordFieldStillSubmits) {
    StoreCredentials(QStringLiteral("user01"), QStringLiteral("pw"));
    A8Site->Login.Fields.remove(QStringLiteral("passwd"));
    ServeReportDate(QStringLiteral("2005/01/17"));
    ClickOpenA8();
    EXPECT_EQ(A8Site->Writes, QStringList{QStringLiteral("login=user01")});
    EXPECT_EQ(A8Site->Submits, 1);
    EXPECT_EQ(Window().ReportDate, QStringLiteral("2005/01/17"));
}

// Starts from a successful login so that there is a date to lose. Each failed click after it must
// empty both the label and ReportDate, or an import could go on with the date of an earlier login.
TEST_F(InportWindowTest, AFailedLoginEmptiesAnEarlierReportDate) {
    StoreCredentials(QStringLiteral("user01"), QStringLiteral("pw"));
    ServeReportDate(QStringLiteral("2005/01/17"));
    ClickOpenA8();
    ASSERT_FALSE(Window().lblReportDay->text().isEmpty());
    // Drops the message of the successful login, so that the count of 2 after the loop covers the
    // two failures alone.
    Dialogs.Messages.clear();

    // Each pair is the page text and the status expected from it. The first has words where the
    // date belongs; the second has the shape of a date, but February 2005 ends on the 28th, so
    // checking the pattern alone would let it through.
    const QList<std::pair<QString, QString>> failures{
        {QStringLiteral("レポート最終更新日：集計中です 05:00"),
         QStringLiteral(
             "ログインできません。\r\nレポート最終更新日「集計中です 05:00」を日付として読めません。")},
        {QStringLiteral("レポート最終更新日：2005/02/30"),
         QStringLiteral("ログインできません。\r\nレポート最終更新日「2005/02/30」を日付として読めません。")},
    };
    for (const auto& [page, state] : failures) {
        A8Site->AfterLogin.Text = page;
        ClickOpenA8();
        EXPECT_EQ(Window().lblState->text(), state);
        EXPECT_TRUE(Window().lblReportDay->text().isEmpty());
        EXPECT_TRUE(Window().ReportDate.isEmpty());
    }
    EXPECT_EQ(Dialogs.Messages.size(), 2);

    // The case the designed text was written for: the login fields are still there after sending.
    Dialogs.Messages.clear();
    A8Site->AfterLogin.Text = QStringLiteral("ログインIDまたはパスワードが違います");
    // Putting the login fields on the page after sending makes it look like a login page again,
    // which is read as a refused login. That case reports in the status only, without a message
    // box.
    A8Site->AfterLogin.Fields = A8Site->Login.Fields;
    ClickOpenA8();
    EXPECT_EQ(Window().lblState->text(), CannotLogIn);
    EXPECT_TRUE(Dialogs.Messages.isEmpty());
}

// Breaks the site in one way per case and checks that the status gives the reason, and that the
// message repeats it and points to entering the date by hand.
TEST_F(InportWindowTest, EveryFailureSaysWhyAndHowToGoOn) {
    StoreCredentials(QStringLiteral("user01"), QStringLiteral("pw"));
    // Keeps the case of a page that never comes short. The status still speaks of 1 second, so 50
    // ms must not be shown as 0 seconds.
    AppSettings.PageTimeoutMs = 50;
    struct Case {
        const char* What;
        std::function<void(ScriptedWindow&)> Breakage;
        QStringList Said; // what the status and the message say
    };
    // The cases follow the course of a login: opening the window, loading the page, finding the
    // fields and their form, checking the site, then reading the page after sending. The strings
    // in Said are fragments, so the status may hold more text around them.
    const QList<Case> cases{
        {"the window closes at once",
         [](ScriptedWindow& site) { site.OpenFails = BrowserFailure::WindowClosed; },
         {"ブラウザのウィンドウが閉じられたため、続けられませんでした。"}},
        {"the login page never comes",
         [](ScriptedWindow& site) { site.Login.HasDocument = false; },
         {"ページが1秒以内に表示されませんでした。"}},
        {"the browser ends after the login",
         [](ScriptedWindow& site) { site.AfterLogin.WaitFails = BrowserFailure::BrowserEnded; },
         {"ブラウザが終了したため、続けられませんでした。"}},
        {"no login fields",
         [](ScriptedWindow& site) { site.Login.Fields.clear(); },
         {"ページにログインの欄「login」「passwd」が見つかりません。", "[Login_a8net]", "IdField",
          "PasswordField"}},
        {"the fields are in no form",
         [](ScriptedWindow& site) { site.Login.FieldsInForm = false; },
         {"「login」「passwd」が、送信できるフォームの中にありません。", "[Login_a8net]"}},
        {"the login page is on another site",
         [](ScriptedWindow& site) { site.Login.Origin = QStringLiteral("https://phish.example"); },
         {"設定されたサイト（https://a8.example）から別のサイト（https://phish.example）に移りました。"}},
        {"no label after the login",
         [](ScriptedWindow& site) { site.AfterLogin.Text = QStringLiteral("ようこそ"); },
         {"ログインの後のページに「レポート最終更新日：」が見つかりません。"}},
        {"the label on an unlisted site",
         [](ScriptedWindow& site) { site.AfterLogin.Origin = QStringLiteral("https://console.example"); },
         {"ログインのページのサイト（https://a8.example）ではないサイト（https://console.example）"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        A8Site = A8LoginSite();
        ServeReportDate(QStringLiteral("2005/01/17"));
        // Comes after ServeReportDate, because some breakages replace the page text or origin that
        // a good login would have; the other way round the date would be served again.
        c.Breakage(*A8Site);
        Dialogs.Messages.clear();
        ClickOpenA8();
        // A tooltip, when there is one, is taken as the full reason in place of the label's text.
        // The message must begin with that same reason.
        const QString state =
            Window().lblState->toolTip().isEmpty() ? Window().lblState->text() : Window().lblState->toolTip();
        ASSERT_EQ(Dialogs.Messages.size(), 1);
        const RecordingDialogs::Message& message = Dialogs.Messages[0];
        EXPECT_EQ(message.Title, QStringLiteral("速報ダウンロード"));
        EXPECT_EQ(message.IconKind, UserDialogs::Icon::Warning);
        EXPECT_TRUE(message.Text.startsWith(state)) << message.Text.toStdString();
        EXPECT_TRUE(message.Text.contains(QStringLiteral("【日付を入力】")));
        for (const QString& said : c.Said)
            EXPECT_TRUE(state.contains(said)) << state.toStdString();
        // No message asks the user to trust a site the pages led to.
        EXPECT_FALSE(state.contains(QStringLiteral("ReportOrigins"))) << state.toStdString();
        EXPECT_TRUE(Window().lblReportDay->text().isEmpty());
        EXPECT_FALSE(Dialogs.WaitCursor);
    }
}

// The report date is already on the login page, between other lines, so it is read from there. The
// label is looked for before the fields are filled: nothing may be written or submitted, although
// credentials are stored.
TEST_F(InportWindowTest, SignedInAlreadyTheDateIsTakenWithoutSendingAnything) {
    StoreCredentials(QStringLiteral("user01"), QStringLiteral("pw"));
    A8Site->Login.Text = QStringLiteral("ようこそ\nレポート最終更新日：2005/01/17\nログアウト");
    ClickOpenA8();
    EXPECT_EQ(A8Site->Submits, 0);
    EXPECT_TRUE(A8Site->Writes.isEmpty());
    EXPECT_EQ(Window().ReportDate, QStringLiteral("2005/01/17"));
}

TEST_F(InportWindowTest, WithoutABrowserTheLoginPageOpensInTheDefaultOne) {
    StoreCredentials(QStringLiteral("user01"), QStringLiteral("pw"));
    // A null site stands for having no browser to drive.
    A8Site = nullptr;
    ClickOpenA8();
    EXPECT_EQ(Dialogs.OpenedUrls, QStringList{QStringLiteral("https://a8.example/login")});
    ASSERT_EQ(Dialogs.Messages.size(), 1);
    EXPECT_TRUE(Dialogs.Messages[0].Text.contains(QStringLiteral("ブラウザが見つかりません。")));
    // The status must not show a failure or the download hint, since no login was attempted.
    EXPECT_EQ(Window().lblState->text(), QStringLiteral("作業状況"));
}

// The login page never gets a document, and the close button is clicked from inside the wait. The
// close must cancel the browser once and end the click quietly, with no message about a failed
// login.
TEST_F(InportWindowTest, ClosingTheWindowEndsAWaitCleanly) {
    StoreCredentials(QStringLiteral("user01"), QStringLiteral("pw"));
    ServeReportDate(QStringLiteral("2005/01/17"));
    A8Site->Login.HasDocument = false;
    A8Site->Login.WhileLoading = [this] { QTest::mouseClick(Window().cmdUnload, Qt::LeftButton); };
    QElapsedTimer waited;
    waited.start();
    ClickOpenA8();
    // A generous limit: it tells a wait that was cut short from one that hangs, without depending
    // on the speed of the machine.
    EXPECT_LT(waited.elapsed(), 10000);
    EXPECT_EQ(A8Site->Cancels, 1);
    EXPECT_FALSE(Window().isVisible());
    EXPECT_TRUE(Dialogs.Messages.isEmpty());
    EXPECT_TRUE(Window().ReportDate.isEmpty());
    EXPECT_FALSE(Dialogs.WaitCursor);
}

TEST_F(InportWindowTest, WhileTheLoginWaitsOnlyTheCloseButtonTakesInput) {
    StoreCredentials(QStringLiteral("user01"), QStringLiteral("pw"));
    ServeReportDate(QStringLiteral("2005/01/17"));
    // An answer is ready in case the file button does react. The chosen file would then show up in
    // FileQuestions or lblPass, so the checks after the click would catch it.
    Dialogs.FileAnswers = {Fixture(QStringLiteral("REPORT.CSV"))};
    bool tried = false;
    QStringList liveDuringWait;
    A8Site->Login.WhileLoading = [&] {
        // The hook may run more than once during a wait; the controls are tried on the first run
        // only.
        if (tried)
            return;
        tried = true;
        for (QWidget* control : Window().findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (control->isEnabled())
                liveDuringWait << control->objectName();
        }
        // Each of these, run now, would race the login for the store or the report date.
        QTest::mouseClick(Window().cmdUndoImport, Qt::LeftButton);
        QTest::mouseClick(Window().cmdSelectFile, Qt::LeftButton);
        QTest::mouseClick(Window().cmdIDPass, Qt::LeftButton);
        QTest::mouseClick(Window().cmdInputDate, Qt::LeftButton);
        QTest::mouseClick(Window().cmdDataInport, Qt::LeftButton);
        // The keyboard is tried as well, since in Qt Space presses the button that has the focus.
        Window().cmdUndoImport->setFocus();
        QTest::keyClick(&Window(), Qt::Key_Space);
        EXPECT_FALSE(DragAndDrop({Fixture(QStringLiteral("REPORT.CSV"))}));
    };
    ClickOpenA8();

    // Without this, a hook that never ran would let the checks for silence below pass for nothing.
    EXPECT_TRUE(tried);
    EXPECT_EQ(liveDuringWait, QStringList{QStringLiteral("cmdUnload")});
    EXPECT_EQ(LoginTableOpenings, 0);
    EXPECT_TRUE(Dialogs.FileQuestions.isEmpty());
    EXPECT_TRUE(Dialogs.Questions.isEmpty());
    EXPECT_TRUE(Window().lblPass->text().isEmpty());
    // Only the login's own message: no undo, drop or import spoke during the wait.
    ASSERT_EQ(Dialogs.Messages.size(), 1);
    EXPECT_EQ(Dialogs.Messages[0].Title, QStringLiteral("速報ダウンロード"));
    EXPECT_EQ(Window().ReportDate, QStringLiteral("2005/01/17"));
    // Afterwards the window takes input as before.
    for (QWidget* control : Window().findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        EXPECT_TRUE(control->isEnabled()) << control->objectName().toStdString();
    // The same click that did nothing during the wait now opens the table, which shows that the
    // wait was what blocked it.
    QTest::mouseClick(Window().cmdIDPass, Qt::LeftButton);
    EXPECT_EQ(LoginTableOpenings, 1);
}

TEST_F(InportWindowTest, TheLoginTableOpensOverTheWindow) {
    QTest::mouseClick(Window().cmdIDPass, Qt::LeftButton);
    EXPECT_EQ(LoginTableOpenings, 1);
}

// The passwords were moved into the keyring, which now cannot give them: the window says why and
// asks for the password as when none is stored; the typed one serves this login alone.
void ExpectTheFaultToldAndThePasswordAskedFor(RecordingDialogs& dialogs, const ScriptedWindow& site,
                                              StoreDb& store, const QString& reason) {
    // At least one, because the login goes on with the typed password and may add its own message
    // after the fault. A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_GE(dialogs.Messages.size(), 1);
    EXPECT_EQ(dialogs.Messages[0].Title, QStringLiteral("キーリングを使えません"));
    EXPECT_TRUE(dialogs.Messages[0].Text.contains(reason)) << dialogs.Messages[0].Text.toStdString();
    // Only the password is asked for; the ID still comes from the store.
    ASSERT_EQ(dialogs.Questions.size(), 1);
    EXPECT_EQ(dialogs.Questions[0].Title, A8Credentials::PasswordTitle());
    EXPECT_EQ(site.Written(QStringLiteral("login")), QStringLiteral("user01"));
    EXPECT_EQ(site.Written(QStringLiteral("passwd")), QStringLiteral("typed-pw"));
    QSqlQuery stored = store.Run(QStringLiteral("SELECT Password FROM TAfiliateIDPass WHERE AFID = 'a8net'"));
    ASSERT_TRUE(stored.next());
    // Still null: neither the typed password nor anything from the keyring was written to the
    // table.
    EXPECT_TRUE(stored.value(0).isNull());
}

TEST_F(InportWindowTest, WithoutASessionBusTheLoginSaysWhyAndAsksForThePassword) {
    // No socket exists at this path, so a client of the session bus has nothing to connect to. It
    // must be set before the click, which is when the password is looked up.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/perukion-test-bus");
    Secrets = &ProgramSecrets;
    StoreCredentials(QStringLiteral("user01"), QString());
    // Marks the passwords as kept in the keyring. With the null password column alone, the login
    // would look like one without a password and would just ask, with no fault to tell.
    StoreChoices(*Store).Save(QStringLiteral("PasswordPlace"), QStringLiteral("keyring"));
    StoreChoices(*Store).StoreId();
    ServeReportDate(QStringLiteral("2005/01/17 05:00 更新済みです"));
    Dialogs.TextAnswers = {QStringLiteral("typed-pw")};
    ClickOpenA8();
    ExpectTheFaultToldAndThePasswordAskedFor(Dialogs, *A8Site, *Store, QStringLiteral("Secret Service"));
}

TEST_F(InportWindowTest, WithALockedKeyringTheLoginSaysWhyAndAsksForThePassword) {
    PrivateKeyring& keyring = PrivateKeyring::ForThisProcess();
    PERUKION_REQUIRE_KEYRING(keyring);
    Secrets = &ProgramSecrets;
    StoreCredentials(QStringLiteral("user01"), QString());
    // Written while the keyring is still open, then locked, so the password exists but cannot be
    // read. It differs from "typed-pw", so the helper's check of the sent password shows which one
    // was used.
    ASSERT_TRUE(
        ServiceSecrets(*Store, *Secrets).Write(QStringLiteral("a8net"), QStringLiteral("kept-pw")).Ok);
    ASSERT_TRUE(keyring.Lock());
    ServeReportDate(QStringLiteral("2005/01/17 05:00 更新済みです"));
    Dialogs.TextAnswers = {QStringLiteral("typed-pw")};
    ClickOpenA8();
    ExpectTheFaultToldAndThePasswordAskedFor(Dialogs, *A8Site, *Store, QStringLiteral("ロック"));
}

// Without a browser to drive, the A8 page goes to the desktop's browser; the message says it was
// opened only when it was, and otherwise gives the address to open by hand.
TEST_F(InportWindowTest, WithoutABrowserThePageIsSaidOpenedOnlyWhenItWas) {
    StoreCredentials(QStringLiteral("user01"), QStringLiteral("pw"));
    // Read from the settings, so the test follows whatever page address the fixture configures.
    const QString page = AppSettings.FindLoginForm(AffiliateServices::A8())->PageUrl;
    for (const bool opens : {true, false}) {
        SCOPED_TRACE(opens);
        Dialogs.Messages.clear();
        Dialogs.OpenedUrls.clear();
        Dialogs.OpenUrlSucceeds = opens;
        A8Site = nullptr;
        ClickOpenA8();
        // The attempt is recorded in both rounds; only its outcome differs.
        EXPECT_EQ(Dialogs.OpenedUrls, QStringList{page});
        ASSERT_EQ(Dialogs.Messages.size(), 1);
        const QString text = Dialogs.Messages[0].Text;
        // The two checks mirror each other: when the page opened, the message says so and leaves
        // out the address; when it did not, the address is there and the claim is not.
        EXPECT_EQ(text.contains(QStringLiteral("ページを開きましたので")), opens) << text.toStdString();
        EXPECT_EQ(text.contains(page), !opens) << text.toStdString();
    }
}
