/*
 * Drives the daily A8 import from one window, where a report date and an accepted report file have
 * to come together before the import can run. The date comes from the login or is typed by hand;
 * the file is dropped, chosen or caught from the login's browser, and the three ways meet in one
 * accepting method. The date and path labels are working state too, because the import button
 * tests their text. The login waits inside its click handler, so closing the window has to cancel
 * it and the handler checks for that afterwards. An import or an undo ends by naming the next
 * import that can be undone.
 */
#include "import/frmInport.h"

#include "program/DownloadDelivery.h"

#include "browser/core/WebOrigin.h"
#include "credentials/ServiceLogins.h"
#include "import/A8Credentials.h"
#include "import/A8LoginMessage.h"
#include "import/A8ReportDate.h"
#include "import/ImportUndo.h"
#include "import/ReportDateCheck.h"
#include "import/ReportDropFrame.h"
#include "import/ReportImporter.h"
#include "platform/ControlAccess.h"
#include "platform/DesignControls.h"
#include "platform/FittedText.h"
#include "platform/FontSubstitutions.h"
#include "platform/HalfWidthSpaces.h"
#include "platform/InputHold.h"
#include "platform/ProgramFolder.h"
#include "platform/Twips.h"
#include "platform/UserDialogs.h"
#include "program/AffiliateServices.h"
#include "program/Settings.h"
#include "store/StoreError.h"

#include <QDate>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace {

const QString DesignFontName = QStringLiteral("ＭＳ Ｐゴシック");
const QString InitialState = QStringLiteral("作業状況");
const QString CannotImportTitle = QStringLiteral("データをセットできません");
const QColor Red(255, 0, 0);

QString DateByHandHint() {
    return QStringLiteral("日付が分かっている場合は、【日付を入力】で入力して読込みを続けられます。");
}

// Without a stored A8 form the result still names the service and leaves the other three strings
// empty, so callers need no null check.
LoginForm A8Form(const Settings& settings) {
    const LoginForm* form = settings.FindLoginForm(AffiliateServices::A8());
    return form ? *form : LoginForm{AffiliateServices::A8(), QString(), QString(), QString()};
}

// The window's captions wrap from the top in the design font, 12 points unless designed smaller.
QLabel* MakeCaption(QWidget* parent, const QString& name, const QString& text, const QRect& twips,
                    double points = 12) {
    QLabel* label = DesignControls::MakeWrappedLabel(parent, name, text, twips);
    label->setFont(FontSubstitutions::DesignFont(DesignFontName, points));
    return label;
}

// What to do once the file is in: step 4.
QString SetFileHint() {
    return QStringLiteral("【CSVファイルのセット】を押して、データをセットしてください。");
}

} // namespace

