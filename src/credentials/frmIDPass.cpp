/*
 * Shows the login table as a grid and edits one ID or password at a time in a line editor laid
 * over its cell. A double-click or F2 leads to BeginEdit, which notes the cell in EditRow and
 * EditColumn. Leaving the editor, opening another cell or closing the window leads to
 * StorePendingEdit, which hands the text to ServiceLogins and reloads the grid. Rows holds what
 * the last reload read; grid row n shows Rows[n - 1], because row 0 carries the headings. An
 * EditRow below 0 means that no edit is open.
 */
#include "credentials/frmIDPass.h"

#include "credentials/frmActPass.h"
#include "platform/ControlAccess.h"
#include "platform/DesignControls.h"
#include "platform/FontSubstitutions.h"
#include "platform/Twips.h"
#include "platform/UserDialogs.h"
#include "store/StoreError.h"

#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

namespace {

const QString GridFontName = QStringLiteral("ＭＳ Ｐゴシック");
const QString WindowTitle = QStringLiteral("ID パスワード管理");

} // namespace

frmIDPass::frmIDPass(StoreDb& store, UserDialogs& dialogs, Keyring& keyring, QWidget* parent)
    : QDialog(parent), Store(store), Dialogs(dialogs), Logins(store, keyring) {
    setObjectName(QStringLiteral("frmIDPass"));
    setWindowTitle(WindowTitle);
    setWindowFlags(Qt::Dialog | DesignControls::FixedFrameHints);
    setFixedSize(Twips::ToPixels(6510), Twips::ToPixels(4905));
    setModal(true);
    setFont(FontSubstitutions::DesignFont(QStringLiteral("ＭＳ Ｐゴシック"), 9));

    Label1[0] = DesignControls::MakeWrappedLabel(
        this, QStringLiteral("Label1_0"),
        QStringLiteral("A8ネットのログインIDとパスワードを登録してください。"), {120, 240, 4095, 255});
    Label1[1] = DesignControls::MakeWrappedLabel(this, QStringLiteral("Label1_1"),
                                                 QStringLiteral("A8ネットにログインする為に使用します。"),
                                                 {120, 480, 3135, 255});
    Label1[2] = DesignControls::MakeWrappedLabel(
        this, QStringLiteral("Label1_2"),
        QStringLiteral("表内の該当の場所を、ダブルクリックして入力してください。"), {120, 840, 5295, 255});

    msgList =
        DesignControls::Place(new QTableWidget(this), QStringLiteral("msgList"), {120, 1080, 6255, 2295});
    msgList->setFont(FontSubstitutions::DesignFont(GridFontName, 12));
    msgList->horizontalHeader()->hide();
    msgList->verticalHeader()->hide();
    // Qt otherwise keeps sections at a minimum width taken from the style.
    msgList->horizontalHeader()->setMinimumSectionSize(0);
    // Measured after setFont, because the row height follows the grid's own larger font, with 4
    // pixels to spare.
    msgList->verticalHeader()->setDefaultSectionSize(msgList->fontMetrics().height() + 4);
    // Turns off the table's built-in editor, which would otherwise open on a double-click beside
    // txtInput.
    msgList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    msgList->setSelectionMode(QAbstractItemView::SingleSelection);
    msgList->setSelectionBehavior(QAbstractItemView::SelectItems);
    msgList->setWordWrap(false);
    // Tab then leaves the grid for the next control instead of walking through the cells.
    msgList->setTabKeyNavigation(false);

    // This position is only a start; BeginEdit fits the editor to the cell each time.
    txtInput = DesignControls::MakeLineEdit(this, QStringLiteral("txtInput"), {2640, 1320, 1335, 375});
    txtInput->setFont(FontSubstitutions::DesignFont(GridFontName, 12));
    // Masked, the editor shows "*" for every character, as the grid does.
    DesignControls::ShowStarsWhenMasked(txtInput);
    txtInput->hide();
    txtInput->installEventFilter(this);

    // The ideographic space belongs to the caption.
    cmdLoginPass =
        DesignControls::MakeButton(this, QStringLiteral("cmdLoginPass"),
                                   QStringLiteral("ペルキオン　のパスワード設定"), {240, 3600, 3855, 375});
    Label1[3] = DesignControls::MakeWrappedLabel(
        this, QStringLiteral("Label1_3"),
        QStringLiteral("１台のパソコンを複数人で使用する場合など、安全性確保のため、パスワ"
                       "ードを設定することをオススメします。"),
        {240, 4080, 4575, 495});
    cmdUnload = DesignControls::MakeButton(this, QStringLiteral("cmdUnload"), QStringLiteral("閉じる"),
                                           {5040, 4080, 1215, 495});

    connect(msgList, &QTableWidget::cellDoubleClicked, this, &frmIDPass::BeginEdit);
    msgList->installEventFilter(this);
    ControlAccess::Name(msgList, QStringLiteral("サービスごとのログインIDとパスワード"));
    ControlAccess::Name(txtInput, QStringLiteral("セルの入力"));
    ControlAccess::SetTabOrder(this, {msgList, txtInput, cmdLoginPass, cmdUnload});
    connect(cmdLoginPass, &QPushButton::clicked, this, [this] {
        // A local object is enough, since exec returns only when that window has closed.
        frmActPass passwordWindow(Store, Dialogs, this);
        passwordWindow.exec();
    });
    connect(cmdUnload, &QPushButton::clicked, this, &QDialog::close);

    DesignControls::CenterOnScreen(this);

    // Seeding comes before the first fill, so that services new to the table show at once. If it
    // fails, the user is told and the rows already there are still loaded.
    try {
        Logins.SeedServiceRows();
    } catch (const StoreError& error) {
        ShowStoreError(error.Message());
    }
    FillLoginGrid();
}

