/*
 * Takes the program from its start to its exit code. Run makes sure that a store exists, takes the
 * lock that keeps a second copy out, opens the store, asks for the password and shows the main
 * window, then makes the backup and does the closing work. The Offer methods are its questions to
 * the user; the two that return bool tell it whether the start can go on. Whether the store may be
 * written is settled by the lock and the opening, and the later steps that change the store or its
 * backups are skipped when it may not. The lock object lives until Run returns, so the closing
 * work is covered by it too.
 */
#include "app/AppShell.h"

#include "app/InfoPagePanel.h"
#include "app/PreviousCopyWait.h"
#include "app/Shutdown.h"
#include "app/SignInGate.h"
#include "app/WindowOpeners.h"
#include "app/frmLogin.h"
#include "app/frmMain.h"
#include "app/frmWait.h"
#include "credentials/ServiceSecrets.h"
#include "platform/PrivateFiles.h"
#include "platform/ProgramFolder.h"
#include "platform/RunFolder.h"
#include "platform/SingleCopyLock.h"
#include "platform/UserDialogs.h"
#include "program/Settings.h"
#include "store/DescriptionFileRemoval.h"
#include "store/NewStore.h"
#include "store/PasswordHash.h"
#include "store/ProgramPassword.h"
#include "store/SqliteHandle.h"
#include "store/StoreBackup.h"
#include "store/StoreChoices.h"
#include "store/StoreDb.h"
#include "store/StoreError.h"
#include "store/StoreNotices.h"
#include "store/StoreVacuum.h"

#include <QApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QLabel>

namespace {

const QString CannotStartTitle = QStringLiteral("起動できません。");
// The designed line; the messages that end the start add where and what to do (StoreNotices).
const QString MissingStoreText = QStringLiteral("データ保管用ファイルが見つかりません。");

const QString ReadOnlyText = QStringLiteral(
    "データ保管用ファイルまたはそのフォルダが読み取り専用のため、売上データの表示だけができます。\r\n"
    "売上データの読込みや、広告名などの変更はできません。");
const QString UpgradeWaitText = QStringLiteral("データを新しい形式に更新しています。しばらくお待ち下さい…");
const QString VacuumWaitText = QStringLiteral("データ保管用ファイルを整理しています。しばらくお待ち下さい…");
// Kept in the store once the user has been told that the switch has to wait.
const QString VacuumToldChoice = QStringLiteral("IncrementalVacuumPostponedTold");

// A store that a copy can stand for: not one that another program holds or that only needs room.
bool IsDamage(StoreDb::OpenError error) {
    // ReadOnly and NeedsUpgrade are left out because Run answers them in its own way: the first
    // with a second opening for reading, the second with its own message.
    return error == StoreDb::OpenError::Damaged || error == StoreDb::OpenError::NotAStore ||
           error == StoreDb::OpenError::CannotOpen;
}

} // namespace

// A bare folder is taken as the one that holds the program file; the other constructor does the
// work.
AppShell::AppShell(QString programFolder, UserDialogs& dialogs, BrowserFactory& browsers, Keyring& keyring,
                   std::chrono::milliseconds finishingWait)
    : AppShell(
          ProgramFolderLocation{std::move(programFolder), ProgramFolderLocation::Source::ProgramFileFolder},
          dialogs, browsers, keyring, finishingWait) {}

// AppFolder reads the member Location, as the parameter has been moved from by then. Members are
// initialised in the order of their declaration, so Location has to be declared before AppFolder.
AppShell::AppShell(ProgramFolderLocation location, UserDialogs& dialogs, BrowserFactory& browsers,
                   Keyring& keyring, std::chrono::milliseconds finishingWait)
    : Location(std::move(location)), AppFolder(Location.Folder), Dialogs(dialogs), Browsers(browsers),
      Secrets(keyring), FinishingWait(finishingWait) {}

// Returns true only when the store has been created. Each way to false has already shown its own
// message, and Run relies on that to avoid a second one.
bool AppShell::OfferNewStore() {
    const UserDialogs::Answer answer =
        Dialogs.ShowMessage(QStringLiteral("データ保管用ファイルがありません。新しく作成しますか？"),
                            QStringLiteral("データ保管用ファイルの作成"), UserDialogs::Icon::Information,
                            UserDialogs::Buttons::YesNo);
    if (answer != UserDialogs::Answer::Yes) {
        Dialogs.ShowMessage(StoreNotices::MissingForProgram(AppFolder), CannotStartTitle,
                            UserDialogs::Icon::Error);
        return false;
    }
    if (const auto error = NewStore::CreateInFolder(AppFolder, Settings::Load(AppFolder).DatabasePassword)) {
        Dialogs.ShowMessage(*error, CannotStartTitle, UserDialogs::Icon::Error);
        return false;
    }
    return true;
}