// Members are initialised in the order the header declares them, not the order written here.
// Store, AppFolder, AppSettings and Now must stay declared above Job, Login and Downloads, whose
// constructors use them.
frmInport::frmInport(const WindowContext& context, std::function<void(QWidget*)> openLoginTable,
                     QWidget* parent)
    : QDialog(parent), Store(context.Store), AppFolder(context.ProgramFolder),
      AppSettings(context.AppSettings), Dialogs(context.Dialogs), Secrets(context.Secrets), Now(context.Now),
      OpenLoginTable(std::move(openLoginTable)),
      Job(Store, AppFolder, AppSettings.KeptUndoImports, ImportLog::WindowOrigin(), Now),
      Login(context.Browsers, A8Form(AppSettings), AppSettings.PageTimeoutMs, AppSettings.PageSettleMs,
            AppSettings.A8ReportOrigins, AppSettings.FormOrigins.value(AffiliateServices::A8())),
      Downloads(context.Browsers, AppSettings, AppFolder) {
    setObjectName(QStringLiteral("frmInport"));
    setWindowTitle(QStringLiteral("データの読込み"));
    setWindowFlags(Qt::Dialog | DesignControls::FixedFrameHints);
    setFixedSize(Twips::ToPixels(9165), Twips::ToPixels(7200));
    setModal(true);
    setFont(FontSubstitutions::DesignFont(DesignFontName, 9));

    // The index picks both the slot in lblFree and the object name, so it must stay within 0 to 6.
    // The calls follow the layout from top to bottom, not the index: 2, 3, 4, 0, 5, 1, 6.
    const auto free = [this](int index, const QString& text, const QRect& twips) {
        lblFree[index] = MakeCaption(this, QStringLiteral("lblFree_%1").arg(index), text, twips);
    };
    free(2,
         QStringLiteral("A8ネットのサイトより、昨日分の売上データをダウンロードし、本ソフトに読込みます。"),
         {240, 120, 8655, 375});
    free(3, QStringLiteral("この作業は基本的に毎日行います。"), {240, 480, 3735, 375});
    free(4,
         QStringLiteral(
             "午前１時から午前６時までは、A８ネットの更新作業と重なることがあるので、この時間は避けることを"
             "オススメします。"),
         {240, 840, 8535, 615});
    Label1 = MakeCaption(this, QStringLiteral("Label1"), QStringLiteral("午前９時～午後12時を推奨"),
                         {3360, 1080, 2895, 255}, 11.25);
    DesignControls::SetForeColor(Label1, Red);

    // The third number is a width, written as right edge minus left edge: 8760 - 240 = 8520 twips.
    // The height is one pixel.
    Line1 = DesignControls::Place(new QFrame(this), QStringLiteral("Line1"),
                                  {240, 1560, 8760 - 240, Twips::PerPixel});
    Line1->setFrameStyle(QFrame::HLine | QFrame::Plain);
    Line1->setLineWidth(1);

    free(0, QStringLiteral("１．↓のボタンを押し、A8ネットより【速報ダウンロード】を取得します。"),
         {720, 1920, 6975, 375});
    cmdOpenA8 = DesignControls::MakeButton(this, QStringLiteral("cmdOpenA8"),
                                           QStringLiteral("速報ダウンロードの取得"), {960, 2280, 2295, 375});
    cmdIDPass = DesignControls::MakeButton(this, QStringLiteral("cmdIDPass"),
                                           QStringLiteral("&ID・パスワード設定"), {3480, 2280, 1695, 375});
    free(5, QStringLiteral("２．↓の日付はA8ネットの最終更新日です。この日付にデータをセットします。"),
         {720, 2880, 7815, 375});
    lblReportDay =
        MakeCaption(this, QStringLiteral("lblReportDay"), QString(), {1080, 3240, 5175, 255}, 11.25);
    lblReportDay->setWordWrap(false);
    DesignControls::SetForeColor(lblReportDay, Red);
    // Beside the date, in the free band between the captions of steps 2 and 3.
    cmdInputDate = DesignControls::MakeButton(this, QStringLiteral("cmdInputDate"),
                                              QStringLiteral("日付を入力"), {6360, 3255, 1695, 315});
    free(1, QStringLiteral("３．↓のエリアに、ダウンロードしたファイルをドラッグドロップします。"),
         {720, 3600, 7695, 375});

    fraDropSpace = DesignControls::Place(new ReportDropFrame(this), QStringLiteral("fraDropSpace"),
                                         {960, 3840, 6495, 855});
    // The label is a child of the drop frame, so its position counts from the frame's corner. It
    // starts with no size of its own; adjustSize fits it to its text, here and again for each
    // accepted path.
    lblPass = MakeCaption(fraDropSpace, QStringLiteral("lblPass"), QString(), {120, 120, 0, 0});
    lblPass->setWordWrap(false);
    lblPass->adjustSize();
    // A long path is cut in the middle to the frame's width; its tooltip holds it whole.
    lblPass->setMaximumWidth(fraDropSpace->width() - 2 * Twips::ToPixels(120));

    free(6, QStringLiteral("４．↓のボタンを押して、データをセットします。"), {720, 4800, 4815, 375});
    cmdDataInport =
        DesignControls::MakeButton(this, QStringLiteral("cmdDataInport"),
                                   QStringLiteral("&CSVファイルのセット"), {960, 5280, 2295, 375});
    cmdUnload = DesignControls::MakeButton(this, QStringLiteral("cmdUnload"), QStringLiteral("閉じる"),
                                           {6360, 5280, 1095, 375});
    cmdUndoImport =
        DesignControls::MakeButton(this, QStringLiteral("cmdUndoImport"),
                                   QStringLiteral("直前の読込みを取り消す"), {3480, 5280, 2655, 375});
    // Beside the drop area, for a keyboard or a desktop that cannot drag; below the caption of
    // step 3, whose box reaches this far right.
    cmdSelectFile = DesignControls::MakeButton(this, QStringLiteral("cmdSelectFile"),
                                               QStringLiteral("ファイルを選択…"), {7560, 4020, 1455, 375});
    lblState = MakeCaption(this, QStringLiteral("lblState"), InitialState, {960, 5880, 7335, 855});
    DesignControls::SetForeColor(lblState, Red);
    ControlAccess::ShowStatus(lblState, InitialState);

    ControlAccess::Name(Line1, QStringLiteral("区切り線"));
    ControlAccess::Name(lblReportDay, QStringLiteral("データをセットする日付"));
    ControlAccess::Name(fraDropSpace, QStringLiteral("ダウンロードしたファイルのドロップ先"));
    ControlAccess::Name(lblPass, QStringLiteral("ドロップしたファイル"));
    ControlAccess::SetTabOrder(
        this, {cmdOpenA8, cmdIDPass, cmdInputDate, cmdSelectFile, cmdDataInport, cmdUndoImport, cmdUnload});

    connect(cmdOpenA8, &QPushButton::clicked, this, &frmInport::cmdOpenA8_Click);
    connect(cmdIDPass, &QPushButton::clicked, this, &frmInport::cmdIDPass_Click);
    connect(cmdInputDate, &QPushButton::clicked, this, &frmInport::cmdInputDate_Click);
    connect(fraDropSpace, &ReportDropFrame::FilesDropped, this, &frmInport::fraDropSpace_OLEDragDrop);
    connect(cmdDataInport, &QPushButton::clicked, this, &frmInport::cmdDataInport_Click);
    // QDialog turns a close of the visible window into reject() and so into done(), which gives
    // this button, Esc and the close box the same cleanup.
    connect(cmdUnload, &QPushButton::clicked, this, &QDialog::close);
    connect(cmdUndoImport, &QPushButton::clicked, this, &frmInport::cmdUndoImport_Click);
    connect(cmdSelectFile, &QPushButton::clicked, this, &frmInport::cmdSelectFile_Click);

    // Needs cmdUndoImport to exist already, since it writes that button's tooltip.
    NameNextUndo();
    DesignControls::CenterOnScreen(this);
}