// Closing, accepting and rejecting a visible dialog all pass through here, so an open edit is
// stored whichever way the window goes.
void frmIDPass::done(int result) {
    // Closing the window is one more way for the editor to lose the focus.
    StorePendingEdit();
    QDialog::done(result);
}

bool frmIDPass::eventFilter(QObject* watched, QEvent* event) {
    // F2 edits the current cell from the keyboard, as a double-click edits the cell under the mouse.
    if (watched == msgList && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_F2) {
        // Without a current cell both numbers are -1, which BeginEdit turns away.
        BeginEdit(msgList->currentRow(), msgList->currentColumn());
        return true;
    }
    if (watched == txtInput) {
        switch (event->type()) {
        case QEvent::FocusIn:
            txtInput->selectAll();
            break;
        case QEvent::FocusOut: {
            // A context menu or another program taking the focus is not leaving the cell.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            // Tab or a click on another control stores the text. Switching to another program
            // leaves the editor open with its text, and BeginEdit or done deals with it later.
            if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
                StorePendingEdit();
            break;
        }
        case QEvent::KeyPress: {
            // Enter and Escape mean nothing in the editor; Escape must not close the window.
            const int key = static_cast<QKeyEvent*>(event)->key();
            // Returning true swallows the key before the editor or the dialog sees it, so Enter
            // does not press a button either.
            if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter)
                return true;
            break;
        }
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmIDPass::FillLoginGrid() {
    // Painting stops until the grid is complete, so the user does not see it empty in between.
    msgList->setUpdatesEnabled(false);
    msgList->clear();
    msgList->setRowCount(1);
    msgList->setColumnCount(ColumnCount);
    // Emptied before the read, so that a store fault leaves a grid with headings only and no rows
    // that Rows does not back.
    Rows.clear();

    const QColor fixedColour = palette().color(QPalette::Button);
    // Headings and service names can be neither selected nor edited. They take the button colour
    // to look like a fixed border.
    const auto fixedCell = [&fixedColour](const QString& text) {
        auto* item = new QTableWidgetItem(text);
        item->setFlags(Qt::ItemIsEnabled);
        item->setBackground(fixedColour);
        return item;
    };
    const auto cell = [](const QString& text) {
        auto* item = new QTableWidgetItem(text);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        return item;
    };

    const std::array<QString, ColumnCount> headers{
        QStringLiteral("アフィリエイト名"), QStringLiteral("ログインID"), QStringLiteral("パスワード")};
    for (int column = 0; column < ColumnCount; ++column) {
        msgList->setItem(0, column, fixedCell(headers[column]));
        msgList->setColumnWidth(column, Twips::ToPixels(2000));
    }

    QString readProblem;
    try {
        // The read may wait for the keyring. The cursor is set back on both paths, and before a
        // message is shown.
        Dialogs.SetWaitCursor(true);
        ServiceLoginRows read = Logins.ReadRows();
        Rows = std::move(read.Rows);
        readProblem = read.Message;
        Dialogs.SetWaitCursor(false);
    } catch (const StoreError& error) {
        Dialogs.SetWaitCursor(false);
        ShowStoreError(error.Message());
    }
    // One more than the services, for the headings: six services need seven grid rows.
    msgList->setRowCount(static_cast<int>(Rows.size()) + 1);
    for (int index = 0; index < static_cast<int>(Rows.size()); ++index) {
        const ServiceLoginRow& row = Rows[index];
        const int gridRow = index + 1;
        QTableWidgetItem* name = fixedCell(row.AFName);
        // The AFID travels unseen with the name cell, and StorePendingEdit takes it from there as
        // the key of the row to change.
        name->setData(KeyRole, row.AFID);
        msgList->setItem(gridRow, NameColumn, name);
        msgList->setItem(gridRow, IdColumn, cell(row.ID));
        msgList->setItem(gridRow, PasswordColumn, cell(PasswordCell(row)));
    }
    // Gives F2 a cell to work on at once. With headings only there is none to choose.
    if (msgList->rowCount() > 1)
        msgList->setCurrentCell(1, IdColumn);
    msgList->setUpdatesEnabled(true);
    // The grid is refilled after each stored edit, so without the flag a locked keyring would
    // bring this message up every time. It waits until painting is on again, so that the grid
    // behind it is complete.
    if (!readProblem.isEmpty() && !ToldReadProblem) {
        ToldReadProblem = true;
        ShowKeyringProblem(QStringLiteral("パスワードをデスクトップのキーリングから読めませんでした。"),
                           readProblem);
    }
}

QString frmIDPass::PasswordCell(const ServiceLoginRow& row) {
    // An empty cell would look like a password that was lost.
    switch (row.PasswordUnread) {
    case ServiceLoginRow::Unread::InKeyring:
        return QStringLiteral("（キーリング）");
    case ServiceLoginRow::Unread::KeyringUnavailable:
        return QStringLiteral("（キーリングが使えません）");
    case ServiceLoginRow::Unread::No:
        break;
    }
    // Counts characters rather than UTF-16 units: "abc" gives three stars, and a character held as
    // a surrogate pair gives one, not two.
    return QString(static_cast<qsizetype>(row.Password.toUcs4().size()), QLatin1Char('*'));
}

void frmIDPass::BeginEdit(int row, int column) {
    // Row 0 holds the headings, and a negative row means no cell; the name column is not for
    // editing.
    if (row <= 0 || column == NameColumn || column >= ColumnCount)
        return;
    // An editor still open (left while another window was active) is stored first.
    StorePendingEdit();
    // Checked only now because storing the earlier edit reloads Rows, which is empty if that read
    // failed.
    if (row > static_cast<int>(Rows.size()))
        return;
    EditRow = row;
    EditColumn = column;
    const ServiceLoginRow& login = Rows[row - 1];
    // The echo mode is set before the text, so that a password does not appear in clear for a
    // moment. A password that could not be read opens as an empty editor.
    txtInput->setEchoMode(column == PasswordColumn ? QLineEdit::Password : QLineEdit::Normal);
    txtInput->setText(column == PasswordColumn ? login.Password : login.ID);
    const QRect cellRect = msgList->visualRect(msgList->model()->index(row, column));
    // visualRect counts from the grid's viewport, while the editor is a child of the window, so
    // the corner is mapped across.
    txtInput->setGeometry(QRect(msgList->viewport()->mapTo(this, cellRect.topLeft()), cellRect.size()));
    txtInput->show();
    txtInput->raise();
    txtInput->setFocus(Qt::OtherFocusReason);
    txtInput->selectAll();
}

void frmIDPass::StorePendingEdit() {
    if (EditRow < 0)
        return;
    // The cell is copied and the edit marked as closed before the focus moves. Moving it sends
    // FocusOut to the editor, which calls this method again through eventFilter; that inner call
    // finds EditRow at -1 and returns, so the text is stored once.
    const int row = EditRow;
    const int column = EditColumn;
    EditRow = -1;
    EditColumn = -1;
    // Text and key are taken first, because the editor is cleared below and the grid's items are
    // replaced by the reload.
    const QString typed = txtInput->text();
    const QTableWidgetItem* nameItem = msgList->item(row, NameColumn);
    const QString key = nameItem ? nameItem->data(KeyRole).toString() : QString();

    // The grid takes the focus before the editor hides, so that it does not wander elsewhere.
    msgList->setFocus(Qt::OtherFocusReason);
    txtInput->hide();
    txtInput->clear();

    // An editor left empty on a password the keyring would not give is no wish to remove it.
    if (column == PasswordColumn && typed.isEmpty() && row <= static_cast<int>(Rows.size()) &&
        Rows[row - 1].PasswordUnread != ServiceLoginRow::Unread::No)
        return;

    std::optional<Failure<ServiceLogins::EditRefusal>> refused;
    try {
        Dialogs.SetWaitCursor(true);
        refused = Logins.StoreEdit(key,
                                   column == PasswordColumn ? ServiceLogins::LoginField::Password
                                                            : ServiceLogins::LoginField::ID,
                                   typed);
        Dialogs.SetWaitCursor(false);
    } catch (const StoreError& error) {
        Dialogs.SetWaitCursor(false);
        ShowStoreError(error.Message());
    }
    // Reloaded after a refusal or a store fault too, so the grid shows what is stored and not what
    // was typed. Messages about a refusal come afterwards, over the current grid.
    FillLoginGrid();
    msgList->setFocus(Qt::OtherFocusReason);

    if (refused && refused->Why == ServiceLogins::EditRefusal::CannotHoldCharacter) {
        Dialogs.ShowMessage(
            QStringLiteral("入力された文字の中に、登録できない文字（絵文字など）が含まれています。\r\n"
                           "登録されている内容は変更していません。"),
            QStringLiteral("入力文字の確認"), UserDialogs::Icon::Warning);
    }
    if (refused && refused->Why == ServiceLogins::EditRefusal::KeyringFailed) {
        ShowKeyringProblem(QStringLiteral("パスワードをデスクトップのキーリングに保存できませんでした。\r\n"
                                          "登録されている内容は変更していません。"),
                           refused->Message);
    }
}

void frmIDPass::ShowKeyringProblem(const QString& text, const QString& problem) {
    Dialogs.ShowMessage(text + QStringLiteral("\r\n") + problem, WindowTitle, UserDialogs::Icon::Warning);
}

void frmIDPass::ShowStoreError(const QString& detail) {
    Dialogs.ShowMessage(QStringLiteral("データ保管用ファイルを読み書きできませんでした。\r\n%1").arg(detail),
                        WindowTitle, UserDialogs::Icon::Error);
}
