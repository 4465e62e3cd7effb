/*
 * Reports where the service login passwords are kept, or moves them between the desktop keyring
 * and the store, as one optional word on the command line decides. The checks run in a fixed
 * order: the words, then the lock (for a move only), then the store, and only after that the
 * keyring. Refusals go to the error stream with exit code 1, answers to the output stream with 0.
 * A move to the keyring also clears the passwords out of the backups, so it can succeed and the
 * command still end with 1.
 */
#include "cli/CliCommands.h"
#include "cli/CliStore.h"
#include "cli/CliViews.h"
#include "credentials/KeyringModule.h"
#include "credentials/ServiceSecrets.h"
#include "platform/ProgramFolder.h"
#include "platform/SingleCopyLock.h"
#include "store/StoreBackup.h"
#include "store/StoreDb.h"
#include "store/StoreError.h"

#include <QCoreApplication>

namespace {

// A refusal that keeps the message's lines, as the keyring's faults need several.
int RefuseInLines(const CliContext& context, const QString& text) {
    context.Err << CliViews::TerminalLines(text);
    return 1;
}

QString PlaceText(ServiceSecrets::Place place) {
    return place == ServiceSecrets::Place::Keyring ? QStringLiteral("デスクトップのキーリング")
                                                   : QStringLiteral("データ保管用ファイル（afdata.mdb）");
}

int SayWhere(const CliContext& context, ServiceSecrets& secrets) {
    // An empty Chosen means that no place has been settled yet. Where then supplies the place to
    // print, and the note below tells the user that it is not a choice so far.
    const std::optional<ServiceSecrets::Place> chosen = secrets.Chosen();
    const ServiceSecrets::Place place = chosen.value_or(secrets.Where());
    context.Out << "ログインのパスワードの保管場所: " << PlaceText(place) << "\n";
    if (!chosen) {
        context.Out
            << (secrets.StoreHoldsPasswords()
                    ? "（まだ選ばれていません。secrets move-to-keyring でキーリングに移せます）\n"
                    : "（まだ選ばれていません。最初に保存するパスワードから、この場所に保管します）\n");
    }
    return 0;
}

} // namespace

// Says where the service passwords live, or moves them between the keyring and the store.
int RunSecretsCommand(const CliContext& context, const QStringList& arguments) {
    const QString usage =
        QStringLiteral("使い方: perukion-cli [--home DIR] secrets [move-to-keyring|move-to-store]");
    // Without an argument value(0) gives an empty string, which stands for the plain report from
    // here on.
    const QString action = arguments.value(0);
    if (arguments.size() > 1 || (!action.isEmpty() && action != QStringLiteral("move-to-keyring") &&
                                 action != QStringLiteral("move-to-store")))
        return RefuseInLines(context, usage);

    // A move rewrites the login table, which the program must not do at the same time.
    SingleCopyLock lock(context.ProgramFolder);
    // The empty action is tested first, so a plain report never tries the lock and also works
    // while the program is running. A move keeps the lock until this function returns.
    if (!action.isEmpty() && !lock.TryAcquire()) {
        // The lock can fail without another copy holding it; that case gets the same text as a
        // store that is missing.
        if (!lock.HeldByAnotherCopy())
            return RefuseInLines(context, StoreDb::DescribeOpenError(StoreDb::OpenError::Missing));
        return RefuseInLines(context, QStringLiteral("ペルキオンが起動中のため、パスワードを移せません。\r\n"
                                                     "ペルキオンを終了してから、もう一度実行してください。"));
    }
    StoreDb::OpenResult opened = CliStore::Open(context);
    if (!opened.Store)
        return RefuseInLines(context, StoreDb::DescribeOpenFailure(opened));

    KeyringModule keyring(KeyringModule::PathFor(QCoreApplication::applicationDirPath()));
    ServiceSecrets secrets(*opened.Store, keyring);
    try {
        if (action.isEmpty())
            return SayWhere(context, secrets);
        const bool toKeyring = action == QStringLiteral("move-to-keyring");
        const ServiceSecrets::Done moved = toKeyring ? secrets.MoveToKeyring() : secrets.MoveToStore();
        // A failed move returns here, before the backups are touched.
        if (!moved.Ok)
            return RefuseInLines(
                context,
                (toKeyring ? QStringLiteral("パスワードをキーリングに移せませんでした。\r\n")
                           : QStringLiteral("パスワードをデータ保管用ファイルに戻せませんでした。\r\n")) +
                    moved.Message);
        context.Out << "ログインのパスワードを"
                    << PlaceText(toKeyring ? ServiceSecrets::Place::Keyring : ServiceSecrets::Place::Store)
                    << "に移しました。\n";
        // The backups held the scrambled passwords too.
        const QStringList uncleared =
            toKeyring ? StoreBackup::ClearPasswords(context.ProgramFolder) : QStringList();
        // The move is already done and announced at this point, so exit code 1 here means only
        // that the listed backups could not be cleared. After a move to the store the list is
        // empty and the command ends with 0.
        if (!uncleared.isEmpty())
            return RefuseInLines(context,
                                 QStringLiteral("次のバックアップからパスワードを消せませんでした: %1")
                                     .arg(uncleared.join(QStringLiteral("、"))));
        return 0;
    } catch (const StoreError& error) {
        return RefuseInLines(context, QStringLiteral("データ保管用ファイルを読み書きできませんでした。\r\n") +
                                          error.Message().simplified());
    }
}
