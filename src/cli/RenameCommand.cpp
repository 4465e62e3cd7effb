/*
 * Checks the new name, takes the lock, opens the store and saves the name for one program. The
 * check comes first, so a refused name touches neither the lock nor the store. What is saved is
 * the name from the check's outcome, not the argument as typed.
 */
#include "adnames/ProgramNameRule.h"
#include "adnames/ProgramRecords.h"
#include "cli/CliCommands.h"
#include "cli/CliStore.h"
#include "cli/CliViews.h"
#include "platform/ProgramFolder.h"
#include "platform/SingleCopyLock.h"
#include "store/StoreDb.h"
#include "store/StoreError.h"

// Gives a program a display name by the same rules as the ad-name window.
int RunRenameCommand(const CliContext& context, const QStringList& arguments) {
    if (arguments.size() != 2) {
        context.Err << "使い方: perukion-cli [--home DIR] rename PROID NAME\n";
        return 1;
    }
    const QString& proId = arguments.at(0);
    const ProgramNameRule::Outcome outcome = ProgramNameRule::Check(proId, arguments.at(1));
    if (outcome.Refused)
        return CliViews::Refuse(context, outcome.Refused->Text);
    // The program and the tool never write the store at the same time.
    SingleCopyLock lock(context.ProgramFolder);
    if (!lock.TryAcquire())
        return CliViews::Refuse(context,
                                CliViews::HeldLockText(lock, QStringLiteral("広告名を変更できません")));
    StoreDb::OpenResult opened = CliStore::Open(context);
    if (!opened.Store)
        return CliViews::Refuse(context, StoreDb::DescribeOpenFailure(opened));
    // Declared last of the three, so its destructor runs before the store is closed and the lock
    // let go, also when saving fails.
    const CliStore::BackupAtEnd backup(context, *opened.Store);
    try {
        // False means that no such program is registered; trouble with the store itself arrives as
        // a StoreError instead.
        if (!ProgramRecords::StoreName(*opened.Store, proId, outcome.Name)) {
            context.Err << "その広告は登録されていません: " << proId << "\n";
            return 1;
        }
    } catch (const StoreError& error) {
        return CliViews::Refuse(context,
                                QStringLiteral("広告名を保存できませんでした。\r\n") + error.Message());
    }
    context.Out << "広告名を変更しました: " << proId << "\n";
    return 0;
}
