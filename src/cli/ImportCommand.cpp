#include "cli/CliCommands.h"
#include "cli/CliStore.h"
#include "cli/CliViews.h"
#include "import/ImportLog.h"
#include "import/ImportWarnings.h"
#include "import/RecordedImport.h"
#include "import/ReportDateCheck.h"
#include "import/ReportDrop.h"
#include "import/ReportFile.h"
#include "import/ReportImporter.h"
#include "platform/ProgramFolder.h"
#include "platform/SingleCopyLock.h"
#include "store/StoreDb.h"
#include "store/StoreError.h"

#include <QDate>
#include <QFileInfo>

int RunImportCommand(const CliContext& context, const QStringList& arguments) {
    const QString usage =
        QStringLiteral("使い方: perukion-cli [--home DIR] import [--force] --date yyyy/mm/dd FILE");
    QStringList rest = arguments;
    // --force answers Yes to the questions that the window would ask before importing.
    const bool force = rest.removeAll(QStringLiteral("--force")) > 0;
    if (rest.size() != 3 || rest.at(0) != QStringLiteral("--date"))
        return CliViews::Refuse(context, usage);
    const ReportDateCheck::Checked checked = ReportDateCheck::Check(rest.at(1), QDate::currentDate());
    if (!checked.Date)
        return CliViews::Refuse(
            context, QStringLiteral("%1\n指定された日付: %2\n%3").arg(checked.Error, rest.at(1), usage));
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

    const ReportDrop::Result dropped = ReportDrop::Accept({reportPath}, context.ProgramFolder);
    if (dropped.Kind != ReportDrop::Outcome::Accepted)
        return CliViews::Refuse(context, dropped.Text);

    // The text the check decoded is the copy's, so the file is not read and decoded twice.
    const ReportFile::Loaded report =
        ReportFile::FromDecoded(dropped.ReportText, ProgramFolder::ReportCopyPath(context.ProgramFolder));
    if (report.Error)
        return CliViews::Refuse(context, *report.Error);
    const QString& fileHash = dropped.FileHash;
    if (!force) {
        try {
            for (const ImportWarnings::Warning& warning :
                 ImportWarnings::Find(*opened.Store, fileHash, reportDate))
                return CliViews::Refuse(
                    context, warning.Text + QStringLiteral("\r\n読み込むには --force を付けてください。"));
        } catch (const StoreError& error) {
            return CliViews::Refuse(context, error.Message());
        }
    }
    const ReportImporter::Result result =
        RecordedImport(*opened.Store, context.ProgramFolder, context.AppSettings.KeptUndoImports)
            .Run(reportDate, {QFileInfo(reportPath).fileName(), fileHash, ImportLog::ImportCommandOrigin()},
                 report.Rows.Records);
    if (result.Kind != ReportImporter::Outcome::Completed)
        return CliViews::Refuse(context, result.Message);
    context.Out << CliViews::TerminalLines(ReportImporter::CompletionText());
    return 0;
}
