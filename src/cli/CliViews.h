#pragma once

#include "cli/CliCommands.h"
#include "program/Settings.h"
#include "reports/ReportGrid.h"

#include <QString>
#include <QStringList>
#include <memory>

class StoreDb;
class StoreError;

// What the view and print commands share: the checks of their arguments, the store they read
// and the grids that the report window's own view builders make.
namespace CliViews {

// Six digits, yyyymm.
bool IsYearMonth(const QString& text);
// yyyy/mm/dd.
bool IsDate(const QString& text);
// A grid view with its argument: months, programs, month-days yyyymm, month-programs yyyymm,
// day yyyy/mm/dd, or endings with --all for the marked ones too.
bool IsGridView(const QStringList& view);
// The grid of a view that IsGridView accepts, as the report window shows it; throws StoreError.
ReportGrid BuildGrid(StoreDb& store, const QStringList& view, const EndingRules& endings);
// What names the view, as the report window's selections would: "月ごとの合計",
// "2005年01月 この月の合計", "2005年01月 2005/01/17".
QString Title(const QStringList& view);

// The store of the program folder, or null once the error stream says why.
std::unique_ptr<StoreDb> OpenStore(const CliContext& context);
// A message written for a message box, with CR LF between its lines, as terminal lines: LF
// between them and after the last.
QString TerminalLines(QString text);
// Writes a refusal to the error stream as one line (a message box's lines joined) and returns the
// exit code of a refusal, 1.
int Refuse(const CliContext& context, const QString& text);
// Tells the error stream that the store failed while a view was read.
void ReportReadError(const CliContext& context, const StoreError& error);

} // namespace CliViews
