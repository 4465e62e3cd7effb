/*
 * Shows messages, questions and file boxes through Qt's modal widgets and turns each outcome into
 * the plain answer types of UserDialogs. Each box takes the window that is active at the call as
 * its parent, and the call returns once the box is closed. A cancelled text or file box comes back
 * as nullopt. The file boxes keep their parent at hand until they have closed, as it may have to
 * be made active again.
 */
#include "platform/QtUserDialogs.h"

#include "platform/DesignControls.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QUrl>
#include <algorithm>

namespace {

QMessageBox::Icon ToQtIcon(UserDialogs::Icon icon) {
    switch (icon) {
    case UserDialogs::Icon::Error:
        return QMessageBox::Critical;
    case UserDialogs::Icon::Warning:
        return QMessageBox::Warning;
    case UserDialogs::Icon::Information:
        return QMessageBox::Information;
    case UserDialogs::Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

} // namespace

UserDialogs::Answer QtUserDialogs::ShowMessage(const QString& text, const QString& title, Icon icon,
                                               Buttons buttons) {
    QMessageBox::StandardButtons standard = QMessageBox::Ok;
    if (buttons == Buttons::OkCancel)
        standard = QMessageBox::Ok | QMessageBox::Cancel;
    else if (buttons == Buttons::YesNo)
        standard = QMessageBox::Yes | QMessageBox::No;
    QMessageBox box(ToQtIcon(icon), title, text, standard, QApplication::activeWindow());
    // Cancel has no case of its own: an OK/Cancel box gets it from the default branch.
    switch (box.exec()) {
    case QMessageBox::Ok:
        return Answer::Ok;
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    default:
        // Escape or the close box: the safe answer of each kind of box.
        return buttons == Buttons::YesNo ? Answer::No : Answer::Cancel;
    }
}

std::optional<QString> QtUserDialogs::AskText(const QString& prompt, const QString& title, Echo echo,
                                              const QString& initial) {
    QInputDialog box(QApplication::activeWindow());
    box.setWindowTitle(title);
    box.setLabelText(prompt);
    box.setInputMode(QInputDialog::TextInput);
    box.setTextValue(initial);
    if (echo == Echo::Password) {
        box.setTextEchoMode(QLineEdit::Password);
        // QInputDialog does not hand out its line edit, so it is looked up among the children; if
        // none is found, the box opens without this step.
        if (auto* input = box.findChild<QLineEdit*>())
            DesignControls::ShowStarsWhenMasked(input);
    }
    // A box accepted with an empty field returns an empty string, which differs from the nullopt
    // of a cancel.
    if (box.exec() != QDialog::Accepted)
        return std::nullopt;
    return box.textValue();
}

void QtUserDialogs::Beep() {
    QApplication::beep();
}

// Qt stacks override cursors, so each true needs its own false: after true, true, false WaitDepth
// is 1 and the wait cursor stays. A false at depth 0 does nothing, so it cannot pop an override
// cursor that was set elsewhere.
void QtUserDialogs::SetWaitCursor(bool waiting) {
    if (waiting) {
        ++WaitDepth;
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else if (WaitDepth > 0) {
        --WaitDepth;
        QApplication::restoreOverrideCursor();
    }
}

bool QtUserDialogs::OpenUrl(const QString& url) {
    return QDesktopServices::openUrl(QUrl(url));
}

namespace {

// A file box closed by Enter while its name completer's popup is open leaves Qt on X with no active
// window although the window under it has the X focus: the keyboard would reach nothing until a
// click. The window that opened the box is made active again.
void GiveBackTheKeyboard(QWidget* over) {
    // A window that is already active keeps the focus; over is null when no window was active as
    // the box opened.
    if (over && !QApplication::activeWindow())
        QApplication::setActiveWindow(over);
}

} // namespace

// Qt's own question before replacing an existing file stays on here, unlike in AskSaveFile.
std::optional<QString> QtUserDialogs::AskSaveFileName(const QString& title, const QString& filter) {
    QWidget* over = QApplication::activeWindow();
    const QString name = QFileDialog::getSaveFileName(over, title, QString(), filter);
    GiveBackTheKeyboard(over);
    if (name.isEmpty())
        return std::nullopt;
    return name;
}

std::optional<UserDialogs::SaveChoice> QtUserDialogs::AskSaveFile(const QString& title,
                                                                  const QStringList& filters) {
    QString selected = filters.value(0);
    QWidget* over = QApplication::activeWindow();
    // The name of an existing file is returned without a question, so asking before it is replaced
    // falls to the caller. The dialog writes the filter picked by the user into selected.
    const QString name =
        QFileDialog::getSaveFileName(over, title, QString(), filters.join(QStringLiteral(";;")), &selected,
                                     QFileDialog::DontConfirmOverwrite);
    GiveBackTheKeyboard(over);
    if (name.isEmpty())
        return std::nullopt;
    // A selected filter that is not in the list gives -1 from indexOf and is taken as the first
    // kind, 0. With two filters, picking the second gives 1.
    return SaveChoice{name, static_cast<int>(std::max<qsizetype>(filters.indexOf(selected), 0))};
}

std::optional<QString> QtUserDialogs::AskOpenFileName(const QString& title, const QString& filter,
                                                      const QString& startFolder) {
    QWidget* over = QApplication::activeWindow();
    const QString name = QFileDialog::getOpenFileName(over, title, startFolder, filter);
    GiveBackTheKeyboard(over);
    if (name.isEmpty())
        return std::nullopt;
    return name;
}
