#include "cli/CliCommands.h"
#include "cli/CliViews.h"
#include "platform/OutputFileCheck.h"
#include "printing/PageSetup.h"
#include "printing/PrinterChoice.h"
#include "printing/ReportPrintJob.h"
#include "reports/PeriodList.h"
#include "reports/ReportGrid.h"
#include "store/StoreDb.h"
#include "store/StoreError.h"

#include <QPrinter>
#include <optional>

namespace {

const char* const PrintUsage =
    "使い方: perukion-cli [--home DIR] print months | programs | month-days YYYYMM | month-programs YYYYMM"
    " | day YYYY/MM/DD | endings [--paper A4|B5] [--orientation portrait|landscape] [--font NAME]"
    " [--force] --pdf FILE | --printer NAME\n";

struct PrintRequest {
    QStringList View; // the view's name and its argument, as the view command takes them
    PageChoices Choices{0, 0, PageSetup::FontItems().first()};
    QString PdfPath;
    bool Force = false;  // an existing file may be replaced
    QString PrinterName; // an installed printer, in place of the PDF file
};

std::optional<PrintRequest> ParseRequest(const QStringList& arguments) {
    PrintRequest request;
    for (int index = 0; index < arguments.size(); ++index) {
        const QString& argument = arguments.at(index);
        if (!argument.startsWith(QStringLiteral("--"))) {
            request.View.append(argument);
            continue;
        }
        if (argument == QStringLiteral("--force")) {
            request.Force = true;
            continue;
        }
        if (index + 1 >= arguments.size())
            return std::nullopt;
        const QString value = arguments.at(++index);
        if (argument == QStringLiteral("--paper")) {
            request.Choices.SizeIndex =
                QStringList{QStringLiteral("A4"), QStringLiteral("B5")}.indexOf(value);
        } else if (argument == QStringLiteral("--orientation")) {
            request.Choices.OrientationIndex =
                QStringList{QStringLiteral("portrait"), QStringLiteral("landscape")}.indexOf(value);
        } else if (argument == QStringLiteral("--font")) {
            request.Choices.FontName = value.trimmed();
        } else if (argument == QStringLiteral("--pdf")) {
            request.PdfPath = value;
        } else if (argument == QStringLiteral("--printer")) {
            request.PrinterName = value;
        } else {
            return std::nullopt;
        }
    }
    if (request.View.isEmpty() || request.View.size() > 2 || request.Choices.SizeIndex < 0 ||
        request.Choices.OrientationIndex < 0 || request.Choices.FontName.isEmpty() ||
        request.PdfPath.isEmpty() == request.PrinterName.isEmpty() ||
        (request.Force && request.PdfPath.isEmpty()))
        return std::nullopt;
    return request;
}

// A view as the report window would show it: the grid and the two selections that title it.
struct PrintableView {
    ReportGrid Grid;
    PageTitles Titles;
};

// The period list's item of a month, as the report window would have it selected.
std::optional<QString> MonthItem(StoreDb& store, const QString& yearMonth) {
    for (const QString& item : PeriodList::Items(store))
        if (item.size() > 6 && item.right(6) == yearMonth)
            return item;
    return std::nullopt;
}

// The grid with the two selections of the report window that title its pages; throws StoreError.
std::optional<PrintableView> BuildView(const CliContext& context, StoreDb& store, const QStringList& view) {
    const QString& kind = view.first();
    if (kind == QStringLiteral("months"))
        return PrintableView{CliViews::BuildGrid(store, view, context.AppSettings.Endings),
                             {PeriodList::MonthTotalsItem, QString()}};
    if (kind == QStringLiteral("programs"))
        return PrintableView{CliViews::BuildGrid(store, view, context.AppSettings.Endings),
                             {PeriodList::ProgramTotalsItem, QString()}};
    if (kind == QStringLiteral("endings"))
        return PrintableView{CliViews::BuildGrid(store, view, context.AppSettings.Endings),
                             {CliViews::Title(view), QString()}};

    const QString& argument = view.at(1);
    const QString yearMonth =
        kind == QStringLiteral("day") ? argument.left(4) + argument.mid(5, 2) : argument;
    const auto month = MonthItem(store, yearMonth);
    if (!month) {
        context.Err << "その月の売上データはありません: " << yearMonth << "\n";
        return std::nullopt;
    }
    ReportGrid grid = CliViews::BuildGrid(store, view, context.AppSettings.Endings);
    if (kind == QStringLiteral("month-days"))
        return PrintableView{std::move(grid), {*month, QStringLiteral("この月の合計")}};
    if (kind == QStringLiteral("month-programs"))
        return PrintableView{std::move(grid), {*month, PeriodList::ProgramTotalsItem}};
    return PrintableView{std::move(grid), {*month, argument}};
}

std::optional<PrintableView> LoadView(const CliContext& context, const QStringList& view) {
    if (!CliViews::IsGridView(view)) {
        context.Err << PrintUsage;
        return std::nullopt;
    }
    const std::unique_ptr<StoreDb> store = CliViews::OpenStore(context);
    if (!store)
        return std::nullopt;
    try {
        return BuildView(context, *store, view);
    } catch (const StoreError& error) {
        CliViews::ReportReadError(context, error);
        return std::nullopt;
    }
}

// The print preview's own way to an installed printer: the printer choice's printer and the job.
int PrintOnPrinter(const CliContext& context, const PrintRequest& request, const PrinterChoice& printers) {
    QStringList installed = printers.TargetNames();
    installed.removeAll(PrinterChoice::PdfTargetName());
    if (!installed.contains(request.PrinterName)) {
        context.Err << "そのプリンタはありません: " << request.PrinterName << "\n"
                    << "インストールされているプリンタ: "
                    << (installed.isEmpty() ? QStringLiteral("(なし)") : installed.join(QStringLiteral(", ")))
                    << "\n";
        return 1;
    }
    const auto view = LoadView(context, request.View);
    if (!view)
        return 1;
    const auto printer = printers.OpenPrinter(request.PrinterName);
    const ReportPrintJob job(view->Grid, view->Titles, request.Choices);
    switch (job.PrintAll(*printer)) {
    case ReportPrintJob::Outcome::NothingToPrint:
        context.Out << "印刷するページがありません。\n";
        return 0;
    case ReportPrintJob::Outcome::NotStarted:
    case ReportPrintJob::Outcome::Failed:
        context.Err << "「" << request.PrinterName << "」に印刷できませんでした。\n";
        return 1;
    case ReportPrintJob::Outcome::Printed:
        break;
    }
    context.Out << job.PagesPrinted() << "ページを印刷しました: " << request.PrinterName << "\n";
    return 0;
}

} // namespace