// Run calls this only after a sign-in and with a writable store, since both answers may change
// what the store holds. No failure here stops the start.
void AppShell::OfferKeyringMove(StoreDb& store) {
    const QString title = QStringLiteral("パスワードの保管場所");
    ServiceSecrets secrets(store, Secrets);
    try {
        if (!secrets.ShouldOfferMove())
            return;
        if (Dialogs.ShowMessage(
                QStringLiteral("ログインのパスワードをデスクトップのキーリングに移しますか？"), title,
                UserDialogs::Icon::Information, UserDialogs::Buttons::YesNo) != UserDialogs::Answer::Yes) {
            secrets.KeepInStore();
            return;
        }
        Dialogs.SetWaitCursor(true);
        // The backups are cleared only after a successful move; after a failed one the passwords
        // are still needed where they are. So the list of uncleared backups is empty whenever the
        // move failed, and at most one of the two warnings appears.
        const ServiceSecrets::Done moved = secrets.MoveToKeyring();
        // The backups held the scrambled passwords too.
        const QStringList uncleared = moved.Ok ? StoreBackup::ClearPasswords(AppFolder) : QStringList();
        Dialogs.SetWaitCursor(false);
        if (!uncleared.isEmpty())
            Dialogs.ShowMessage(QStringLiteral("次のバックアップからパスワードを消せませんでした: %1")
                                    .arg(uncleared.join(QStringLiteral("、"))),
                                title, UserDialogs::Icon::Warning);
        if (!moved.Ok) {
            Dialogs.ShowMessage(QStringLiteral("パスワードをキーリングに移せませんでした。"
                                               "データ保管用ファイルに残しています。\r\n%1")
                                    .arg(moved.Message),
                                title, UserDialogs::Icon::Warning);
        }
    } catch (const StoreError& error) {
        // The error can come before the wait cursor was set or while it is on, so this call may
        // have nothing to undo.
        Dialogs.SetWaitCursor(false);
        Dialogs.ShowMessage(
            QStringLiteral("データ保管用ファイルを読み書きできませんでした。\r\n%1").arg(error.Message()),
            title, UserDialogs::Icon::Error);
    }
}

// Changes the store once to the form in which free space can be given back bit by bit. A store
// already in that form returns at once; after a failure the next start tries again, because the
// check still says no.
void AppShell::SwitchToIncrementalVacuum(StoreDb& store) {
    try {
        if (StoreVacuum::IsIncremental(store))
            return;
        std::unique_ptr<frmWait> notice = std::make_unique<frmWait>();
        notice->lblWait->setText(VacuumWaitText);
        notice->ShowDrawn(); // The store as it was before its one rewrite; without that copy it waits for a
                             // later start.
        const StoreBackup::Outcome copy =
            StoreBackup::Take(store.Path(), AppFolder, StoreBackup::Kind::BeforeSwitch, Now());
        // Without a finished copy the store is not touched. The copy's failure is turned into a
        // Switch result instead, with lack of space kept apart from all other causes, so that the
        // code below handles both kinds of failure alike.
        const StoreVacuum::Switch done =
            copy.Result == StoreBackup::Outcome::What::Made
                ? StoreVacuum::SwitchToIncremental(store)
                : StoreVacuum::Switch{copy.Result == StoreBackup::Outcome::What::NoSpace
                                          ? StoreVacuum::Switch::Kind::NoSpace
                                          : StoreVacuum::Switch::Kind::Failed,
                                      copy.Message};
        // The wait window goes before any message box opens, so that the two are never on the
        // screen together.
        notice.reset();
        if (done.What == StoreVacuum::Switch::Kind::Switched ||
            done.What == StoreVacuum::Switch::Kind::AlreadyIncremental)
            return;
        // The user hears of a failure once. If the first start fails, the message is shown and the
        // choice saved; a second failure finds the choice and stays silent, though the switch
        // itself was tried again. Saving comes after the message, so a failed save means that it
        // is shown again next time.
        StoreChoices choices(store);
        if (choices.Find(VacuumToldChoice))
            return;
        // A lack of space brings its own full text; a failure gives only a reason, which is set
        // into a sentence saying that the data is unchanged.
        Dialogs.ShowMessage(
            done.What != StoreVacuum::Switch::Kind::Failed
                ? done.Message
                : QStringLiteral("データ保管用ファイルを、空きを自動で詰める形式に変えられませんでした。"
                                 "データは変わっていません。次からの起動のときに、もう一度試します。"
                                 "\r\n%1")
                      .arg(done.Message),
            QStringLiteral("データ保管用ファイルの整理"), UserDialogs::Icon::Information);
        choices.Save(VacuumToldChoice, QStringLiteral("1"));
    } catch (const StoreError&) {
        // Only the note that the user was told failed: the store is as it was.
    }
}

