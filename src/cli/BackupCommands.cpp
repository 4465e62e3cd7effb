/*
 * Lists, makes and restores the store's backups from the command line, leaving the copying itself
 * to StoreBackup. The backup command runs in two ways: typed by the user, or started in the
 * background by CliStore's BackupAtEnd, which hands on its lock and later passes on what went
 * wrong. Restoring holds the program's lock from before a file is chosen until the restored store
 * has been opened.
 */
#include "cli/CliCommands.h"
#include "cli/CliStore.h"
#include "cli/CliViews.h"
#include "platform/DetachedProcess.h"
#include "platform/ProgramFolder.h"
#include "platform/SingleCopyLock.h"
#include "store/BackupLock.h"
#include "store/StoreBackup.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The words of the Kind column. LeftoverCopy leaves the switch and takes the return below it,
// which also gives a value outside the enum a text.
QString KindText(StoreBackup::Kind kind) {
    switch (kind) {
    case StoreBackup::Kind::Daily:
        return QStringLiteral("daily");
    case StoreBackup::Kind::BeforeUpgrade:
        return QStringLiteral("before-upgrade");
    case StoreBackup::Kind::BeforeSwitch:
        return QStringLiteral("before-switch");
    case StoreBackup::Kind::KeptAtRestore:
        return QStringLiteral("kept-at-restore");
    case StoreBackup::Kind::LeftoverCopy:
        break;
    }
    return QStringLiteral("leftover-copy");
}

} // namespace

// The backups as TSV, a header row first, newest first.
int RunBackupsCommand(const CliContext& context, const QStringList& arguments) {
    if (!arguments.isEmpty())
        return CliViews::Refuse(context, QStringLiteral("使い方: perukion-cli [--home DIR] backups"));
    context.Out << "MadeAt\tKind\tBytes\tNewestReport\tFile\n";
    for (const StoreBackup::Entry& entry : StoreBackup::List(context.ProgramFolder)) {
        // One row for each backup, its fields joined by tabs in the order of the header row above;
        // a new column has to be added in both places.
        context.Out << QStringList{entry.Made.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")),
                                   KindText(entry.Of), QString::number(entry.Size),
                                   StoreBackup::NewestImport(entry.Path), entry.Path}
                           .join(u'\t')
                    << "\n";
    }
    return 0;
}

// The day's backup unless one was made today. The tool's own writing commands start it with
// --in-background in a process of its own, so that none of them waits for the copy: it then gives
// way to the user's work and keeps a problem for the next command to say.
int RunBackupCommand(const CliContext& context, const QStringList& arguments) {
    // The whole list is compared, so the flag counts only when it stands alone; together with
    // another word it falls through to the usage text.
    const bool background = arguments == QStringList{QStringLiteral("--in-background")};
    if (!arguments.isEmpty() && !background)
        return CliViews::Refuse(context,
                                QStringLiteral("使い方: perukion-cli [--home DIR] backup [--in-background]"));
    // Started by a writing command, which handed on its hold of the backup lock.
    std::optional<BackupLock> held;
    // emplace runs only for a background start: a copy started by hand leaves held empty and gives
    // Daily a null lock further down. Without the handed-on hold the process ends here, before it
    // opens the store.
    if (background && !held.emplace(DetachedProcess::HandedOn).Held())
        return 1;
    // Before the store is opened, so that the opening and the copy both run after the process has
    // given way.
    if (background)
        DetachedProcess::GiveWay();
    StoreDb::OpenResult opened = CliStore::Open(context);
    if (!opened.Store)
        return CliViews::Refuse(context, StoreDb::DescribeOpenFailure(opened));
    const Settings& settings = context.AppSettings;
    // Holds a text only when something went wrong. The retention numbers for days, weeks and
    // months come from the settings, in that order.
    const std::optional<QString> problem =
        StoreBackup::Daily(*opened.Store, context.ProgramFolder,
                           {settings.BackupDays, settings.BackupWeeks, settings.BackupMonths}, context.Now(),
                           held ? &*held : nullptr);
    // Nobody may be reading the background process's error stream, so its problem goes into the
    // store, where the next BackupAtEnd takes it out and writes it. Started by hand, the command
    // says it at once.
    if (problem && background)
        StoreBackup::KeepUntold(*opened.Store, *problem);
    else if (problem)
        context.Err << QString(*problem).replace(QStringLiteral("\r\n"), QStringLiteral("\n")) << "\n";
    // The exit code comes from what is in the list, not from problem: a daily backup made today
    // gives its path and 0, even when Daily reported something. Copies of another kind made today,
    // such as before-upgrade, do not count.
    for (const StoreBackup::Entry& entry : StoreBackup::List(context.ProgramFolder)) {
        if (entry.Of == StoreBackup::Kind::Daily && entry.Made.date() == context.Now().date()) {
            context.Out << entry.Path << "\n";
            return 0;
        }
    }
    return 1;
}

