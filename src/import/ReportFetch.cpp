/*
 * Fetches the A8 report through a headless browser and imports it, with nobody there to answer
 * questions. Run reads the stored login, sets up the receiving folder and the download watch, logs
 * in, clicks the download link and waits for the file; ImportFile then checks it, imports it and
 * compares the month's reward total before and after. The steps must keep this order, as the watch
 * has to be in place before the click. Cancel interrupts the login or the wait, and Run looks at
 * the Cancelled flag after each of them.
 */
#include "import/ReportFetch.h"

#include "browser/core/HeadlessBrowser.h"
#include "credentials/ServiceLogins.h"
#include "import/A8Login.h"
#include "import/A8LoginMessage.h"
#include "import/ImportLog.h"
#include "import/MonthRule.h"
#include "import/ReportCopyGuard.h"
#include "import/ReportImportJob.h"
#include "platform/HalfWidthSpaces.h"
#include "platform/ProgramFolder.h"
#include "platform/RunFolder.h"
#include "program/AffiliateServices.h"
#include "program/Clock.h"
#include "store/StoreDb.h"
#include "store/StoreError.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTimer>

namespace {

// Without a form in the settings, the login gets one that names the service and leaves the other
// texts empty.
LoginForm A8Form(const Settings& settings) {
    const LoginForm* form = settings.FindLoginForm(AffiliateServices::A8());
    return form ? *form : LoginForm{AffiliateServices::A8(), QString(), QString(), QString()};
}

} // namespace

// A report with nothing new is as good as an import for the caller: both give 0. A refusal gives 1
// and a failure 2; the return after the switch also covers a value outside the listed cases.
int ReportFetch::Result::ExitCode() const {
    switch (What) {
    case FetchLog::Outcome::Imported:
    case FetchLog::Outcome::NothingNew:
        return 0;
    case FetchLog::Outcome::Refused:
        return 1;
    case FetchLog::Outcome::Failed:
        break;
    }
    return 2;
}

ReportFetch::ReportFetch(StoreDb& store, Keyring& keyring, QString programFolder, const Settings& settings,
                         HeadlessBrowser& browser, bool force, Clock clock)
    : Store(store), Secrets(keyring), AppFolder(std::move(programFolder)), AppSettings(settings),
      Browser(browser), Force(force), Now(clock ? std::move(clock) : SystemClock()) {}

ReportFetch::~ReportFetch() = default;

ReportFetch::Result ReportFetch::Failed(const QString& message, const QString& reportDate) const {
    Result result;
    result.What = FetchLog::Outcome::Failed;
    result.Message = message;
    result.ReportDate = reportDate;
    return result;
}

QString ReportFetch::MissingLoginText() {
    // The main window shows it, whose button is 【ID・パスワード管理】.
    return QStringLiteral("ID・パスワードが設定されていません。\r\n"
                          "【ID・パスワード管理】にて設定すると、自動ログインできるようになります。");
}

void ReportFetch::Cancel() {
    // Set before anything is interrupted, since the flag is how Run tells a cancel from a failed
    // login or a timeout.
    Cancelled = true;
    if (Login)
        Login->Cancel();
    if (DownloadLoop)
        DownloadLoop->quit();
}