// Offers the first backup in the list that passes the check, and only that one. With three entries
// of which the first is unusable, the second is offered, and a No ends the search without asking
// about the third. True means that the store file has been replaced and can be opened.
bool AppShell::OfferRestore(const QString& why) {
    const QString title = QStringLiteral("バックアップから戻す");
    const QString password = Settings::Load(AppFolder).DatabasePassword;
    for (const StoreBackup::Entry& entry : StoreBackup::List(AppFolder)) {
        // Check returns a problem, so a value here means that the backup cannot be used and the
        // next one is tried.
        if (StoreBackup::Check(entry.Path, password))
            continue;
        const QString question =
            QStringLiteral(
                "%1\r\n\r\n%2から戻しますか？\r\nそれより後の読込み・取り消し・名前の変更は失われます。"
                "今のデータ保管用ファイルがあれば、バックアップのフォルダに残します。")
                .arg(why, StoreBackup::Describe(entry));
        if (Dialogs.ShowMessage(question, title, UserDialogs::Icon::Warning, UserDialogs::Buttons::YesNo) !=
            UserDialogs::Answer::Yes)
            return false;
        Dialogs.SetWaitCursor(true);
        // The user has agreed to lose later changes, but the restoring can still fail. The reason
        // is shown here, and false tells the caller that there is no restored store to open.
        const std::optional<QString> failed = StoreBackup::Restore(AppFolder, entry.Path, password, Now());
        Dialogs.SetWaitCursor(false);
        if (failed) {
            Dialogs.ShowMessage(*failed, title, UserDialogs::Icon::Error);
            return false;
        }
        return true;
    }
    // No usable backup: nothing has been asked or shown, so telling the user is left to the
    // caller.
    return false;
}