// Has to be called again after whatever changes the import log, or the button goes on naming an
// import that is no longer the next one to undo.
void frmInport::NameNextUndo() {
    const QString name = ImportUndo(Store, AppFolder).NextName();
    cmdUndoImport->setToolTip(name);
    cmdUndoImport->setAccessibleDescription(name);
}

void frmInport::done(int result) {
    // Closing while the login waits for a page ends that wait; the login then ends quietly.
    if (Login.IsRunning()) {
        // Login.Run is still on the stack below, inside cmdOpenA8_Click. The flag is set before
        // Cancel so that it already stands when Run returns there and no result is shown for a
        // closing window.
        Closing = true;
        Login.Cancel();
    }
    // The browser's later downloads land where the browser itself puts them.
    Downloads.Stop();
    QDialog::done(result);
}

// The label may show a shortened text, but the accessible status gets the whole one as well. The
// tooltip is set only when something was cut and cleared otherwise, so none is left over from an
// earlier, longer text.
void frmInport::ShowState(const QString& text) {
    // Cut to the label's place, the whole text in its tooltip.
    const QString shown = FittedText::Wrapped(text, lblState->font(), lblState->size());
    ControlAccess::ShowStatus(lblState, text, shown);
    lblState->setToolTip(shown == text ? QString() : text);
    // An import reports its progress from within one click handler. repaint() draws each text at
    // once, where update() would wait for the event loop.
    lblState->repaint();
}

// The text also works as a switch: cmdDataInport_Click refuses to import while this label is
// blank, so passing an empty string locks the import.
void frmInport::ShowReportDay(const QString& text) {
    lblReportDay->setText(text);
    lblReportDay->setAccessibleDescription(text);
}

