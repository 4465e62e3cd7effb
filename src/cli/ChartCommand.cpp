/*
 * Turns a view into a PNG file: the arguments are parsed into a request, the view and the output
 * path are checked, and only then is the store opened, the grid built and the chart drawn from it.
 * Every refusal before the writing leaves the output file untouched. CliViews does the parts
 * shared with the other view commands and writes its own error texts, so a failed call there just
 * ends the command with 1.
 */
#include "cli/ChartCommand.h"

#include "charts/ChartData.h"
#include "charts/ChartImage.h"
#include "cli/CliViews.h"
#include "platform/OutputFileCheck.h"
#include "reports/ReportExport.h"
#include "store/StoreDb.h"

#include <QRegularExpression>
#include <optional>

namespace {

// Ends with a line feed of its own, as it is written to the error stream unchanged, also by
// CliViews::Choose.
QString ChartUsage() {
    return QStringLiteral("使い方: perukion-cli [--home DIR] chart %1 --png FILE [--size WxH] [--force]\n")
        .arg(CliViews::ViewSyntaxes());
}

// Within what a screen and a printed page would want, so that a slip does not ask for gigabytes.
constexpr int SmallestSide = 100;
constexpr int LargestSide = 8000;

// The parsed arguments, with the defaults for what was not given. An empty PngPath means that
// --png is missing.
struct ChartRequest {
    QStringList View;
    QString PngPath;
    QSize Size{1000, 700};
    bool Force = false;
};

// "1000x700" gives 1000 by 700; "50x700" fits the pattern but is below the smallest side. At most
// five digits are matched, so toInt cannot overflow before the range is tested.
std::optional<QSize> ParseSize(const QString& text) {
    static const QRegularExpression size(QStringLiteral("^([0-9]{1,5})x([0-9]{1,5})$"));
    const QRegularExpressionMatch match = size.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const int width = match.captured(1).toInt();
    const int height = match.captured(2).toInt();
    // Both limits are allowed values. The largest picture, 8000 by 8000, has 64 million pixels, or
    // 256 million bytes at four bytes a pixel.
    if (width < SmallestSide || height < SmallestSide || width > LargestSide || height > LargestSide)
        return std::nullopt;
    return QSize(width, height);
}

// Sorts the words into the view's name, kept in their order, and the output options, which may
// stand anywhere among them. Whether the view words make sense is left to CliViews::Choose. An
// option given twice keeps its last value.
std::optional<ChartRequest> ParseRequest(const QStringList& arguments) {
    ChartRequest request;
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
        // Has to come before the options that take a value: a flag such as --years would otherwise
        // swallow the word after it and then be refused as unknown.
        if (CliViews::IsViewFlag(argument)) { // a part of the view's name
            request.View.append(argument);
            continue;
        }
        if (index + 1 >= arguments.size())
            return std::nullopt;
        // Moving index on here keeps the loop from reading the value again as a word of the view.
        const QString value = arguments.at(++index);
        if (argument == QStringLiteral("--png")) {
            request.PngPath = value;
        } else if (argument == QStringLiteral("--size")) {
            const auto size = ParseSize(value);
            if (!size)
                return std::nullopt;
            request.Size = *size;
        } else {
            return std::nullopt;
        }
    }
    if (request.PngPath.isEmpty())
        return std::nullopt;
    return request;
}

} // namespace

int RunChartCommand(const CliContext& context, const QStringList& arguments) {
    const auto request = ParseRequest(arguments);
    if (!request) {
        context.Err << ChartUsage();
        return 1;
    }
    auto choice = CliViews::Choose(context, request->View, ChartUsage());
    if (!choice)
        return 1;
    const OutputFileCheck::Result checked = OutputFileCheck(context.ProgramFolder).Check(request->PngPath);
    if (checked.Kind == OutputFileCheck::Verdict::Refused) {
        // simplified turns the line breaks of a message box text into single spaces, so the path
        // follows on the same line.
        context.Err << checked.Message.simplified() << ": " << request->PngPath << "\n";
        return 1;
    }
    if (checked.Kind == OutputFileCheck::Verdict::Existing && !request->Force) {
        context.Err << "ファイルがすでにあります。置き換えるときは --force を付けてください: "
                    << request->PngPath << "\n";
        return 1;
    }
    const std::unique_ptr<StoreDb> store = CliViews::OpenStore(context);
    if (!store)
        return 1;
    const auto grid = CliViews::BuildGrid(context, *store, *choice);
    if (!grid)
        return 1;
    // Title is asked for after BuildGrid, which takes the choice by non-const reference and may
    // complete it with the store's name for the period.
    const ChartData chart = ReportChartData::For(*grid, choice->Title(), choice->Chart(*grid));
    if (const std::optional<QString> failure =
            ReportExport::WriteFile(request->PngPath, ChartImage::Png(chart, request->Size))) {
        context.Err << failure->simplified() << "\n";
        return 1;
    }
    // A chart without data is still saved and counts as done; the extra line tells the user why
    // the picture is empty.
    if (chart.IsEmpty())
        context.Out << ReportChartData::NoData << "\n";
    context.Out << "グラフを保存しました: " << request->PngPath << "\n";
    return 0;
}
