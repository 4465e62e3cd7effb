/*
 * Builds each policy as a closure over its settings, so the import can call whichever it was given
 * with the facts that ImportWarnings gathered. A policy decides from those facts and the report
 * date alone; a default-made Decision means Import.
 */
#include "import/ImportPolicy.h"

#include "platform/UserDialogs.h"

namespace ImportPolicy {

namespace {

const QString ForceHint = QStringLiteral("\r\n読み込むには --force を付けてください。");

} // namespace

// The policy keeps a reference to dialogs, which must outlive it, but its own copy of title. The
// wait cursor is set again even after a No.
Policy AskEach(UserDialogs& dialogs, QString title) {
    return [&dialogs, title](const ImportWarnings::Facts& facts, const QString&) {
        for (const ImportWarnings::Warning& warning : facts.Warnings) {
            dialogs.SetWaitCursor(false);
            const UserDialogs::Answer answer = dialogs.ShowMessage(
                warning.Text, title, UserDialogs::Icon::Warning, UserDialogs::Buttons::YesNo);
            dialogs.SetWaitCursor(true);
            if (answer != UserDialogs::Answer::Yes)
                return Decision{Decision::Kind::Decline, QString()};
        }
        return Decision{};
    };
}

Policy RefuseUnlessForced(bool force) {
    return [force](const ImportWarnings::Facts& facts, const QString&) {
        if (force || facts.Warnings.isEmpty())
            return Decision{};
        return Decision{Decision::Kind::Refuse, facts.Warnings.first().Text + ForceHint};
    };
}

// The nothing-new cases come before force is looked at. With 2005/02/10 as the newest date, a
// report of that date is nothing new even when forced, while one of 2005/02/09 goes in if forced.
Policy Fetch(bool force) {
    return [force](const ImportWarnings::Facts& facts, const QString& reportDate) {
        // A scheduled run that finds the report it had is no failure: nothing is new.
        if (facts.SameFile)
            return Decision{Decision::Kind::NothingNew,
                            QStringLiteral("新しい速報はありません（%1 の速報は %2 に読み込み済みです）。")
                                .arg(reportDate, facts.SameFile->StartedAt.left(16))};
        if (reportDate == facts.NewestDate)
            return Decision{
                Decision::Kind::NothingNew,
                QStringLiteral("新しい速報はありません（%1 の速報は読み込み済みです）。").arg(reportDate)};
        if (!force) {
            for (const ImportWarnings::Warning& warning : facts.Warnings) {
                if (warning.What == ImportWarnings::Warning::Kind::OlderDate)
                    return Decision{Decision::Kind::Refuse, warning.Text + ForceHint};
            }
        }
        return Decision{};
    };
}

} // namespace ImportPolicy