// The width limit set in the constructor decides where the path is cut, and it also bounds
// adjustSize. Code that needs the real path must take it from Accepted.Path, not from the label.
void frmInport::ShowAcceptedPath(const QString& path) {
    const QString shown = FittedText::MiddleElided(path, lblPass->font(), lblPass->maximumWidth());
    lblPass->setText(shown);
    lblPass->setToolTip(shown == path ? QString() : path);
    lblPass->setAccessibleDescription(path);
    lblPass->adjustSize();
}

// A typed date replaces one found by the login, and the next login clears it again. Cancelling the
// prompt or typing a date that fails the check leaves the earlier date in place.
void frmInport::cmdInputDate_Click() {
    const QDate today = Now().date();
    const std::optional<QString> typed =
        Dialogs.AskText(QStringLiteral("レポートの日付を yyyy/mm/dd の形で入力してください。\r\n"
                                       "この日付にデータをセットします。"),
                        QStringLiteral("日付の入力"), UserDialogs::Echo::Normal,
                        today.toString(QStringLiteral("yyyy/MM/dd")));
    if (!typed)
        return;
    const ReportDateCheck::Checked checked = ReportDateCheck::Check(*typed, today);
    if (!checked.Date) {
        Dialogs.ShowMessage(QStringLiteral("%1\r\n入力された日付: %2").arg(checked.Message, typed->trimmed()),
                            QStringLiteral("日付の入力"), UserDialogs::Icon::Warning);
        return;
    }
    // ReportDate keeps the bare date, because it is handed to Job.Import, and only the label
    // carries the mark for manual entry: 2024/05/01 is shown as 2024/05/01（手入力）.
    ReportDate = *checked.Date;
    ShowReportDay(QStringLiteral("%1（手入力）").arg(ReportDate));
    // A file dropped before the date needs no second asking.
    ShowState(Accepted.Kind == ReportDrop::Outcome::Accepted
                  ? QStringLiteral("日付を %1 にしました。%2").arg(ReportDate, SetFileHint())
                  : QStringLiteral("日付を %1 にしました。ダウンロードしたファイルをドロップしてください。")
                        .arg(ReportDate));
}

void frmInport::cmdIDPass_Click() {
    if (OpenLoginTable)
        OpenLoginTable(this);
}

// Collects the ID and password, runs the login while the window is held, then shows the outcome
// and starts watching for downloads. The returns before the login starts leave an earlier report
// date untouched.
void frmInport::cmdOpenA8_Click() {
    StoredLogin credentials;
    try {
        credentials = ServiceLogins(Store, Secrets).Find(AffiliateServices::A8());
    } catch (const StoreError& error) {
        Dialogs.ShowMessage(error.Message(), QStringLiteral("ログイン情報を読めません"),
                            UserDialogs::Icon::Error);
        return;
    }
    // The password is then asked for as when none is stored, and used for this login only.
    if (!credentials.PasswordProblem.isEmpty()) {
        Dialogs.ShowMessage(
            QStringLiteral("A8ネットのパスワードをデスクトップのキーリングから読めませんでした。\r\n%1")
                .arg(credentials.PasswordProblem),
            QStringLiteral("キーリングを使えません"), UserDialogs::Icon::Warning);
    }
    // Half-width spaces only, as the login table trims what it stores.
    QString loginId = HalfWidthSpaces::Trim(credentials.LoginId);
    QString password = HalfWidthSpaces::Trim(credentials.Password);
    if (loginId.isEmpty())
        loginId = HalfWidthSpaces::Trim(
            Dialogs.AskText(A8Credentials::LoginIdPrompt(), A8Credentials::LoginIdTitle())
                .value_or(QString()));
    // A password that is set but locked away is not said to be missing.
    if (password.isEmpty())
        password = HalfWidthSpaces::Trim(
            Dialogs
                .AskText(credentials.PasswordProblem.isEmpty() ? A8Credentials::PasswordPrompt()
                                                               : A8Credentials::UnreadPasswordPrompt(),
                         A8Credentials::PasswordTitle(), UserDialogs::Echo::Password)
                .value_or(QString()));
    // A cancelled prompt arrives here too, since value_or turns it into an empty string. The login
    // table opens, but the login does not resume by itself afterwards: the user has to press the
    // button again.
    if (loginId.isEmpty() || password.isEmpty()) {
        Dialogs.ShowMessage(QStringLiteral("ID・パスワードが設定されていません。"),
                            QStringLiteral("ログイン情報の未設定"), UserDialogs::Icon::Warning);
        cmdIDPass_Click();
        return;
    }

    Dialogs.SetWaitCursor(true);
    // Cleared before the login starts, so that one ending without a date cannot leave the date of
    // an earlier login to be used for the next import.
    ReportDate.clear();
    ShowReportDay(QString());
    A8Login::Result result;
    {
        // While the login waits for its pages only 閉じる and the close box take input: an
        // undo, a file or the login table then would run beside the login.
        const InputHold hold(this, {cmdUnload});
        result = Login.Run(loginId, password, [this](const QString& text) { ShowState(text); });
    }
    // The window may have been closed during Run. Nothing is shown and no watch is started then,
    // but the wait cursor is still taken back below.
    if (!Closing) {
        ShowLoginResult(result);
        // These two outcomes leave no browser session to watch. The others, a refused login or a
        // missing date among them, still start the watch.
        if (result.Kind != A8Login::Outcome::NoBrowser && result.Kind != A8Login::Outcome::Cancelled)
            WatchDownloads();
    }
    Dialogs.SetWaitCursor(false);
}

