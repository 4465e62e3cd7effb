#pragma once

#include "cli/CliCommands.h"
#include "reports/ReportGrid.h"
#include "views/ViewChoice.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class SingleCopyLock;
class StoreDb;
class StoreError;

// What the view, print and chart commands share: the words that name a view, the store they read,
// and the refusals of every subcommand.
namespace CliViews {

// A word that belongs to the view's name rather than to the output: a view's flag ("--years").
bool IsViewFlag(const QString& word);
// Every view's spelling, for a usage line.
QString ViewSyntaxes();
// The view the words name, or nullopt once the error stream says which word is at fault and how
// the command is used.
std::optional<ViewChoice> Choose(const CliContext& context, const QStringList& words, const QString& usage);
// The grid of the view as the report window shows it, with the period named as the store names it,
// or nullopt once the error stream says why.
std::optional<ReportGrid> BuildGrid(const CliContext& context, StoreDb& store, ViewChoice& choice);

// The store of the program folder, or null once the error stream says why.
std::unique_ptr<StoreDb> OpenStore(const CliContext& context);
// A message written for a message box, with CR LF between its lines, as terminal lines: LF
// between them and after the last.
QString TerminalLines(QString text);
// Writes a refusal to the error stream as one line (a message box's lines joined) and returns the
// exit code of a refusal, 1.
int Refuse(const CliContext& context, const QString& text);
// Why a subcommand that writes the store cannot while another copy holds the program's lock: the
// program or another perukion-cli; cannot names what it cannot do ("広告名を変更できません").
QString HeldLockText(const SingleCopyLock& lock, const QString& cannot);
// Tells the error stream that the store failed while a view was read.
void ReportReadError(const CliContext& context, const StoreError& error);

} // namespace CliViews