// Returns 1 when the store is missing, cannot be secured or opened, or the lock cannot be had; 0
// when another copy runs or is still ending, or when the sign-in fails; otherwise the code of the
// event loop.
int AppShell::Run() {
    // Before the lock, which needs the folder that a first start may still have to make; a folder
    // with backups is asked about them first, under the lock.
    if (Location.MayOfferNewStore() && !QFileInfo::exists(ProgramFolder::StorePath(AppFolder)) &&
        StoreBackup::List(AppFolder).isEmpty() && !OfferNewStore())
        return 1;
    SingleCopyLock lock(AppFolder);
    bool locked = lock.TryAcquire();
    // Waiting makes sense only when another copy holds the lock. A lock that failed for another
    // reason, such as a folder that cannot be written, goes on to the checks below.
    if (!locked && lock.HeldByAnotherCopy()) {
        std::unique_ptr<frmWait> notice;
        // Wait calls the function when the notice is due, so the window exists only if it did.
        // FinishingWait is passed on as the time to allow for the other copy's ending.
        const PreviousCopyWait::Outcome waited = PreviousCopyWait::Wait(lock, FinishingWait, [&notice] {
            notice = std::make_unique<frmWait>();
            notice->show();
        });
        notice.reset();
        // A copy in normal use ends this one without a word; only a copy that is still finishing
        // gets a message.
        if (waited == PreviousCopyWait::Outcome::AnotherRuns)
            return 0;
        if (waited == PreviousCopyWait::Outcome::StillEnding) {
            Dialogs.ShowMessage(QStringLiteral("前回起動したペルキオンが、まだ終了処理を続けています。\r\n"
                                               "しばらく待ってから、もう一度起動してください。"),
                                CannotStartTitle, UserDialogs::Icon::Information);
            return 0;
        }
        // For any outcome left over, locked stays false, and the start ends further down unless
        // the folder turns out to be read-only.
        locked = waited == PreviousCopyWait::Outcome::Acquired;
    }
    // Tries the remedies in order: a backup first, then a new store where the location allows one.
    // The first that succeeds makes the whole condition false and the start goes on. Neither is
    // tried without the lock, as both write into the folder.
    if (!QFileInfo::exists(ProgramFolder::StorePath(AppFolder)) &&
        !(locked && OfferRestore(MissingStoreText)) &&
        !(locked && Location.MayOfferNewStore() && OfferNewStore())) {
        // With the lock and a location that allows a new store, OfferNewStore has just run and
        // shown its message. Only the other cases still need one.
        if (!locked || !Location.MayOfferNewStore())
            Dialogs.ShowMessage(StoreNotices::MissingForProgram(AppFolder), CannotStartTitle,
                                UserDialogs::Icon::Error);
        return 1;
    }
    // Without the lock a second copy could not tell that this one runs. A folder that cannot be
    // written at all holds no lock for any copy, and no copy can write its store: it is shown only.
    bool readOnly = !locked && lock.FolderIsReadOnly();
    if (!locked && !readOnly) {
        Dialogs.ShowMessage(lock.FailureText(), CannotStartTitle, UserDialogs::Icon::Error);
        return 1;
    }

    // What a killed `fetch` left behind, with its cookies, and a killed undo's description files.
    RunFolder::RemoveStale();
    // Both clean-ups wait until this point because the files they remove or put back could belong
    // to a running copy before the lock is settled.
    DescriptionFileRemoval::Recover(AppFolder);
    // The function passed in shows what the user should know but need not act on. A returned text
    // is different: it ends the start.
    const std::optional<QString> foreignStore =
        PrivateFiles::SecureAndTell(AppFolder, [this](const QString& text, bool warning) {
            Dialogs.ShowMessage(text, QStringLiteral("ファイルのアクセス権"),
                                warning ? UserDialogs::Icon::Warning : UserDialogs::Icon::Information);
        });
    if (foreignStore) {
        Dialogs.ShowMessage(*foreignStore, CannotStartTitle, UserDialogs::Icon::Error);
        return 1;
    }

    const Settings settings = Settings::Load(AppFolder);
    // The info page loads in the background while the store opens and the gate asks.
    auto webAdd = std::make_unique<InfoPagePanel>(Dialogs);
    // Started early to use the time that the next steps take. The panel is handed to the main
    // window later; if the start ends before that, the unique_ptr deletes it.
    webAdd->Load(settings.InfoPageUrl());

    const QString storePath = ProgramFolder::StorePath(AppFolder);
    // The function below fills this by reference, so it has to outlive every Open that is given
    // the function. It stays null when no upgrade is announced, and reset() then does nothing.
    std::unique_ptr<frmWait> upgradeNotice;
    const StoreDb::UpgradeNotice showUpgradeWait = [&upgradeNotice] {
        upgradeNotice = std::make_unique<frmWait>();
        upgradeNotice->lblWait->setText(UpgradeWaitText);
        // The upgrade holds this thread until it ends.
        upgradeNotice->ShowDrawn();
    };
    StoreDb::OpenResult opened = StoreDb::Open(
        storePath, settings.DatabasePassword,
        readOnly ? StoreDb::Access::ReadOnly : StoreDb::Access::ReadWrite, showUpgradeWait, Now);
    upgradeNotice.reset();
    // The store turned out not to be writable though the lock was gained. It is opened again for
    // reading, without an upgrade notice, and readOnly is set so that the later steps leave it
    // alone.
    if (!opened.Store && opened.Error == StoreDb::OpenError::ReadOnly) {
        // Copied first, because the next assignment replaces the whole result. If the first
        // opening noted A and the second B, the user sees A, then B.
        const QStringList notices = opened.Notices;
        opened = StoreDb::Open(storePath, settings.DatabasePassword, StoreDb::Access::ReadOnly, {}, Now);
        opened.Notices = notices + opened.Notices;
        readOnly = true;
    }
    // A restore is offered only where writing is possible, and only once: if the restored store
    // does not open either, the start ends with the error below.
    if (!opened.Store && !readOnly && IsDamage(opened.Error) &&
        OfferRestore(StoreDb::DescribeOpenFailure(opened))) {
        const QStringList notices = opened.Notices;
        opened = StoreDb::Open(storePath, settings.DatabasePassword, StoreDb::Access::ReadWrite,
                               showUpgradeWait, Now);
        upgradeNotice.reset();
        opened.Notices = notices + opened.Notices;
    }
    // The notices come before the error, since they tell what happened on the way to it.
    if (!opened.Store) {
        for (const QString& notice : opened.Notices)
            Dialogs.ShowMessage(notice, QStringLiteral("データ保管用ファイル"),
                                UserDialogs::Icon::Information);
        Dialogs.ShowMessage(opened.Error == StoreDb::OpenError::NeedsUpgrade
                                ? StoreNotices::CannotUpgrade(storePath)
                                : StoreDb::DescribeOpenFailure(opened),
                            CannotStartTitle, UserDialogs::Icon::Error);
        return 1;
    }
    for (const QString& notice : opened.Notices)
        Dialogs.ShowMessage(notice, QStringLiteral("データ保管用ファイル"), UserDialogs::Icon::Information);
    std::unique_ptr<StoreDb> store = std::move(opened.Store);
    // What a copy the tool made in the background could not say.
    if (const std::optional<QString> untold = readOnly ? std::nullopt : StoreBackup::TakeUntold(*store))
        Dialogs.ShowMessage(*untold, QStringLiteral("バックアップ"), UserDialogs::Icon::Warning);
    if (readOnly)
        Dialogs.ShowMessage(ReadOnlyText, QStringLiteral("読み取り専用"), UserDialogs::Icon::Information);
    else
        SwitchToIncrementalVacuum(*store);

    // Stays false when reading or checking the password throws. That shows a message but does not
    // leave Run, so the backup and the closing work below are still done.
    bool signedIn = false;
    try {
        const QString storedHash = ProgramPassword::StoredHash(*store);
        // The gate gets the stored hash and a function that asks for a password. Each call makes a
        // new prompt, so nothing typed in an earlier attempt is left in it.
        signedIn = SignInGate::Run(
            storedHash,
            [] {
                frmLogin prompt;
                return prompt.GetfrmLogin();
            },
            Dialogs);
    } catch (const StoreError& error) {
        Dialogs.ShowMessage(error.Message(), CannotStartTitle, UserDialogs::Icon::Error);
    } catch (const PasswordHashError& error) {
        Dialogs.ShowMessage(error.Message(), CannotStartTitle, UserDialogs::Icon::Error);
    }

    int exitCode = 0;
    // The window, its openers and the context live in this block only. They hold references to the
    // store, so they have to be gone before store.reset() further down; the window goes first,
    // being made last.
    if (signedIn) {
        if (!readOnly)
            OfferKeyringMove(*store);
        const WindowContext context{*store, AppFolder, settings, Dialogs, Browsers, Secrets, Now};
        WindowOpeners openers(context);
        frmMain window(context, openers.ForMainWindow(), std::move(webAdd));
        window.show();
        exitCode = QApplication::exec();
    } // A copy started from here on waits for this one instead of ending at once.
    // Marked before the backup, which may take a while, so that a copy started meanwhile finds
    // this one finishing and not in normal use.
    lock.MarkFinishing();
    // The day's backup, after the windows are gone, in the process that still holds the lock.
    if (!readOnly) {
        if (const std::optional<QString> problem = StoreBackup::DailyAfterChange(
                *store, AppFolder, {settings.BackupDays, settings.BackupWeeks, settings.BackupMonths}, Now()))
            Dialogs.ShowMessage(*problem, QStringLiteral("バックアップ"), UserDialogs::Icon::Warning);
    }
    // The store is closed before Shutdown::Run, which gets the folder and the password instead of
    // this connection.
    store.reset();
    // A store that is only shown is left exactly as it was: no count, no compaction.
    if (readOnly)
        return exitCode;
    const Shutdown::Result shutdown = Shutdown::Run(AppFolder, settings.DatabasePassword);
    // A failure here is only reported. The exit code stays that of the session, as the user's work
    // is already stored.
    if (shutdown.Message) {
        Dialogs.ShowMessage(
            QStringLiteral("起動回数のファイル（cnt.txt）を書き込めません。\r\n%1").arg(*shutdown.Message),
            QStringLiteral("終了処理"), UserDialogs::Icon::Warning);
    }
    return exitCode;
}