// Repeated logins in one opening share a single watch, because a second call returns at once. The
// callback receives either a failure text for the status or the path of a finished file.
void frmInport::WatchDownloads() {
    if (Downloads.Watching())
        return;
    const auto problem = Downloads.Start([this](const QString& path, const std::optional<QString>& failed) {
        if (failed)
            ShowState(*failed);
        else
            TakeDownloadedFile(path);
    });
    // Added below the present status instead of replacing it, so the outcome of the login stays
    // readable.
    if (problem)
        ShowState(lblState->text() + QStringLiteral("\r\n") + *problem);
}

// Only DateFound gets past the switch and sets ReportDate. The other outcomes return with the date
// still empty, as cmdOpenA8_Click left it, so the user has to type one or log in again.
void frmInport::ShowLoginResult(const A8Login::Result& result) {
    switch (result.Kind) {
    case A8Login::Outcome::Cancelled:
        return;
    case A8Login::Outcome::NoBrowser: {
        ShowState(InitialState);
        const QString page = A8Form(AppSettings).PageUrl;
        // Said opened only when the desktop took the page; otherwise its address, to open by hand.
        const QString opened =
            Dialogs.OpenUrl(page)
                ? QStringLiteral("いつものブラウザでA8ネットのページを開きましたので、ログインしてください。")
                : QStringLiteral("いつものブラウザでA8ネットのページを開けませんでした。次のページを開いて、"
                                 "ログインしてください。\r\n%1")
                      .arg(page);
        Dialogs.ShowMessage(
            QStringLiteral("ブラウザを起動できないため、ログインIDとパスワードを入力できませんでした。\r\n"
                           "%1\r\n%2\r\n%3")
                .arg(opened, DateByHandHint(), result.Message),
            QStringLiteral("速報ダウンロード"), UserDialogs::Icon::Warning);
        return;
    }
    // A refused login is told in the status alone; the outcomes below it also raise a message box
    // with the hint about typing the date.
    case A8Login::Outcome::LoginRefused:
        ShowState(A8LoginMessage::Text(result, AppSettings));
        return;
    case A8Login::Outcome::Stopped:
    case A8Login::Outcome::NoReportDate:
    case A8Login::Outcome::UnreadableDate:
    case A8Login::Outcome::UnlistedOrigin:
        ShowLoginFailure(A8LoginMessage::Text(result, AppSettings));
        return;
    case A8Login::Outcome::DateFound:
        break;
    }
    // The label shows the excerpt taken from the page, while ReportDate holds the date that the
    // import uses. The two texts need not be equal.
    ShowReportDay(result.Excerpt);
    ReportDate = result.ReportDate;
    const QString download =
        QStringLiteral("【速報ダウンロード】をクリックして、適当な場所に保存してください。");
    ShowState(download);
    Dialogs.ShowMessage(download, QStringLiteral("速報ダウンロード"), UserDialogs::Icon::Information);
}