// Puts a backup in place of the store, never while the program runs.
int RunRestoreCommand(const CliContext& context, const QStringList& arguments) {
    if (arguments.size() != 1)
        return CliViews::Refuse(
            context, QStringLiteral("使い方: perukion-cli [--home DIR] restore ファイル|--latest"));
    // A local of the whole function, so the lock outlives the check, the replacement and the
    // opening at the end.
    SingleCopyLock lock(context.ProgramFolder);
    if (!lock.TryAcquire()) {
        // Two different failures: the lock could not be taken at all, which FailureText explains,
        // or another copy has it, which the user can end by closing the program.
        if (!lock.HeldByAnotherCopy())
            return CliViews::Refuse(context, lock.FailureText());
        return CliViews::Refuse(context,
                                QStringLiteral("ペルキオンが起動中のため、戻せません。"
                                               "ペルキオンを終了してから、もう一度実行してください。"));
    }
    const QString password = context.AppSettings.DatabasePassword;
    QString chosen;
    if (arguments.first() == QStringLiteral("--latest")) {
        for (const StoreBackup::Entry& entry : StoreBackup::List(context.ProgramFolder)) {
            // Check gives a text for a backup that cannot be used and nothing for a good one. The
            // list is newest first, so if the newest fails and the second passes, the second is
            // chosen and older ones are not read.
            if (!StoreBackup::Check(entry.Path, password)) {
                chosen = entry.Path;
                break;
            }
        }
        if (chosen.isEmpty())
            return CliViews::Refuse(context, QStringLiteral("使えるバックアップがありません。"));
    } else {
        // A relative name is taken from the current directory. Only its existence is tested here;
        // the refusal repeats the name as the user typed it.
        chosen = QFileInfo(arguments.first()).absoluteFilePath();
        if (!QFileInfo(chosen).isFile())
            return CliViews::Refuse(
                context, QStringLiteral("バックアップのファイルがありません: %1").arg(arguments.first()));
    }
    if (const std::optional<QString> failed =
            StoreBackup::Restore(context.ProgramFolder, chosen, password, context.Now()))
        return CliViews::Refuse(context, *failed);
    // Opening the restored store at once shows whether it can be used before success is reported.
    // A refusal from here on comes after the files have been exchanged.
    StoreDb::OpenResult opened = CliStore::Open(context);
    if (!opened.Store)
        return CliViews::Refuse(context, StoreDb::DescribeOpenFailure(opened));
    // Both paths go into one arg call, which fills the places in a single pass; with two calls, a
    // "%2" inside the first path would be replaced by the second.
    context.Out << QStringLiteral("%1 から戻しました。今までのデータ保管用ファイルは %2 に残しました。\n")
                       .arg(QDir::toNativeSeparators(chosen),
                            QDir::toNativeSeparators(StoreBackup::Folder(context.ProgramFolder)));
    return 0;
}
