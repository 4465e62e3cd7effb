#include "cli/CliCommands.h"
#include "import/ReportDateCheck.h"
#include "import/ReportDrop.h"
#include "import/ReportFile.h"
#include "import/ReportImporter.h"
#include "platform/ProgramFolder.h"
#include "platform/SingleCopyLock.h"
#include "store/StoreDb.h"

#include <QDate>

namespace {

// Messages are written for message boxes, with CR LF between their lines.
QString ForTerminal(QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text + u'\n';
}

int Refuse(const CliContext& context, const QString& text) {
    context.Err << ForTerminal(text);
    return 1;
}

} // namespace

int RunImportCommand(const CliContext& context, const QStringList& arguments) {
    const QString usage = QStringLiteral("使い方: perukion-cli [--home DIR] import --date yyyy/mm/dd FILE");
    if (arguments.size() != 3 || arguments.at(0) != QStringLiteral("--date"))
        return Refuse(context, usage);
    const ReportDateCheck::Checked checked = ReportDateCheck::Check(arguments.at(1), QDate::currentDate());
    if (!checked.Date)
        return Refuse(
            context, QStringLiteral("%1\n指定された日付: %2\n%3").arg(checked.Error, arguments.at(1), usage));
    const QString reportDate = *checked.Date;

    // The program and the tool never write the store at the same time.
    SingleCopyLock lock(context.ProgramFolder);
    if (!lock.TryAcquire()) {
        if (!lock.HeldByAnotherCopy())
            return Refuse(context, StoreDb::DescribeOpenError(StoreDb::OpenError::Missing));
        return Refuse(context, QStringLiteral("ペルキオンが起動中のため、読み込めません。\r\n"
                                              "ペルキオンを終了してから、もう一度実行してください。"));
    }

    StoreDb::OpenResult opened =
        StoreDb::Open(ProgramFolder::StorePath(context.ProgramFolder), context.AppSettings.DatabasePassword);
    if (!opened.Store)
        return Refuse(context, StoreDb::DescribeOpenError(opened.Error));

    const ReportDrop::Result dropped = ReportDrop::Accept({arguments.at(2)}, context.ProgramFolder);
    if (dropped.Kind != ReportDrop::Outcome::Accepted)
        return Refuse(context, dropped.Text);

    const ReportFile::Loaded report = ReportFile::Load(ProgramFolder::ReportCopyPath(context.ProgramFolder));
    if (!report.Error.isEmpty())
        return Refuse(context, report.Error);
    const ReportImporter::Result result =
        ReportImporter(*opened.Store, context.ProgramFolder).Run(reportDate, report.Rows.Records);
    if (result.Kind != ReportImporter::Outcome::Completed)
        return Refuse(context, result.Message);
    context.Out << ForTerminal(ReportImporter::CompletionText());
    return 0;
}
