/*
 * Shows a report view, or one of the two lists of periods and dates, as text on the output stream
 * or as a file. The words are first parsed into a ViewRequest and checked, along with the target
 * file, and only then is the store opened. Views and lists take separate branches but meet again
 * as bytes in one Encoded, which is then streamed or written. An empty choice after the checks is
 * what marks the list branch.
 */
#include "cli/CliCommands.h"
#include "cli/CliViews.h"
#include "platform/OutputFileCheck.h"
#include "reports/PeriodList.h"
#include "reports/ReportExport.h"
#include "reports/ReportGridTsv.h"
#include "reports/WorkbookModule.h"
#include "store/StoreDb.h"
#include "store/StoreError.h"
#include "views/ReportViewTable.h"

#include <QCoreApplication>
#include <QStringDecoder>
#include <optional>

namespace {

QString ViewUsage() {
    // The text carries its own line end, so callers print it without adding one.
    return QStringLiteral("使い方: perukion-cli [--home DIR] view periods | dates YYYYMM | %1"
                          " [--format tsv|csv|xlsx] [--encoding utf-8|cp932] [--out FILE [--force]]\n")
        .arg(CliViews::ViewSyntaxes());
}

using ReportExport::Format;

// What the command line asked for. View keeps the words that name the view in their order,
// including the view's own flags, and an empty OutPath means the output stream.
struct ViewRequest {
    QStringList View;
    Format FileFormat = Format::Tsv;
    QString OutPath;
    bool Force = false;
};

// An empty result means that the options do not fit together, and the caller answers with the
// usage text. The words of the view itself are not judged here.
std::optional<ViewRequest> ParseRequest(const QStringList& arguments) {
    ViewRequest request;
    QString format = QStringLiteral("tsv");
    QString encoding;
    for (int index = 0; index < arguments.size(); ++index) {
        const QString& argument = arguments.at(index);
        // Options may stand between the view's words: "dates --format tsv 202401" still gives the
        // view "dates 202401".
        if (!argument.startsWith(QStringLiteral("--"))) {
            request.View.append(argument);
            continue;
        }
        if (argument == QStringLiteral("--force")) {
            request.Force = true;
            continue;
        }
        // A part of the view's name, not an option of the output.
        if (CliViews::IsViewFlag(argument)) {
            request.View.append(argument);
            continue;
        }
        // From here on an option needs a value, so a last word such as "--out" is refused, and so
        // is an unknown option.
        if (index + 1 >= arguments.size())
            return std::nullopt;
        // Moving the index on keeps the value from being read again as a word of the view. The
        // value is taken as it is, even if it begins with two hyphens.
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
    // Judged only after the loop, since the format and the encoding may come in either order. An
    // encoding goes with csv alone: csv without one means UTF-8, while tsv with "utf-8" is refused
    // although its text is UTF-8 anyway.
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
    // Without a file there is nothing that the flag could replace.
    if (request.Force && request.OutPath.isEmpty())
        return std::nullopt;
    return request;
}

// The last item gets a line end too, and an empty list gives an empty text rather than a blank
// line.
QString Lines(const QStringList& items) {
    QString text;
    for (const QString& item : items)
        text += item + u'\n';
    return text;
}

bool IsList(const QStringList& view) {
    // value(0) copes with a request without words, which then counts as a view and is left to
    // CliViews::Choose.
    return view.value(0) == QStringLiteral("periods") || view.value(0) == QStringLiteral("dates");
}

// The two lists of the report window's period selector, text only: nullopt once the error stream
// says why the words name neither.
std::optional<QStringList> ListWords(const CliContext& context, const ViewRequest& request) {
    // IsList must have been true for this request, because first() below needs at least one word.
    const QStringList& view = request.View;
    QString refusal;
    // The order of the tests guards the indexes: at(1) is read for dates only after the size test
    // before it. A surplus word after periods is caught early, so the last test concerns dates
    // alone: "dates 202401 x" reaches it and names "x".
    if (request.FileFormat != Format::Tsv)
        refusal = QStringLiteral("%1 は TSV でだけ表示できます。").arg(view.first());
    else if (view.first() == QStringLiteral("periods") && view.size() > 1)
        refusal = QStringLiteral("periods には余分な引数です: %1").arg(view.at(1));
    else if (view.first() == QStringLiteral("dates") && view.size() < 2)
        refusal = QStringLiteral("dates には年月 (YYYYMM) を指定してください。");
    else if (view.first() == QStringLiteral("dates") && !ViewWords::IsYearMonth(view.at(1)))
        refusal = QStringLiteral("年月が正しくありません（YYYYMM で指定してください）: %1").arg(view.at(1));
    else if (view.size() > 2)
        refusal = QStringLiteral("dates には余分な引数です: %1").arg(view.at(2));
    if (refusal.isEmpty())
        return view;
    context.Err << refusal << "\n" << ViewUsage();
    return std::nullopt;
}

// Throws StoreError.
QByteArray ListBytes(StoreDb& store, const QStringList& view) {
    // Relies on ListWords having accepted the words, as at(1) is read here without a size test.
    const QStringList items = view.first() == QStringLiteral("periods")
                                  ? ReportViewTable::PeriodItems(store)
                                  : PeriodList::MonthDates(store, PeriodList::MonthPattern(view.at(1)));
    return Lines(items).toUtf8();
}

// Whether the file may be written, once the error stream says why not.
bool MayWrite(const CliContext& context, const ViewRequest& request) {
    const OutputFileCheck::Result checked = OutputFileCheck(context.ProgramFolder).Check(request.OutPath);
    // A refused path stays refused with --force; the flag only lets an existing file be replaced.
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
    if (!request) {
        context.Err << ViewUsage();
        return 1;
    }
    // Stays empty for a list, and the code below tells the two branches apart by it.
    std::optional<ViewChoice> choice;
    if (IsList(request->View)) {
        if (!ListWords(context, *request))
            return 1;
    } else {
        choice = CliViews::Choose(context, request->View, ViewUsage());
        if (!choice)
            return 1;
    }
    // Only UTF-8 text goes to the output stream; other bytes need a file.
    const bool toStream = request->OutPath.isEmpty();
    if (toStream && (request->FileFormat == Format::Xlsx || request->FileFormat == Format::CsvCp932)) {
        context.Err << "この形式は --out FILE で保存してください。\n";
        return 1;
    }
    // Asked before the store is opened, so a path that cannot be used is reported without building
    // the report first.
    if (!toStream && !MayWrite(context, *request))
        return 1;
    const std::unique_ptr<StoreDb> store = CliViews::OpenStore(context);
    if (!store)
        return 1;
    ReportExport::Encoded encoded;
    if (choice) {
        const auto grid = CliViews::BuildGrid(context, *store, *choice);
        if (!grid)
            return 1;
        encoded = ReportExport::Encode(
            *grid, request->FileFormat, choice->Title(),
            WorkbookModule::Writer(WorkbookModule::PathFor(QCoreApplication::applicationDirPath())));
    } else {
        // Only the list branch throws StoreError by its own account, so it is caught here and
        // reported as a read error.
        try {
            encoded.Bytes = ListBytes(*store, request->View);
        } catch (const StoreError& error) {
            CliViews::ReportReadError(context, error);
            return 1;
        }
    }
    // Set only by a failed encoding; the list branch fills in the bytes alone and passes this
    // test.
    if (encoded.Message) {
        context.Err << encoded.Message->simplified() << "\n";
        return 1;
    }
    if (toStream) {
        // The byte-order mark stays, so that the stream holds what the file would.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
        // The bytes are decoded because the output stream takes text. Only the UTF-8 formats get
        // this far, as the others were turned away above.
        context.Out << QString(utf8(encoded.Bytes));
        context.Out.flush();
        return 0;
    }
    // WriteFile gives back a text only when it fails. Lists come through here as well, so "periods
    // --out FILE" writes the same bytes that the stream would show.
    if (const std::optional<QString> failure = ReportExport::WriteFile(request->OutPath, encoded.Bytes)) {
        context.Err << failure->simplified() << "\n";
        return 1;
    }
    return 0;
}
