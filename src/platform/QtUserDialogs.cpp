#include "platform/QtUserDialogs.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QInputDialog>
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
    QMessageBox box(ToQtIcon(icon), title, text,
                    buttons == Buttons::OkCancel ? QMessageBox::Ok | QMessageBox::Cancel : QMessageBox::Ok,
                    QApplication::activeWindow());
    return box.exec() == QMessageBox::Ok ? Answer::Ok : Answer::Cancel;
}

std::optional<QString> QtUserDialogs::AskText(const QString& prompt, const QString& title) {
    bool ok = false;
    const QString text =
        QInputDialog::getText(QApplication::activeWindow(), title, prompt, QLineEdit::Normal, QString(), &ok);
    if (!ok)
        return std::nullopt;
    return text;
}

void QtUserDialogs::Beep() {
    QApplication::beep();
}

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

std::optional<QString> QtUserDialogs::AskSaveFileName(const QString& title, const QString& filter) {
    const QString name = QFileDialog::getSaveFileName(QApplication::activeWindow(), title, QString(), filter);
    if (name.isEmpty())
        return std::nullopt;
    return name;
}

std::optional<UserDialogs::SaveChoice> QtUserDialogs::AskSaveFile(const QString& title,
                                                                  const QStringList& filters) {
    QString selected = filters.value(0);
    const QString name = QFileDialog::getSaveFileName(QApplication::activeWindow(), title, QString(),
                                                      filters.join(QStringLiteral(";;")), &selected,
                                                      QFileDialog::DontConfirmOverwrite);
    if (name.isEmpty())
        return std::nullopt;
    return SaveChoice{name, static_cast<int>(std::max<qsizetype>(filters.indexOf(selected), 0))};
}
