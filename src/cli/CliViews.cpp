/*
 * Gives the commands that read views one way to choose a view, open the store and build the grid,
 * and gives the subcommands one form for refusals. Choose and BuildGrid write their own error text
 * and return nullopt, so a caller only has to stop. Texts arrive in message box form, with CR LF,
 * and are changed for the terminal just before they are written.
 */
#include "cli/CliViews.h"

#include "cli/ReadingStore.h"
#include "platform/SingleCopyLock.h"
#include "program/AffiliateServices.h"
#include "reports/MonthViews.h"
#include "store/StoreDb.h"
#include "store/StoreError.h"
#include "views/ReportViewTable.h"

namespace CliViews {

bool IsViewFlag(const QString& word) {
    for (const ReportView& view : ReportViewTable::All()) {
        // Views without a flag have an empty FlagName; without the first test an empty word would
        // match them.
        if (!view.FlagName.isEmpty() && view.FlagName == word)
            return true;
    }
    return false;
}

QString ViewSyntaxes() {
    return ReportViewTable::Syntaxes();
}

std::optional<ViewChoice> Choose(const CliContext& context, const QStringList& words, const QString& usage) {
    ViewChoice choice = ViewChoice::Parse(words);
    // Taken from the settings, as the words do not carry it; set before the return so that every
    // choice handed out has it.
    choice.Arguments.Endings = context.AppSettings.Endings;
    if (choice.View)
        return choice;
    context.Err << choice.Message << "\n" << usage;
    context.Err.flush();
    return std::nullopt;
}

// The choice is not const because building may change it; read its title afterwards. Only a
// StoreError becomes a message here, and other exceptions pass through.
std::optional<ReportGrid> BuildGrid(const CliContext& context, StoreDb& store, ViewChoice& choice) {
    try {
        return choice.Build(store, ReportViews::DesignGridWidth);
    } catch (const StoreError& error) {
        ReportReadError(context, error);
        return std::nullopt;
    }
}

std::unique_ptr<StoreDb> OpenStore(const CliContext& context) {
    return ReadingStore::Open(context);
}

// "a\r\nb" becomes "a\nb\n". The text is taken by value, so the caller's copy stays as it was.
QString TerminalLines(QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text + u'\n';
}

int Refuse(const CliContext& context, const QString& text) {
    QStringList lines = QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(u'\n');
    // Blank lines go before the joining, so "a\r\n\r\nb" becomes "a b" with a single space.
    lines.removeAll(QString());
    context.Err << lines.join(u' ') << "\n";
    context.Err.flush();
    return 1;
}

// Three cases: the lock failed for a reason of its own, another run of the tool has it, or the
// program has it. The text keeps CR LF, so it still has to go through Refuse or TerminalLines.
QString HeldLockText(const SingleCopyLock& lock, const QString& cannot) {
    if (!lock.HeldByAnotherCopy())
        return lock.FailureText();
    return lock.HeldByTool() ? QStringLiteral("ほかの perukion-cli を実行中のため、%1。\r\n"
                                              "終わってから、もう一度実行してください。")
                                   .arg(cannot)
                             : QStringLiteral("ペルキオンが起動中のため、%1。\r\n"
                                              "ペルキオンを終了してから、もう一度実行してください。")
                                   .arg(cannot);
}

// Refuse turns the CR LF after the first sentence into a space; its exit code is dropped, as the
// caller reports failure by nullopt.
void ReportReadError(const CliContext& context, const StoreError& error) {
    Refuse(context, QStringLiteral("売上データを読み込めません。\r\n") + error.Message());
}

} // namespace CliViews
