/*
 * Prints one view of the store, to an installed printer or into a PDF file. The arguments become a
 * PrintRequest, its view words become a ViewChoice, and LoadView turns that into the grid, titles
 * and column rules for a ReportPrintJob. Both ways check their target before they read the store,
 * then differ in the printer they open and in how they word the outcome. Having nothing to print
 * counts as success, with exit code 0.
 */
#include "cli/CliCommands.h"
#include "cli/CliViews.h"
#include "platform/OutputFileCheck.h"
#include "printing/PageSetup.h"
#include "printing/PrinterChoice.h"
#include "printing/ReportPrintJob.h"
#include "reports/ReportGrid.h"
#include "store/StoreDb.h"
#include "store/StoreError.h"

#include <QPrinter>
#include <optional>

namespace {

QString PrintUsage() {
    return QStringLiteral(
               "使い方: perukion-cli [--home DIR] print %1 [--paper A4|B5]"
               " [--orientation portrait|landscape] [--font NAME] [--force] --pdf FILE | --printer NAME\n")
        .arg(CliViews::ViewSyntaxes());
}

struct PrintRequest {
    QStringList View; // the view's name and its argument, as the view command takes them
    // Paper and orientation are positions in the lists that ParseRequest searches: 0 is A4 and
    // portrait. The first font offered is the default.
    PageChoices Choices{0, 0, PageSetup::FontItems().first()};
    QString PdfPath;
    bool Force = false;  // an existing file may be replaced
    QString PrinterName; // an installed printer, in place of the PDF file
};

// Goes through the arguments once; options and view words may be mixed, and a repeated option
// replaces the earlier value. Null means a usage error, without saying which. For example, X Y
// --paper B5 --pdf out.pdf gives the view words X and Y, size index 1 and the path out.pdf.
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
        // Tested before the options with values, because a view flag takes none here and would
        // otherwise swallow the argument after it. It keeps its place among the view words.
        if (CliViews::IsViewFlag(argument)) {
            request.View.append(argument);
            continue;
        }
        // Whatever gets this far needs a value, so an option at the very end is an error. The
        // value is taken as it stands, even when it begins with two hyphens.
        if (index + 1 >= arguments.size())
            return std::nullopt;
        const QString value = arguments.at(++index);
        if (argument == QStringLiteral("--paper")) {
            // indexOf gives -1 for a name that is not in the list; the check after the loop
            // refuses it, as it does for the orientation.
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
    // Comparing the two isEmpty results refuses both targets together as well as neither, so
    // exactly one is set afterwards. An empty value counts as not given. --force is accepted only
    // with a PDF file, since there is nothing to replace on a printer.
    if (request.Choices.SizeIndex < 0 || request.Choices.OrientationIndex < 0 ||
        request.Choices.FontName.isEmpty() || request.PdfPath.isEmpty() == request.PrinterName.isEmpty() ||
        (request.Force && request.PdfPath.isEmpty()))
        return std::nullopt;
    return request;
}

// A view as the report window would show it: the grid, the two selections that title its pages
// and its columns' rules.
struct PrintableView {
    ReportGrid Grid;
    PageTitles Titles;
    PrintColumns Columns;
};

// Null when the store or the grid could not be had; the callers then return 1 and add no message.
// The choice is a copy, so whatever BuildGrid does to it stays here. The store is closed on
// return.
std::optional<PrintableView> LoadView(const CliContext& context, ViewChoice choice) {
    const std::unique_ptr<StoreDb> store = CliViews::OpenStore(context);
    if (!store)
        return std::nullopt;
    auto grid = CliViews::BuildGrid(context, *store, choice);
    if (!grid)
        return std::nullopt;
    const ViewPageTitles titles = choice.PageTitles();
    return PrintableView{std::move(*grid), {titles.PeriodItemText, titles.DayItemText}, choice.Print()};
}

// The print preview's own way to an installed printer: the printer choice's printer and the job.
int PrintOnPrinter(const CliContext& context, const PrintRequest& request, const ViewChoice& choice,
                   const PrinterChoice& printers) {
    // The PDF target is listed among the names but is no installed printer, so it can neither be
    // chosen with --printer nor shown in the list below.
    QStringList installed = printers.TargetNames();
    installed.removeAll(PrinterChoice::PdfTargetName());
    if (!installed.contains(request.PrinterName)) {
        context.Err << "そのプリンタはありません: " << request.PrinterName << "\n"
                    << "インストールされているプリンタ: "
                    << (installed.isEmpty() ? QStringLiteral("(なし)") : installed.join(QStringLiteral(", ")))
                    << "\n";
        return 1;
    }
    const auto view = LoadView(context, choice);
    if (!view)
        return 1;
    const auto printer = printers.OpenPrinter(request.PrinterName);
    ReportPrintJob job(view->Grid, view->Titles, request.Choices, view->Columns);
    job.PrintHeadingsWhenEmpty();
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
    // The printers are a parameter of RunPrintCommandOn, so a caller can pass another choice; this
    // one uses the default.
    return RunPrintCommandOn(context, arguments, PrinterChoice());
}

int RunPrintCommandOn(const CliContext& context, const QStringList& arguments,
                      const PrinterChoice& printers) {
    const auto request = ParseRequest(arguments);
    if (!request) {
        context.Err << PrintUsage();
        return 1;
    }
    const auto choice = CliViews::Choose(context, request->View, PrintUsage());
    if (!choice)
        return 1;
    if (!request->PrinterName.isEmpty())
        return PrintOnPrinter(context, *request, *choice, printers);
    // The target is checked before the store is read, so a typing slip costs nothing.
    const OutputFileCheck::Result target = OutputFileCheck(context.ProgramFolder).Check(request->PdfPath);
    if (target.Kind == OutputFileCheck::Verdict::Refused)
        return CliViews::Refuse(context, target.Message);
    // An existing file has a verdict of its own because --force decides about it: without it the
    // command stops here, with it the file is written over.
    if (target.Kind == OutputFileCheck::Verdict::Existing && !request->Force)
        return CliViews::Refuse(
            context, QStringLiteral("%1 は既にあります。上書きする場合は --force を付けてください。")
                         .arg(request->PdfPath));
    const auto view = LoadView(context, *choice);
    if (!view)
        return 1;

    // The PDF target without a system printer: its page layout is all that is used.
    const auto pdfTarget = PrinterChoice(nullptr).OpenPrinter(PrinterChoice::PdfTargetName());
    ReportPrintJob job(view->Grid, view->Titles, request->Choices, view->Columns);
    job.PrintHeadingsWhenEmpty();
    switch (job.SaveAllPdf(*pdfTarget, request->PdfPath)) {
    case ReportPrintJob::Outcome::NothingToPrint:
        context.Out << "印刷するページがありません。PDFファイルは作りませんでした。\n";
        return 0;
    case ReportPrintJob::Outcome::NotStarted:
    case ReportPrintJob::Outcome::Failed:
        // The PDF way shows the job's own message, where the printer way has a fixed text naming
        // the printer.
        return CliViews::Refuse(context, job.Message());
    case ReportPrintJob::Outcome::Printed:
        break;
    }
    context.Out << job.PagesPrinted() << "ページをPDFファイルに出力しました: " << request->PdfPath << "\n";
    return 0;
}
