/*
 * Collects the old password and the new one, typed twice, and hands the three texts to
 * ProgramPasswordChange, which does the comparing and storing. The constructor lays out the
 * controls in twips, then installs the focus filter and connects the buttons. A press of
 * cmdPassword runs ChangePassword, which gets either an outcome or an exception and turns both
 * into a message box. After a mismatch it moves the focus to the box to correct, and the filter
 * selects the text there.
 */
#include "credentials/frmActPass.h"

#include "platform/ControlAccess.h"
#include "platform/DesignControls.h"
#include "platform/FontSubstitutions.h"
#include "platform/Twips.h"
#include "platform/UserDialogs.h"
#include "store/PasswordHash.h"
#include "store/StoreError.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// One maker for the three boxes, so that they mask their text alike.
QLineEdit* MakePasswordBox(QWidget* parent, const QString& name, const QRect& twips) {
    QLineEdit* box = DesignControls::MakeLineEdit(parent, name, twips);
    box->setEchoMode(QLineEdit::Password);
    DesignControls::ShowStarsWhenMasked(box);
    return box;
}

} // namespace

frmActPass::frmActPass(StoreDb& store, UserDialogs& dialogs, QWidget* parent)
    : QDialog(parent), Dialogs(dialogs), Change(store) {
    setObjectName(QStringLiteral("frmActPass"));
    setWindowTitle(QStringLiteral("パスワード設定"));
    setWindowFlags(Qt::Dialog | DesignControls::FixedFrameHints);
    // Controls are placed as left, top, width and height in twips inside this frame. A password
    // box starts at 1800 and is 1695 wide, so it ends at 3495 and leaves 375 of the 3870 free on
    // the right.
    setFixedSize(Twips::ToPixels(3870), Twips::ToPixels(4245));
    setModal(true);
    setFont(FontSubstitutions::DesignFont(QStringLiteral("ＭＳ Ｐゴシック"), 9));

    // The labels are made from top to bottom, which is not the order of their indexes: 5 and 6 are
    // the two hints under the heading, 1 to 4 stand beside the boxes.
    Label1[0] =
        DesignControls::MakeWrappedLabel(this, QStringLiteral("Label1_0"),
                                         QStringLiteral("ペルキオンのパスワード設定"), {120, 240, 3735, 255});
    Label1[5] = DesignControls::MakeWrappedLabel(
        this, QStringLiteral("Label1_5"),
        QStringLiteral("初めて設定する場合は、以前のパスワードは空白で結構です。"), {120, 720, 3495, 495});
    Label1[6] = DesignControls::MakeWrappedLabel(
        this, QStringLiteral("Label1_6"),
        QStringLiteral("解除する場合は、新しいパスワードを空白で登録してください。"), {120, 1200, 3375, 495});
    Label1[1] =
        DesignControls::MakeWrappedLabel(this, QStringLiteral("Label1_1"), QStringLiteral("以前のパスワード"),
                                         {240, 1800, 1455, 255}, Qt::AlignRight);
    txtOldPass = MakePasswordBox(this, QStringLiteral("txtOldPass"), {1800, 1800, 1695, 270});
    Label1[2] =
        DesignControls::MakeWrappedLabel(this, QStringLiteral("Label1_2"), QStringLiteral("新しいパスワード"),
                                         {240, 2280, 1455, 255}, Qt::AlignRight);
    txtNewPass[0] = MakePasswordBox(this, QStringLiteral("txtNewPass_0"), {1800, 2280, 1695, 270});
    Label1[3] =
        DesignControls::MakeWrappedLabel(this, QStringLiteral("Label1_3"), QStringLiteral("新しいパスワード"),
                                         {240, 2760, 1455, 255}, Qt::AlignRight);
    txtNewPass[1] = MakePasswordBox(this, QStringLiteral("txtNewPass_1"), {1800, 2760, 1695, 270});
    Label1[4] =
        DesignControls::MakeWrappedLabel(this, QStringLiteral("Label1_4"), QStringLiteral("（確認のため）"),
                                         {480, 3000, 1215, 255}, Qt::AlignRight);

    cmdPassword = DesignControls::MakeButton(this, QStringLiteral("cmdPassword"),
                                             QStringLiteral("パスワード変更"), {360, 3360, 1455, 495});
    cmdUnload = DesignControls::MakeButton(this, QStringLiteral("cmdUnload"), QStringLiteral("キャンセル"),
                                           {2160, 3360, 1335, 495});

    // Without the filter on a box, eventFilter would not see its focus events.
    for (QLineEdit* box : {txtOldPass, txtNewPass[0], txtNewPass[1]})
        box->installEventFilter(this);
    ControlAccess::Name(txtOldPass, QStringLiteral("以前のパスワード"));
    ControlAccess::Name(txtNewPass[0], QStringLiteral("新しいパスワード"));
    ControlAccess::Name(txtNewPass[1], QStringLiteral("新しいパスワード（確認のため）"));
    ControlAccess::SetTabOrder(this, {txtOldPass, txtNewPass[0], txtNewPass[1], cmdPassword, cmdUnload});
    connect(cmdPassword, &QPushButton::clicked, this, &frmActPass::ChangePassword);
    connect(cmdUnload, &QPushButton::clicked, this, &QDialog::close);

    DesignControls::CenterOnScreen(this);
}