int RunPrintCommand(const CliContext& context, const QStringList& arguments) {
    return RunPrintCommandOn(context, arguments, PrinterChoice());
}

int RunPrintCommandOn(const CliContext& context, const QStringList& arguments,
                      const PrinterChoice& printers) {
    const auto request = ParseRequest(arguments);
    if (!request) {
        context.Err << PrintUsage;
        return 1;
    }
    if (!request->PrinterName.isEmpty())
        return PrintOnPrinter(context, *request, printers);
    // The target is checked before the store is read, so a typing slip costs nothing.
    const OutputFileCheck::Result target = OutputFileCheck(context.ProgramFolder).Check(request->PdfPath);
    if (target.Kind == OutputFileCheck::Verdict::Refused)
        return CliViews::Refuse(context, target.Message);
    if (target.Kind == OutputFileCheck::Verdict::Existing && !request->Force)
        return CliViews::Refuse(
            context, QStringLiteral("%1 は既にあります。上書きする場合は --force を付けてください。")
                         .arg(request->PdfPath));
    const auto view = LoadView(context, request->View);
    if (!view)
        return 1;

    // The PDF target without a system printer: its page layout is all that is used.
    const auto pdfTarget = PrinterChoice(nullptr).OpenPrinter(PrinterChoice::PdfTargetName());
    const ReportPrintJob job(view->Grid, view->Titles, request->Choices);
    switch (job.SaveAllPdf(*pdfTarget, request->PdfPath)) {
    case ReportPrintJob::Outcome::NothingToPrint:
        context.Out << "印刷するページがありません。PDFファイルは作りませんでした。\n";
        return 0;
    case ReportPrintJob::Outcome::NotStarted:
    case ReportPrintJob::Outcome::Failed:
        return CliViews::Refuse(context, job.ErrorText());
    case ReportPrintJob::Outcome::Printed:
        break;
    }
    context.Out << job.PagesPrinted() << "ページをPDFファイルに出力しました: " << request->PdfPath << "\n";
    return 0;
}
