/*
 * Reads the whole import log and prints it as tab-separated rows. Nothing goes to stdout until the
 * log has been read in full, so a failed reading leaves only a message on stderr and exit code 1.
 * An empty log gives the header row alone.
 */
#include "cli/CliCommands.h"
#include "cli/CliStore.h"
#include "import/ImportLog.h"
#include "platform/ProgramFolder.h"
#include "store/StoreDb.h"
#include "store/StoreError.h"

namespace {

// A tab or a line break inside a value would break the table's rows.
QString Field(QString text) {
    // Each character becomes one space, so a CR LF pair turns into two and the text keeps its
    // length.
    for (const QChar c : {QChar(u'\t'), QChar(u'\r'), QChar(u'\n')})
        text.replace(c, u' ');
    return text;
}

} // namespace

// The import log as TSV, a header row first, newest import first.
int RunImportsCommand(const CliContext& context, const QStringList& arguments) {
    if (!arguments.isEmpty()) {
        context.Err << "使い方: perukion-cli [--home DIR] imports\n";
        return 1;
    }
    StoreDb::OpenResult opened = CliStore::Open(context);
    if (!opened.Store) {
        // The text may hold CR LF line ends, which the terminal gets as LF. The QString made here
        // is a copy that replace can change.
        context.Err << QString(StoreDb::DescribeOpenFailure(opened))
                           .replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                    << "\n";
        return 1;
    }
    QList<ImportLog::Entry> entries;
    try {
        entries = ImportLog(*opened.Store).All();
    } catch (const StoreError& error) {
        context.Err << error.Message() << "\n";
        return 1;
    }
    // The 14 names match the fields below by position, so a column added or moved here must be
    // changed there as well. Source is filled from Origin, and the two flags are written as 1 or
    // 0.
    context.Out << "ImportID\tReportDate\tFileName\tFileHash\tRecordsRead\tProgramsAdded\tActionsAdded\t"
                   "RewardsWritten\tStartedAt\tEndedAt\tUndone\tUndoable\tSource\tService\n";
    for (const ImportLog::Entry& entry : entries) {
        const QStringList fields{QString::number(entry.Id),
                                 entry.ReportDate,
                                 Field(entry.FileName),
                                 entry.FileHash,
                                 QString::number(entry.RecordsRead),
                                 QString::number(entry.ProgramsAdded),
                                 QString::number(entry.ActionsAdded),
                                 QString::number(entry.RewardsWritten),
                                 entry.StartedAt,
                                 entry.EndedAt,
                                 entry.Undone ? QStringLiteral("1") : QStringLiteral("0"),
                                 entry.Undoable ? QStringLiteral("1") : QStringLiteral("0"),
                                 entry.Origin,
                                 entry.Service};
        context.Out << fields.join(u'\t') << "\n";
    }
    return 0;
}