bool frmActPass::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        // Selecting the whole text lets the next key replace it, which suits masked text that
        // cannot be read to be corrected. The event still goes on to the base class, so the box
        // handles its focus as usual.
        if (auto* box = qobject_cast<QLineEdit*>(watched))
            box->selectAll();
    }
    return QDialog::eventFilter(watched, event);
}

void frmActPass::ShowNotStored(const QString& reason) {
    Dialogs.ShowMessage(QStringLiteral("パスワードを保存できませんでした。\r\n%1").arg(reason),
                        QStringLiteral("パスワード設定"), UserDialogs::Icon::Error);
}

void frmActPass::ChangePassword() {
    // Needs no starting value: both handlers return, so the switch is reached only after Run has
    // assigned it.
    ProgramPasswordChange::Outcome outcome;
    try {
        outcome = Change.Run(txtOldPass->text(), txtNewPass[0]->text(), txtNewPass[1]->text());
    } catch (const StoreError& error) {
        ShowNotStored(error.Message());
        return;
    } catch (const PasswordHashError& error) {
        // Hashing fails with its own exception type, which the handler for StoreError does not
        // catch. Uncaught, it would leave a slot that Qt called.
        ShowNotStored(error.Message());
        return;
    }
    switch (outcome) {
    case ProgramPasswordChange::Outcome::ConfirmationMismatch:
        Dialogs.ShowMessage(
            QStringLiteral("新しいパスワードが一致していません。\r\n同一のものを指定してください。"),
            QStringLiteral("新しいパスワードの確認"), UserDialogs::Icon::Warning);
        // Set after the message box has closed, because that box takes the focus while it is open.
        // The first of the two new boxes is chosen, since either may hold the typing error.
        txtNewPass[0]->setFocus();
        break;
    case ProgramPasswordChange::Outcome::WrongOldPassword:
        Dialogs.ShowMessage(QStringLiteral("以前のパスワードが一致しません。"),
                            QStringLiteral("以前のパスワードを確認"), UserDialogs::Icon::Warning);
        txtOldPass->setFocus();
        break;
    case ProgramPasswordChange::Outcome::Stored:
        Dialogs.ShowMessage(QStringLiteral("新しいパスワードを設定しました。"),
                            QStringLiteral("パスワード設定完了"), UserDialogs::Icon::None);
        // The boxes keep their texts, and the window waits for cmdUnload or another attempt.
        break;
    }
}