// The status gets just the reason. The hint about typing the date goes into the box, which has
// room for it.
void frmInport::ShowLoginFailure(const QString& text) {
    ShowState(text);
    Dialogs.ShowMessage(text + QStringLiteral("\r\n\r\n") + DateByHandHint(),
                        QStringLiteral("速報ダウンロード"), UserDialogs::Icon::Warning);
}

void frmInport::fraDropSpace_OLEDragDrop(const QStringList& paths) {
    AcceptReportFile(paths);
}

// Dropped, chosen and downloaded files all pass through here. Accepted and the shown path change
// only on success, so a rejected file leaves the earlier ones standing. NoFile is passed over in
// silence.
bool frmInport::AcceptReportFile(const QStringList& paths) {
    const ReportDrop::Result dropped = Job.Accept(paths);
    // There is no default case, so a compiler that warns about unhandled enum values points here
    // when an outcome is added. The return after the switch covers a value outside the list.
    switch (dropped.Kind) {
    case ReportDrop::Outcome::NoFile:
        return false;
    case ReportDrop::Outcome::Accepted:
        Accepted = dropped;
        ShowAcceptedPath(dropped.Path);
        // The state no longer asks for a file once one is in.
        ShowState(QStringLiteral("ファイルを受け取りました: %1\r\n%2")
                      .arg(QFileInfo(dropped.Path).fileName(), SetFileHint()));
        return true;
    case ReportDrop::Outcome::NotCsv:
    case ReportDrop::Outcome::WrongFormat:
        Dialogs.ShowMessage(dropped.Message, dropped.Title, UserDialogs::Icon::Warning);
        return false;
    case ReportDrop::Outcome::BadBytes:
    case ReportDrop::Outcome::CannotRead:
    case ReportDrop::Outcome::TooLarge:
    case ReportDrop::Outcome::CannotCopy:
        Dialogs.ShowMessage(dropped.Message, dropped.Title, UserDialogs::Icon::Error);
        return false;
    }
    return false;
}

void frmInport::cmdSelectFile_Click() {
    const auto path =
        Dialogs.AskOpenFileName(QStringLiteral("ファイルを選択"), QStringLiteral("CSVファイル (*.csv *.CSV)"),
                                DownloadDelivery::UserFolder(AppSettings).Path);
    // A cancelled dialog gives no path and changes nothing.
    if (path)
        AcceptReportFile({*path});
}

// The extension is compared without regard to case: REPORT.CSV is taken, while report.zip is
// passed over without a message, since the browser may download other things.
void frmInport::TakeDownloadedFile(const QString& path) {
    if (!path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive))
        return;
    // AcceptReportFile has already written its own status by now; this one replaces it to say that
    // the file came from a download. After a rejection the status is left alone.
    if (AcceptReportFile({path}))
        ShowState(QStringLiteral("ダウンロードされたファイルを受け取りました: %1\r\n%2")
                      .arg(QFileInfo(path).fileName(), SetFileHint()));
}

// Both checks read the labels, so ShowReportDay and ShowAcceptedPath decide whether an import may
// start. The date is asked for first, matching the order of the steps on the window.
void frmInport::cmdDataInport_Click() {
    if (lblReportDay->text().trimmed().isEmpty()) {
        Dialogs.ShowMessage(
            QStringLiteral("先に【１．速報ダウンロード】をしてください。\r\n"
                           "ここで【最終更新日】を取得するため、他の方法でCSVをダウンロードしている場合は、"
                           "ログインだけ行ってください。\r\n") +
                DateByHandHint(),
            CannotImportTitle, UserDialogs::Icon::Warning);
        return;
    }
    if (lblPass->text().trimmed().isEmpty()) {
        Dialogs.ShowMessage(QStringLiteral("先に【３．CSVのドロップ】をしてください。"), CannotImportTitle,
                            UserDialogs::Icon::Warning);
        return;
    }
    Dialogs.SetWaitCursor(true);
    // Disabled for the whole import, so that a click made while a status or a question is up
    // cannot start a second import or an undo. ImportReport has several early returns, which is
    // why the window is enabled again here and not there.
    setEnabled(false);
    ImportReport();
    setEnabled(true);
    Dialogs.SetWaitCursor(false);
}

