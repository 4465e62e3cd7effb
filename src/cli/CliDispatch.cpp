/*
 * Finds the subcommand named on the command line, prepares the program folder for it and runs it.
 * One table holds the names, runners, help texts and needs, and the usage line, the help and the
 * lookup all read it. Run goes from the cheap refusals to the costly steps: arguments, folder,
 * store, private files, settings, and then the runner with a CliContext made of them. Paints and
 * NeedsWidgets look at the arguments alone, so they can be asked before an application object
 * exists.
 */
#include "cli/CliDispatch.h"
#include "cli/CliCommands.h"
#include "platform/PrivateFiles.h"
#include "platform/ProgramFolder.h"
#include "platform/ProgramFolderLocation.h"
#include "store/StoreNotices.h"
#include "views/ReportViewTable.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <algorithm>
#include <functional>
#include <vector>

namespace {

using Runner = std::function<int(const CliContext&, const QStringList&)>;

// A row of the table below, filled by position: the order of the fields matters, and a row that
// stops after Help gets Writes false and NeedsStore true.
struct Subcommand {
    QString Name;
    Runner Run;
    QString Help; // one line of --help
    // Writes into the program folder: its files are made private first, and a store of
    // another account is refused.
    bool Writes = false;
    // Uses the store: refused at once, saying where it looked and what to do, without one.
    bool NeedsStore = true;
};

// The report views that view, print and chart take, from the table of views.
QString ViewKinds() {
    // The help texts put the kinds inside brackets as a list, where commas read better than the
    // bars of a usage line.
    return ReportViewTable::Syntaxes().replace(QStringLiteral(" | "), QStringLiteral(", "));
}

// Every subcommand of the tool, in the order --help lists them.
const std::vector<Subcommand>& Subcommands() {
    // Built on the first call and kept, so iterators and references into it stay valid. The
    // booleans at the end of a row are Writes and NeedsStore: init has true and false, as it
    // writes the folder but must run without a store. A null runner marks the two rows that Run
    // handles itself, chart and where.
    static const std::vector<Subcommand> subcommands{
        {QStringLiteral("init"), RunInitCommand,
         QStringLiteral("データ保管用ファイルのないフォルダに、空のデータ保管用ファイルを作ります。"), true,
         false},
        {QStringLiteral("import"), RunImportCommand,
         QStringLiteral(
             "[--force] --date yyyy/mm/dd ファイル: A8ネットの速報を確認し、dl.csv に写して読み込みます"
             "（同じファイルや古い日付の速報は --force のときだけ）。"),
         true},
        {QStringLiteral("undo"), RunUndoCommand,
         QStringLiteral("[--yes]: 取り消していない最新の読込みを取り消します（--yes がなければ確認だけ）。"),
         true},
        {QStringLiteral("imports"), RunImportsCommand,
         QStringLiteral("読込みの記録を、新しいものから TSV で表示します。")},
        {QStringLiteral("backups"), RunBackupsCommand,
         QStringLiteral("データ保管用ファイルのバックアップを、新しいものから TSV で表示します。")},
        {QStringLiteral("backup"), RunBackupCommand,
         QStringLiteral("今日のバックアップがまだなければ、データ保管用ファイルのバックアップを作ります"
                        "（読込みなどの変更のあとは、自動で作ります）。"),
         true},
        {QStringLiteral("restore"), RunRestoreCommand,
         QStringLiteral("ファイル|--latest: バックアップを検査して、データ保管用ファイルとして戻します"
                        "（今のファイルはバックアップのフォルダに残します）。")},
        {QStringLiteral("view"), RunViewCommand,
         QStringLiteral(
             "種類 [引数] [--format tsv|csv|xlsx] [--encoding utf-8|cp932] [--out ファイル]: "
             "売上表を TSV で表示するか、CSV・Excel ファイルに保存します（periods, dates YYYYMM, %1）。")
             .arg(ViewKinds())},
        {QStringLiteral("print"), RunPrintCommand,
         QStringLiteral(
             "種類 [引数] [--paper A4|B5] [--orientation portrait|landscape] --pdf ファイル | --printer "
             "名前: 売上表を PDF ファイルかプリンタに印刷します（%1）。")
             .arg(ViewKinds())},
        // Given by the tool's own program, which links Qt Charts.
        {QStringLiteral("chart"), nullptr,
         QStringLiteral(
             "種類 [引数] --png ファイル [--size 幅x高さ]: 売上表のグラフを PNG 画像に保存します（%1）。")
             .arg(ViewKinds())},
        {QStringLiteral("endings"), RunEndingsCommand,
         QStringLiteral("seen プログラムID | seen --all: 終了・変更のお知らせを確認済みにします。"), true},
        {QStringLiteral("rename"), RunRenameCommand,
         QStringLiteral("プログラムID 名前: 広告の表示名を変えます。"), true},
        {QStringLiteral("import-other"), RunImportOtherCommand,
         QStringLiteral(
             "サービス ファイル [--force]: 他サービスの成果ファイルを、保存した列の割当てで読み込みます。"),
         true},
        {QStringLiteral("mapping"), RunMappingCommand,
         QStringLiteral("サービス ファイル [--date 見出し …]: "
                        "他サービスのファイルの列の割当てを表示または保存します。"),
         true},
        {QStringLiteral("secrets"), RunSecretsCommand,
         QStringLiteral("[move-to-keyring|move-to-store]: ログインのパスワードの保管場所を表示し、"
                        "キーリングとデータ保管用ファイルの間で移します。"),
         true},
        {QStringLiteral("fetch"), RunFetchCommand,
         QStringLiteral(
             "[--force]: 見えないブラウザでA8ネットにログインして速報をダウンロードし、読み込みます"
             "（新しい速報がなければ何もしません）。"),
         true},
        {QStringLiteral("schedule"), RunScheduleCommand,
         QStringLiteral("[on [--at HH:MM] | off]: 毎日の速報の取込み（systemd のユーザータイマー）を設定・"
                        "解除・表示します。"),
         false, false},
        // Answered from the folder's location itself, before any settings are read.
        {QStringLiteral("where"), nullptr,
         QStringLiteral("使っているプログラムのフォルダと、その理由を表示します。"), false, false},
    };
    return subcommands;
}

// The one name whose runner comes from the caller; Run, Paints and NeedsWidgets all ask here, so
// they agree on it.
bool IsChart(const QString& name) {
    return name == QStringLiteral("chart");
}

// Takes the names from the table, so a new row shows up here without further work.
void Usage(QTextStream& err) {
    QStringList names;
    for (const Subcommand& subcommand : Subcommands())
        names << subcommand.Name;
    err << "使い方: perukion-cli [--home DIR] " << names.join(u'|') << " ...\n";
}

void Help(QTextStream& out) {
    out << "使い方: perukion-cli [--home DIR] サブコマンド [引数]\n"
        << "        perukion-cli --help | --version\n\n"
        << "サブコマンド:\n";
    // The longest name sets the column: import-other has 12 letters, so names are padded to 14,
    // and with the two leading spaces each help text starts after 16 characters.
    qsizetype width = 0;
    for (const Subcommand& subcommand : Subcommands())
        width = std::max(width, subcommand.Name.size());
    for (const Subcommand& subcommand : Subcommands())
        out << "  " << subcommand.Name.leftJustified(width + 2) << subcommand.Help << "\n";
    out << "\n終了コード: 0 完了、1 断った（理由を標準エラー出力に表示）、"
           "2 fetch でログインやダウンロードができなかった\n";
}

// The arguments after an optional --home DIR; false when --home has no folder.
bool SplitHome(QStringList arguments, QString& home, QStringList& rest) {
    // --home counts only as the very first argument. From "--home D view periods" home becomes D
    // and rest becomes "view periods"; from "--home D" alone rest is empty and the result still
    // true, so callers test rest as well.
    if (!arguments.isEmpty() && arguments.first() == QStringLiteral("--home")) {
        if (arguments.size() < 2)
            return false;
        home = arguments.at(1);
        arguments = arguments.mid(2);
    }
    rest = arguments;
    return true;
}

// Prints the folder on the first line and the reason on the next, so a script can read the first
// line alone. It needs neither settings nor a store.
int Where(const ProgramFolderLocation& location, const QStringList& arguments, QTextStream& out,
          QTextStream& err) {
    if (!arguments.isEmpty()) {
        err << "使い方: perukion-cli [--home DIR] where\n";
        return 1;
    }
    out << location.Folder << "\n" << location.Describe() << "\n";
    return 0;
}

// Empty when --home has no folder or no subcommand follows. Paints and NeedsWidgets then answer
// false, and Run is left to show the usage.
QString SubcommandName(const QStringList& arguments) {
    QString home;
    QStringList rest;
    return SplitHome(arguments, home, rest) && !rest.isEmpty() ? rest.first() : QString();
}

} // namespace

