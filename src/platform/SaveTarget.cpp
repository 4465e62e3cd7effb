/*
 * Turns the save dialog's answer into a path and the index of its kind, and hands them out only
 * after OutputFilePrompt has confirmed the path.
 */
#include "platform/SaveTarget.h"

#include "platform/OutputFileCheck.h"
#include "platform/OutputFilePrompt.h"
#include "platform/UserDialogs.h"

#include <QFileInfo>
#include <QStringList>

namespace SaveTarget {

std::optional<Chosen> Ask(UserDialogs& dialogs, const QString& programFolder, const QString& title,
                          const QList<Kind>& kinds) {
    QStringList filters;
    for (const Kind& kind : kinds)
        filters.append(kind.Filter);
    const auto answer = dialogs.AskSaveFile(title, filters);
    if (!answer || answer->Path.trimmed().isEmpty())
        return std::nullopt;
    // An index outside the list falls back to the first kind.
    const int index =
        answer->FilterIndex >= 0 && answer->FilterIndex < kinds.size() ? answer->FilterIndex : 0;
    QString path = answer->Path.trimmed();
    // Added before Confirm, so the path confirmed is the one returned: "list" becomes "list.csv",
    // but "list.v2" already has a suffix and stays.
    if (QFileInfo(path).suffix().isEmpty() && !kinds.isEmpty())
        path += u'.' + kinds.at(index).Suffix;
    if (!OutputFilePrompt::Confirm(dialogs, OutputFileCheck(programFolder), path, title))
        return std::nullopt;
    return Chosen{path, index};
}

} // namespace SaveTarget
