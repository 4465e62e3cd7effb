#include "cli/CliCommands.h"
#include "cli/CliViews.h"
#include "platform/OutputFileCheck.h"
#include "reports/PeriodList.h"
#include "reports/ReportExport.h"
#include "reports/ReportGridTsv.h"
#include "reports/WorkbookModule.h"
#include "store/StoreDb.h"
#include "store/StoreError.h"

#include <QCoreApplication>
#include <QStringDecoder>
#include <optional>

namespace {

const char* const ViewUsage =
    "使い方: perukion-cli [--home DIR] view periods | dates YYYYMM | months | programs"
    " | month-days YYYYMM | month-programs YYYYMM | day YYYY/MM/DD | services [--years]"
    " | service-month SERVICE YYYYMM | endings [--all]"
    " [--format tsv|csv|xlsx] [--encoding utf-8|cp932] [--out FILE [--force]]\n";

using ReportExport::Format;

struct ViewRequest {
    QStringList View;
    Format FileFormat = Format::Tsv;
    QString OutPath;
    bool Force = false;
};

std::optional<ViewRequest> ParseRequest(const QStringList& arguments) {
    ViewRequest request;
    QString format = QStringLiteral("tsv");
    QString encoding;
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
        // A part of the services or endings view's name, not an option of the output.
        if (argument == QStringLiteral("--years") || argument == QStringLiteral("--all")) {
            request.View.append(argument);
            continue;
        }
        if (index + 1 >= arguments.size())
            return std::nullopt;
        const QString value = arguments.at(++index);
        if (argument == QStringLiteral("--format"))
            format = value;
        else if (argument == QStringLiteral("--encoding"))
            encoding = value;
        else if (argument == QStringLiteral("--out"))
            request.OutPath = value;
        else
            return std::nullopt;
    }
    if (format == QStringLiteral("tsv") && encoding.isEmpty())
        request.FileFormat = Format::Tsv;
    else if (format == QStringLiteral("csv") && (encoding.isEmpty() || encoding == QStringLiteral("utf-8")))
        request.FileFormat = Format::CsvUtf8;
    else if (format == QStringLiteral("csv") && encoding == QStringLiteral("cp932"))
        request.FileFormat = Format::CsvCp932;
    else if (format == QStringLiteral("xlsx") && encoding.isEmpty())
        request.FileFormat = Format::Xlsx;
    else
        return std::nullopt;
    if (request.Force && request.OutPath.isEmpty())
        return std::nullopt;
    return request;
}

QString Lines(const QStringList& items) {
    QString text;
    for (const QString& item : items)
        text += item + u'\n';
    return text;
}

// The two lists of the report window's period selector, then the grid views; the lists are
// text only.
bool IsKnownView(const ViewRequest& request) {
    const QStringList& view = request.View;
    const QString kind = view.value(0);
    if (kind == QStringLiteral("periods") || kind == QStringLiteral("dates")) {
        if (request.FileFormat != Format::Tsv)
            return false;
        return kind == QStringLiteral("periods") ? view.size() == 1
                                                 : view.size() == 2 && CliViews::IsYearMonth(view.at(1));
    }
    return CliViews::IsGridView(view);
}

// Throws StoreError.
ReportExport::Encoded ViewBytes(StoreDb& store, const ViewRequest& request, const EndingRules& endings) {
    const QStringList& view = request.View;
    const QString& kind = view.first();
    if (kind == QStringLiteral("periods"))
        return {Lines(PeriodList::Items(store)).toUtf8(), QString()};
    if (kind == QStringLiteral("dates"))
        return {Lines(PeriodList::MonthDates(store, PeriodList::MonthPattern(view.at(1)))).toUtf8(),
                QString()};
    return ReportExport::Encode(
        CliViews::BuildGrid(store, view, endings), request.FileFormat, CliViews::Title(view),
        WorkbookModule::Writer(WorkbookModule::PathFor(QCoreApplication::applicationDirPath())));
}

// Whether the file may be written, once the error stream says why not.
bool MayWrite(const CliContext& context, const ViewRequest& request) {
    const OutputFileCheck::Result checked = OutputFileCheck(context.ProgramFolder).Check(request.OutPath);
    if (checked.Kind == OutputFileCheck::Verdict::Refused) {
        context.Err << checked.Message.simplified() << ": " << request.OutPath << "\n";
        return false;
    }
    if (checked.Kind == OutputFileCheck::Verdict::Existing && !request.Force) {
        context.Err << "ファイルがすでにあります。置き換えるときは --force を付けてください: "
                    << request.OutPath << "\n";
        return false;
    }
    return true;
}

} // namespace

int RunViewCommand(const CliContext& context, const QStringList& arguments) {
    const auto request = ParseRequest(arguments);
    if (!request || !IsKnownView(*request)) {
        context.Err << ViewUsage;
        return 1;
    }
    // Only UTF-8 text goes to the output stream; other bytes need a file.
    const bool toStream = request->OutPath.isEmpty();
    if (toStream && (request->FileFormat == Format::Xlsx || request->FileFormat == Format::CsvCp932)) {
        context.Err << "この形式は --out FILE で保存してください。\n";
        return 1;
    }
    if (!toStream && !MayWrite(context, *request))
        return 1;
    const std::unique_ptr<StoreDb> store = CliViews::OpenStore(context);
    if (!store)
        return 1;
    ReportExport::Encoded encoded;
    try {
        encoded = ViewBytes(*store, *request, context.AppSettings.Endings);
    } catch (const StoreError& error) {
        CliViews::ReportReadError(context, error);
        return 1;
    }
    if (!encoded.Error.isEmpty()) {
        context.Err << encoded.Error.simplified() << "\n";
        return 1;
    }
    if (toStream) {
        // The byte-order mark stays, so that the stream holds what the file would.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
        context.Out << QString(utf8(encoded.Bytes));
        context.Out.flush();
        return 0;
    }
    const QString failure = ReportExport::WriteFile(request->OutPath, encoded.Bytes);
    if (!failure.isEmpty()) {
        context.Err << failure.simplified() << "\n";
        return 1;
    }
    return 0;
}