namespace CliDispatch {

// Print and chart; a name that is unknown or absent gives false.
bool Paints(const QStringList& arguments) {
    const QString name = SubcommandName(arguments);
    return name == QStringLiteral("print") || IsChart(name);
}

// Narrower than Paints: what is true here is true there as well, but print needs no widgets.
bool NeedsWidgets(const QStringList& arguments) {
    return IsChart(SubcommandName(arguments));
}

// Returns the runner's exit code unchanged, such as the 2 that the help text describes for fetch.
// Refusals made here return 1 and write to err only.
int Run(const QStringList& arguments, const QString& toolFolder, QTextStream& out, QTextStream& err,
        const std::map<QString, Command>& widgetCommands) {
    QString home;
    QStringList rest;
    // Recognised only as the sole argument. Behind --home, or with another word after it, --help
    // is looked up as a subcommand, is not found and ends in the usage with 1.
    if (arguments == QStringList{QStringLiteral("--help")}) {
        Help(out);
        return 0;
    }
    if (arguments == QStringList{QStringLiteral("--version")}) {
        out << "perukion-cli " << PERUKION_VERSION << "\n";
        return 0;
    }
    if (!SplitHome(arguments, home, rest) || rest.isEmpty()) {
        Usage(err);
        return 1;
    }
    const auto& subcommands = Subcommands();
    const auto command =
        std::find_if(subcommands.begin(), subcommands.end(),
                     [&](const Subcommand& subcommand) { return subcommand.Name == rest.first(); });
    if (command == subcommands.end()) {
        Usage(err);
        return 1;
    }
    Runner run = command->Run;
    // The table's own runner for chart is null, so it must be replaced before the test for an
    // empty runner below. A caller that passes no chart command gets the usage, as for an unknown
    // name.
    if (IsChart(command->Name)) {
        const auto given = widgetCommands.find(command->Name);
        if (given == widgetCommands.end()) {
            Usage(err);
            return 1;
        }
        run = given->second;
    }
    const ProgramFolderLocation location = ProgramFolderLocation::ForThisProgram(home, toolFolder);
    // Chart has its runner by now, so where is the one row left without one. Another row with a
    // null runner would end up here too and print the folder.
    if (!run)
        return Where(location, rest.mid(1), out, err);
    const QString folder = location.Folder;
    // Ahead of the steps that touch the folder, so a mistyped --home is refused before files are
    // secured or settings read. The notice's line breaks become spaces to keep it on one line.
    if (command->NeedsStore && !QFileInfo::exists(ProgramFolder::StorePath(folder))) {
        err << QString(StoreNotices::MissingForTool(folder))
                   .replace(QStringLiteral("\r\n"), QStringLiteral(" "))
            << "\n";
        return 1;
    }
    // Texts that come through the callback are notices, and the command goes on after them; a
    // returned text is a refusal. The callback's second argument is not used here.
    if (command->Writes) {
        const std::optional<QString> foreignStore =
            PrivateFiles::SecureAndTell(folder, [&err](const QString& text, bool) {
                err << QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")) << "\n";
            });
        if (foreignStore) {
            err << QString(*foreignStore).replace(QStringLiteral("\r\n"), QStringLiteral("\n")) << "\n";
            return 1;
        }
        // Out now: on a terminal the notice comes before the command's own lines, as it happened.
        err.flush();
    }
    // The settings are read only after the folder has passed the checks above. The context holds
    // references to out and err, so both streams must outlive the run; the clock stays the
    // system's by default.
    CliContext context{folder, Settings::Load(folder), out, err};
    // Only when this process is the tool itself, judged by the file name, can it be started again
    // for a background backup. Inside another program ToolPath stays empty, and BackupAtEnd makes
    // the copy in the process. applicationFilePath needs an application object to exist.
    if (QFileInfo(QCoreApplication::applicationFilePath())
            .fileName()
            .startsWith(QStringLiteral("perukion-cli")))
        context.ToolPath = QCoreApplication::applicationFilePath();
    // The runner gets the words after its own name, without --home.
    return run(context, rest.mid(1));
}

} // namespace CliDispatch