ReportFetch::Result ReportFetch::Run() {
    StoredLogin stored;
    try {
        stored = ServiceLogins(Store, Secrets).Find(AffiliateServices::A8());
    } catch (const StoreError& error) {
        return Failed(QStringLiteral("ログイン情報を読めません。\r\n%1").arg(error.Message()));
    }
    // The window would ask for the password; a run without one says why it cannot.
    if (!stored.PasswordProblem.isEmpty())
        return Failed(
            QStringLiteral("A8ネットのパスワードをデスクトップのキーリングから読めませんでした。\r\n%1")
                .arg(stored.PasswordProblem));
    // Half-width spaces only, as the login table trims what it stores.
    const QString loginId = HalfWidthSpaces::Trim(stored.LoginId);
    const QString password = HalfWidthSpaces::Trim(stored.Password);
    // Tested after the trimming, so an ID or password of half-width spaces alone counts as not
    // set.
    if (loginId.isEmpty() || password.isEmpty())
        return Failed(MissingLoginText());

    // Made 0700; removed on every end of the run, and by a later run after a kill.
    RunFolder received(QStringLiteral("perukion-fetch"));
    if (!received.IsValid())
        return Failed(QStringLiteral("速報を受け取る一時フォルダを作れません。"));
    // The browser hands its downloads over before anything is sent: one that cannot gets no login.
    if (!Browser.Create()) {
        // Built as a login result so that A8LoginMessage can word this failure too.
        A8Login::Result none;
        none.Kind = A8Login::Outcome::NoBrowser;
        none.Message = Browser.Error();
        return Failed(A8LoginMessage::Text(none, AppSettings));
    }
    // The watch's callback writes to these by reference. They are declared before the watch, so
    // they are destroyed after it.
    bool linkClicked = false;
    std::optional<FinishedDownload> finished;
    const std::unique_ptr<DownloadWatch> watch =
        Browser.WatchDownloads(received.Path(), [&](const FinishedDownload& download) {
            // Only the first download finished after the click is taken; one that ends earlier, or
            // a second one, is ignored.
            if (finished || !linkClicked)
                return;
            finished = download;
            if (DownloadLoop)
                DownloadLoop->quit();
        });
    if (!watch)
        // The browser's own reason says the remedy: only an old Firefox is mended by another browser.
        return Failed(QStringLiteral("ブラウザがダウンロードしたファイルをこのプログラムに渡せないため、"
                                     "ログインせずに終わりました。\r\n%1")
                          .arg(Browser.Error()));

    A8Login login(Browser, A8Form(AppSettings), AppSettings.PageTimeoutMs, AppSettings.PageSettleMs,
                  AppSettings.A8ReportOrigins, AppSettings.FormOrigins.value(AffiliateServices::A8()));
    // Set only while the login runs, so that Cancel can reach it and never touches it afterwards.
    Login = &login;
    const A8Login::Result loggedIn = login.Run(loginId, password, [](const QString&) {});
    Login = nullptr;
    // Asked before the login's outcome, so that a cancelled login is not reported as a failed one.
    if (Cancelled)
        return Failed(QStringLiteral("取込みを中断しました。"));
    if (loggedIn.Kind != A8Login::Outcome::DateFound)
        return Failed(A8LoginMessage::Text(loggedIn, AppSettings));

    PageFlowSession* window = Browser.Window();
    // The link is followed only on the page the date was read from: the login's site or a listed one.
    if (window && window->Origin() != loggedIn.ShownOrigin)
        return Failed(
            QStringLiteral("レポート最終更新日を読んだページ（%1）から、ほかのサイト（%2）に移ったため、"
                           "ダウンロードしませんでした。")
                .arg(loggedIn.ShownOrigin, window->Origin()),
            loggedIn.ReportDate);
    // Set before the click, because the download may finish while the click is still being carried
    // out, and the callback would then ignore it.
    linkClicked = true;
    // Three answers: empty when there is no window or the click could not be tried, false when no
    // link has the text, true when it was clicked.
    const std::optional<bool> clicked =
        window ? window->ClickLinkByText(AppSettings.A8DownloadLink) : std::optional<bool>();
    if (!clicked)
        return Failed(QStringLiteral("A8ネットのページを開けませんでした。\r\n%1")
                          .arg(window ? window->LastError() : Browser.Error()),
                      loggedIn.ReportDate);
    if (!*clicked)
        return Failed(
            QStringLiteral("ログインの後のページに「%1」のリンクが見つかりません。\r\n"
                           "A8ネットのページが変わった可能性があります。リンクの文字が違う場合は、"
                           "プログラムのフォルダの perukion.ini の [A8] DownloadLink に書いてください。")
                .arg(AppSettings.A8DownloadLink),
            loggedIn.ReportDate);
    // A download that finished during the click has already made its call to the callback; a loop
    // started now would wait out the whole timeout for it.
    if (!finished && !Cancelled) {
        QEventLoop loop;
        DownloadLoop = &loop;
        // The loop is the timer's context object, so a timeout still pending when the loop is
        // destroyed never fires.
        QTimer::singleShot(AppSettings.PageTimeoutMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (Cancelled)
        return Failed(QStringLiteral("取込みを中断しました。"), loggedIn.ReportDate);
    // Also reached by the timeout. The message shows whole seconds: 45500 ms reads as 45.
    if (!finished)
        return Failed(QStringLiteral("「%1」のダウンロードが %2 秒たっても終わりません。")
                          .arg(AppSettings.A8DownloadLink)
                          .arg(AppSettings.PageTimeoutMs / 1000),
                      loggedIn.ReportDate);
    // The browser names the file by a GUID; the drop's checks go by the name the site gave.
    const QString name = QFileInfo(finished->SuggestedName).fileName().isEmpty()
                             ? QStringLiteral("download")
                             : QFileInfo(finished->SuggestedName).fileName();
    // Only the last part of the suggested name is used, so "a/b.csv" becomes "b.csv" in the
    // receiving folder.
    const QString named = QDir(received.Path()).filePath(name);
    // Skipped when the file already has that name, since QFile::rename refuses a target that
    // exists.
    if (named != finished->FilePath && !QFile::rename(finished->FilePath, named))
        return Failed(QStringLiteral("ダウンロードしたファイルを読めません。"), loggedIn.ReportDate);
    return ImportFile(named, loggedIn.ReportDate);
}

qint64 ReportFetch::MonthTotal(const QString& ymid) {
    // SUM over no rows is NULL; COALESCE makes it 0 for a month without rewards.
    QSqlQuery query = Store.Run(
        QStringLiteral("SELECT COALESCE(SUM(Reward), 0) FROM TRewardMaster WHERE YMID = ?"), {ymid});
    return query.next() ? query.value(0).toLongLong() : 0;
}

ReportFetch::Result ReportFetch::ImportFile(const QString& path, const QString& reportDate) {
    Result result;
    result.ReportDate = reportDate;
    // Made before Accept, which replaces dl.csv. Every return before Keep then puts the earlier
    // copy back.
    ReportCopyGuard reportCopy(AppFolder);
    ReportImportJob job(Store, AppFolder, AppSettings.KeptUndoImports, ImportLog::FetchOrigin(), Now);
    const ReportDrop::Result dropped = job.Accept({path});
    if (dropped.Kind != ReportDrop::Outcome::Accepted) {
        result.What = FetchLog::Outcome::Refused;
        result.Message = dropped.Message;
        return result;
    }
    const QString ymid = MonthRule::ForReportMonth(MonthRule::ReportMonth(reportDate)).ReportMonth;
    // Read before the import changes the rewards: 12000 before and 15000 after give a change of
    // 3000.
    qint64 before = 0;
    try {
        before = MonthTotal(ymid);
    } catch (const StoreError& error) {
        return Failed(error.Message(), reportDate);
    }
    const ReportImportJob::Result imported = job.Import(dropped, reportDate, ImportPolicy::Fetch(Force));
    result.Message = imported.Message;
    switch (imported.Kind) {
    case ReportImportJob::Outcome::Imported:
        break;
    case ReportImportJob::Outcome::NothingNew:
        result.What = FetchLog::Outcome::NothingNew;
        return result;
    // Unchecked ends as a failure, exit code 2; the four outcomes below it end as a refusal, exit
    // code 1.
    case ReportImportJob::Outcome::Unchecked:
        return Failed(imported.Message, reportDate);
    case ReportImportJob::Outcome::Failed:
    case ReportImportJob::Outcome::Declined:
    case ReportImportJob::Outcome::Refused:
    case ReportImportJob::Outcome::Stopped:
        result.What = FetchLog::Outcome::Refused;
        return result;
    }
    // Without this the guard's destructor would undo the new dl.csv although its report went in.
    reportCopy.Keep();
    result.What = FetchLog::Outcome::Imported;
    result.MonthName = MonthRule::PeriodName(ymid, false);
    // The import is already in, so an unreadable total does not make the run a failure. The total
    // falls back to the one read before, and the change comes out as 0.
    try {
        result.MonthTotal = MonthTotal(ymid);
    } catch (const StoreError&) {
        result.MonthTotal = before;
    }
    result.MonthChange = result.MonthTotal - before;
    result.Message = QStringLiteral("速報を取り込みました（%1）。").arg(reportDate);
    return result;
}