void frmInport::ImportReport() {
    ShowState(QStringLiteral("ファイルの読込みを開始します・・・"));
    if (ReportDate.isEmpty()) {
        Dialogs.ShowMessage(QStringLiteral("error"), QString(), UserDialogs::Icon::None);
    } else {
        const ReportImportJob::Result result =
            Job.Import(Accepted, ReportDate, ImportPolicy::AskEach(Dialogs),
                       [this](const QString& status) { ShowState(status); });
        // Only Imported goes on to the completion text and the beep. Declined and NothingNew put
        // the first status back without a message; the remaining outcomes also explain themselves
        // in a box.
        switch (result.Kind) {
        case ReportImportJob::Outcome::Imported:
            break;
        case ReportImportJob::Outcome::Declined:
        case ReportImportJob::Outcome::NothingNew:
            ShowState(InitialState);
            return;
        case ReportImportJob::Outcome::Refused:
            ShowState(InitialState);
            Dialogs.ShowMessage(result.Message, QStringLiteral("ファイルエラー"), UserDialogs::Icon::Error);
            return;
        case ReportImportJob::Outcome::Unchecked:
            ShowState(InitialState);
            Dialogs.ShowMessage(result.Message, QStringLiteral("読込みエラー"), UserDialogs::Icon::Error);
            return;
        // Both leave the same status and differ in the icon: Failed is shown as an error, Stopped
        // as a warning.
        case ReportImportJob::Outcome::Stopped:
        case ReportImportJob::Outcome::Failed:
            ShowState(QStringLiteral("読込みを中止しました。"));
            Dialogs.ShowMessage(result.Message, QStringLiteral("読込みエラー"),
                                result.Kind == ReportImportJob::Outcome::Failed ? UserDialogs::Icon::Error
                                                                                : UserDialogs::Icon::Warning);
            return;
        }
    }
    NameNextUndo();
    ShowState(ReportImporter::CompletionText());
    Dialogs.Beep();
}

// Asks the log for the next import to undo, has the user confirm exactly that entry, and passes
// the same entry to Run. Next fills refusal when it returns no entry, which supplies the text to
// show.
void frmInport::cmdUndoImport_Click() {
    ImportUndo undo(Store, AppFolder);
    ImportUndo::Result refusal;
    std::optional<ImportLog::Entry> entry;
    try {
        entry = undo.Next(refusal);
    } catch (const StoreError& error) {
        Dialogs.ShowMessage(error.Message(), ImportUndo::Title(), UserDialogs::Icon::Error);
        return;
    }
    if (!entry) {
        Dialogs.ShowMessage(refusal.Message, ImportUndo::Title(), UserDialogs::Icon::Information);
        return;
    }
    // Any answer but Yes leaves before Run is called.
    if (Dialogs.ShowMessage(ImportUndo::Question(*entry), ImportUndo::Title(), UserDialogs::Icon::Warning,
                            UserDialogs::Buttons::YesNo) != UserDialogs::Answer::Yes)
        return;
    Dialogs.SetWaitCursor(true);
    setEnabled(false);
    const ImportUndo::Result result = undo.Run(*entry);
    // The window is usable again and the button renamed before the result is shown. The renaming
    // happens for every outcome, not only for a successful undo.
    setEnabled(true);
    Dialogs.SetWaitCursor(false);
    NameNextUndo();
    if (result.Kind == ImportUndo::Outcome::Undone) {
        ShowState(result.Message);
        Dialogs.ShowMessage(result.Message, ImportUndo::Title(), UserDialogs::Icon::Information);
        return;
    }
    // Failed and Damaged count as errors. Other refusals, such as a conflict with results changed
    // since the import, are warnings, and the status line keeps its text.
    Dialogs.ShowMessage(result.Message, ImportUndo::Title(),
                        result.Kind == ImportUndo::Outcome::Failed ||
                                result.Kind == ImportUndo::Outcome::Damaged
                            ? UserDialogs::Icon::Error
                            : UserDialogs::Icon::Warning);
}
