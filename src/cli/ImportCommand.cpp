/*
 * Imports one report file under a date given by hand. The arguments and the date are checked
 * before the lock is taken and the store opened; then the job takes the file in two steps, Accept
 * for the file itself and Import for writing the accepted result to the store. Each failing step
 * returns through Refuse with its own message, so the completion text appears only after a real
 * import.
 */
#include "cli/CliCommands.h"
#include "cli/CliStore.h"
#include "cli/CliViews.h"
#include "import/ImportLog.h"
#include "import/ReportCopyGuard.h"
#include "import/ReportDateCheck.h"
#include "import/ReportImportJob.h"
#include "platform/ProgramFolder.h"
#include "platform/SingleCopyLock.h"
#include "store/StoreDb.h"

#include <QDate>

int RunImportCommand(const CliContext& context, const QStringList& arguments) {
    const QString usage =
        QStringLiteral("使い方: perukion-cli [--home DIR] import [--force] --date yyyy/mm/dd FILE");
    QStringList rest = arguments;
    // Taken out wherever it stands, so what remains must be exactly --date, the date and the file,
    // in that order.
    const bool force = rest.removeAll(QStringLiteral("--force")) > 0;
    if (rest.size() != 3 || rest.at(0) != QStringLiteral("--date"))
        return CliViews::Refuse(context, usage);
    // Checked against today's date from the context's clock. The date used from here on is the
    // checked one, not the text as typed.
    const ReportDateCheck::Checked checked = ReportDateCheck::Check(rest.at(1), context.Now().date());
    if (!checked.Date)
        return CliViews::Refuse(
            context, QStringLiteral("%1\n指定された日付: %2\n%3").arg(checked.Message, rest.at(1), usage));
    const QString reportDate = *checked.Date;
    const QString reportPath = rest.at(2);

    // The program and the tool never write the store at the same time.
    SingleCopyLock lock(context.ProgramFolder);
    if (!lock.TryAcquire()) {
        if (!lock.HeldByAnotherCopy())
            return CliViews::Refuse(context, lock.FailureText());
        if (lock.HeldByTool())
            return CliViews::Refuse(
                context,
                QStringLiteral("ほかの読込み（perukion-cli import）を実行中のため、読み込めません。\r\n"
                               "終わってから、もう一度実行してください。"));
        return CliViews::Refuse(context,
                                QStringLiteral("ペルキオンが起動中のため、読み込めません。\r\n"
                                               "ペルキオンを終了してから、もう一度実行してください。"));
    }

    StoreDb::OpenResult opened = CliStore::Open(context);
    if (!opened.Store)
        return CliViews::Refuse(context, StoreDb::DescribeOpenFailure(opened));
    // Its destructor runs before the store is closed and the lock let go, after a refused import
    // as well as a successful one.
    const CliStore::BackupAtEnd backup(context, *opened.Store);

    ReportCopyGuard reportCopy(context.ProgramFolder);
    ReportImportJob job(*opened.Store, context.ProgramFolder, context.AppSettings.KeptUndoImports,
                        ImportLog::ImportCommandOrigin(), context.Now);
    const ReportDrop::Result dropped = job.Accept({reportPath});
    if (dropped.Kind != ReportDrop::Outcome::Accepted)
        return CliViews::Refuse(context, dropped.Message);
    // --force answers Yes to the questions that the window would ask before importing.
    const ReportImportJob::Result result =
        job.Import(dropped, reportDate, ImportPolicy::RefuseUnlessForced(force));
    if (result.Kind != ReportImportJob::Outcome::Imported)
        return CliViews::Refuse(context, result.Message);
    // Reached only after a successful import; on the earlier returns the guard is destroyed
    // without this call.
    reportCopy.Keep();
    context.Out << CliViews::TerminalLines(ReportImporter::CompletionText());
    return 0;
}
