#pragma once

#include <QList>
#include <QString>
#include <optional>

class UserDialogs;

// The windows' way to ask for a file to save in one of several kinds: a name without a suffix
// gets the kind's, a refused path is explained, an existing file is replaced only when the user
// says so.
namespace SaveTarget {

struct Kind {
    QString Filter; // as the file dialog lists it: "PNG画像 (*.png)"
    QString Suffix; // without the dot
};

struct Chosen {
    QString Path;
    int KindIndex = 0;
};

// Nullopt when the user cancels, names nothing, or the path may not be written.
std::optional<Chosen> Ask(UserDialogs& dialogs, const QString& programFolder, const QString& title,
                          const QList<Kind>& kinds);

} // namespace SaveTarget
