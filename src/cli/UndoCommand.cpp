/*
 * Takes back an import in two calls of the tool: the first shows the question and ends with 1, the
 * second, with --yes, carries it out. Both take the lock and open the store, because the question
 * is about the actual entry that Next finds. Next either gives that entry or fills in the refusal,
 * and Run then works on the same entry.
 */
#include "cli/CliCommands.h"
#include "cli/CliStore.h"
#include "import/ImportUndo.h"
#include "platform/ProgramFolder.h"
#include "platform/SingleCopyLock.h"
#include "store/StoreDb.h"
#include "store/StoreError.h"

namespace {

// The text is taken by value because replace edits it in place. Handing the code back lets callers
// print and return in one statement.
int Say(QTextStream& stream, QString text, int code) {
    stream << text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")) << "\n";
    return code;
}

} // namespace

// Takes back the newest import not yet undone. The window asks Yes/No first; the tool shows the
// same question and goes on only with --yes.
int RunUndoCommand(const CliContext& context, const QStringList& arguments) {
    // The whole list is compared, so an extra word next to --yes leads to the usage text.
    const bool yes = arguments == QStringList{QStringLiteral("--yes")};
    if (!arguments.isEmpty() && !yes)
        return Say(context.Err, QStringLiteral("使い方: perukion-cli [--home DIR] undo [--yes]"), 1);

    SingleCopyLock lock(context.ProgramFolder);
    if (!lock.TryAcquire()) {
        if (!lock.HeldByAnotherCopy())
            return Say(context.Err, StoreDb::DescribeOpenError(StoreDb::OpenError::Missing), 1);
        return Say(context.Err,
                   QStringLiteral("ペルキオンが起動中のため、取り消せません。\r\n"
                                  "ペルキオンを終了してから、もう一度実行してください。"),
                   1);
    }
    StoreDb::OpenResult opened = CliStore::Open(context);
    if (!opened.Store)
        return Say(context.Err, StoreDb::DescribeOpenFailure(opened), 1);
    // Destroyed before the store and the lock, which were declared earlier.
    const CliStore::BackupAtEnd backup(context, *opened.Store);

    ImportUndo undo(*opened.Store, context.ProgramFolder);
    ImportUndo::Result refusal;
    std::optional<ImportLog::Entry> entry;
    try {
        entry = undo.Next(refusal);
    } catch (const StoreError& error) {
        return Say(context.Err, error.Message(), 1);
    }
    if (!entry)
        return Say(context.Err, refusal.Message, 1);
    // The question goes to the error stream with code 1, so a script does not take it for a
    // finished undo.
    if (!yes)
        return Say(context.Err,
                   ImportUndo::Question(*entry) + QStringLiteral("\r\n取り消すには --yes を付けてください。"),
                   1);
    // The lock has been held since before Next, so no other copy that respects it can add an
    // import between the question's entry and this step.
    const ImportUndo::Result result = undo.Run(*entry);
    if (result.Kind != ImportUndo::Outcome::Undone)
        return Say(context.Err, result.Message, 1);
    return Say(context.Out, result.Message, 0);
}
