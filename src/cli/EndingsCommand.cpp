/*
 * Takes the single-copy lock, opens the store, lists the endings under the current settings, picks
 * the ones to mark and hands them over in one call. Wrong arguments end the command before the
 * lock is taken, and a failure at any later step returns before the success line is written. The
 * lock is declared before the store, so it is let go only after the store has been closed.
 */
#include "cli/CliCommands.h"
#include "cli/CliStore.h"
#include "cli/CliViews.h"
#include "endings/EndingList.h"
#include "endings/EndingMarks.h"
#include "platform/SingleCopyLock.h"
#include "store/StoreDb.h"
#include "store/StoreError.h"

// Marks endings 確認済み, one program's or every one not yet marked, as the endings window's button does.
int RunEndingsCommand(const CliContext& context, const QStringList& arguments) {
    if (arguments.size() != 2 || arguments.at(0) != QStringLiteral("seen")) {
        context.Err << "使い方: perukion-cli [--home DIR] endings seen PROID|--all\n";
        return 1;
    }
    const QString& which = arguments.at(1);
    // The program and the tool never write the store at the same time.
    SingleCopyLock lock(context.ProgramFolder);
    if (!lock.TryAcquire())
        return CliViews::Refuse(context,
                                CliViews::HeldLockText(lock, QStringLiteral("確認済みにできません")));
    StoreDb::OpenResult opened = CliStore::Open(context);
    if (!opened.Store)
        return CliViews::Refuse(context, StoreDb::DescribeOpenFailure(opened));
    try {
        const QList<Ending> endings = EndingList(*opened.Store, context.AppSettings.Endings).All();
        QList<Ending> chosen;
        if (which == QStringLiteral("--all")) {
            chosen = EndingList::Unmarked(endings);
        } else {
            // Endings that already carry the mark are chosen too, unlike with --all, so naming the
            // same program again succeeds and counts them.
            for (const Ending& ending : endings) {
                if (ending.ProID == which)
                    chosen.append(ending);
            }
            // Only a named program is refused for want of a match; --all with nothing left goes on
            // with an empty list.
            if (chosen.isEmpty()) {
                context.Err << "その広告の終了・変更のお知らせはありません: " << which << "\n";
                return 1;
            }
        }
        EndingMarks::Mark(*opened.Store, chosen);
        context.Out << "確認済みにしました: " << chosen.size() << "件\n";
    } catch (const StoreError& error) {
        return CliViews::Refuse(context,
                                QStringLiteral("確認済みにできませんでした。\r\n") + error.Message());
    }
    return 0;
}
