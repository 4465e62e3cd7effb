#pragma once

#include "import/ImportWarnings.h"

#include <QString>
#include <functional>

class UserDialogs;

// What each caller of the import does about what the log says before a report goes in: the window
// asks, the tool refuses unless forced, the daily fetch takes a report it had as nothing new. The
// import job asks the policy it is given and opens nothing itself.
namespace ImportPolicy {

struct Decision {
    enum class Kind {
        Import,
        Decline,    // the user said no: nothing to tell
        NothingNew, // no failure: the report is in the store already
        Refuse,     // the message says why and how to import it all the same
    } What = Kind::Import;
    QString Message;
};

using Policy = std::function<Decision(const ImportWarnings::Facts& facts, const QString& reportDate)>;

// Each warning as a Yes/No question, in turn, under the window's title; a No declines.
Policy AskEach(UserDialogs& dialogs, QString title = ImportWarnings::Title());
// Refuses at the first warning unless forced (the tool's --force).
Policy RefuseUnlessForced(bool force);
// The same file, or the newest date again, is nothing new; an older report is refused unless
// forced.
Policy Fetch(bool force);

} // namespace ImportPolicy
