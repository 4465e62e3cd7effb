/*
 * Answers the dialog interface with fixed values and keeps no state: a message returns Ok whatever
 * buttons it offers, a question returns nullopt rather than an empty text, and OpenUrl reports
 * false because nothing was opened.
 */
#include "support/NullDialogs.h"

UserDialogs::Answer NullDialogs::ShowMessage(const QString&, const QString&, Icon, Buttons) {
    return Answer::Ok;
}

std::optional<QString> NullDialogs::AskText(const QString&, const QString&, Echo, const QString&) {
    return std::nullopt;
}

void NullDialogs::Beep() {}

void NullDialogs::SetWaitCursor(bool) {}

bool NullDialogs::OpenUrl(const QString&) {
    return false;
}

std::optional<QString> NullDialogs::AskSaveFileName(const QString&, const QString&) {
    return std::nullopt;
}

std::optional<QString> NullDialogs::AskOpenFileName(const QString&, const QString&, const QString&) {
    return std::nullopt;
}
