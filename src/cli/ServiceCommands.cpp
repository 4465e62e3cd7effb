/*
 * Handles report files of the affiliate services other than A8: one command shows or saves which
 * column of a file means what, the other imports a file by that saved mapping. A mapping is kept
 * for a service together with the file's header line, so import-other refuses a file until a
 * mapping for its heading has been saved. Whatever writes goes through OpenForWriting with a lock
 * that the command itself owns, while showing a mapping takes no lock. The helpers hand a problem
 * back as an optional text, where empty means success, and the command turns it into a refusal.
 */
#include "cli/CliCommands.h"
#include "cli/CliStore.h"
#include "cli/CliViews.h"
#include "import/ImportLog.h"
#include "platform/ProgramFolder.h"
#include "platform/SingleCopyLock.h"
#include "program/AffiliateServices.h"
#include "services/OtherServiceImport.h"
#include "services/ServiceMappingStore.h"
#include "services/ServiceReportFile.h"
#include "store/StoreDb.h"
#include "store/StoreError.h"

#include <QDateTime>

namespace {

using CliViews::Refuse;

// An unknown key and A8's own key both give false, so the two get the same refusal.
bool IsOtherService(const QString& afid) {
    for (const AffiliateService& service : AffiliateServices::All()) {
        if (service.AFID == afid)
            return afid != AffiliateServices::A8();
    }
    return false;
}

// Uses the same filter as IsOtherService, so the refusal offers just the keys which that check
// accepts.
QString ServiceKeys() {
    QStringList keys;
    for (const AffiliateService& service : AffiliateServices::All()) {
        if (service.AFID != AffiliateServices::A8())
            keys << service.AFID;
    }
    return keys.join(QStringLiteral(", "));
}

QString UnknownServiceText(const QString& afid) {
    // Both values go into one arg call, which fills the places in a single pass, so a %1 typed by
    // the user as the service stays as it is.
    return QStringLiteral("サービスは %1 のどれかで指定して下さい: %2").arg(ServiceKeys(), afid);
}

// The service and its file, read; why not when either is wrong.
std::optional<QString> ReadServiceFile(const QString& afid, const QString& path, ServiceReportFile& file) {
    // The service is checked first, so a wrong key is refused without reading the file.
    if (!IsOtherService(afid))
        return UnknownServiceText(afid);
    // The caller may use the file only when the returned text is empty, because it is assigned
    // even if reading failed.
    file = ServiceReportFile::Read(path);
    return file.Message;
}

QString Words(const QStringList& words) {
    // The counterpart of the split in ApplyOptions. A comma always separates, so a word that
    // contains one cannot be given on the command line.
    return words.join(u',');
}

void Show(const CliContext& context, const ServiceMapping& mapping) {
    // Each row starts with the option that sets the field, so a shown mapping can be typed back as
    // options. A field without a value still gets its row, with nothing after the tab.
    const std::pair<const char*, QString> lines[] = {
        {"--date", mapping.DateColumn},
        {"--date-format", mapping.DateFormat},
        {"--confirm-date", mapping.ConfirmDateColumn},
        {"--name", mapping.NameColumn},
        {"--reward", mapping.RewardColumn},
        {"--sales", mapping.SalesColumn},
        {"--status", mapping.StatusColumn},
        {"--confirmed", Words(mapping.ConfirmedWords)},
        {"--pending", Words(mapping.PendingWords)},
        {"--rejected", Words(mapping.RejectedWords)},
        {"--id", mapping.ResultIdColumn},
        {"--currency", mapping.Currency},
    };
    for (const auto& [option, value] : lines)
        context.Out << option << '\t' << value << '\n';
}

// The options of `mapping` over a mapping that starts as the saved one (or the defaults).
std::optional<QString> ApplyOptions(const QStringList& options, ServiceMapping& mapping) {
    // Options come in pairs of name and value. With "--date 日付 --name", i = 0 sets the date
    // column, then i = 2 finds no index 3 and the missing value is reported. The mapping may be
    // partly changed by then, so the caller must drop it after an error.
    for (qsizetype i = 0; i < options.size(); i += 2) {
        if (i + 1 >= options.size())
            return QStringLiteral("%1 の値がありません。").arg(options.at(i));
        const QString& option = options.at(i);
        // The value is taken as it stands, even if it looks like an option: "--date --name" makes
        // "--name" the date column.
        const QString& value = options.at(i + 1);
        // Empty parts are dropped: "a,,b" gives two words, and an empty value gives an empty list,
        // which clears the saved words.
        const auto words = [&] { return value.split(u',', Qt::SkipEmptyParts); };
        if (option == QStringLiteral("--date"))
            mapping.DateColumn = value;
        else if (option == QStringLiteral("--date-format"))
            mapping.DateFormat = value;
        else if (option == QStringLiteral("--confirm-date"))
            mapping.ConfirmDateColumn = value;
        else if (option == QStringLiteral("--name"))
            mapping.NameColumn = value;
        else if (option == QStringLiteral("--reward"))
            mapping.RewardColumn = value;
        else if (option == QStringLiteral("--sales"))
            mapping.SalesColumn = value;
        else if (option == QStringLiteral("--status"))
            mapping.StatusColumn = value;
        else if (option == QStringLiteral("--confirmed"))
            mapping.ConfirmedWords = words();
        else if (option == QStringLiteral("--pending"))
            mapping.PendingWords = words();
        else if (option == QStringLiteral("--rejected"))
            mapping.RejectedWords = words();
        else if (option == QStringLiteral("--id"))
            mapping.ResultIdColumn = value;
        else if (option == QStringLiteral("--currency"))
            mapping.Currency = value;
        else
            return QStringLiteral("知らないオプションです: %1").arg(option);
    }
    // An option given twice is no error; the later value has replaced the earlier one.
    return std::nullopt;
}

// The single-copy lock and the store, for a command that writes; null once the refusal is said.
std::unique_ptr<StoreDb> OpenForWriting(const CliContext& context, SingleCopyLock& lock) {
    // The lock is the caller's object, so it stays held after this function returns, for as long
    // as the caller works on the store.
    if (!lock.TryAcquire()) {
        Refuse(context, lock.HeldByAnotherCopy()
                            ? QStringLiteral("ペルキオンが起動中のため、読み込めません。ペルキオンを終了して"
                                             "から、もう一度実行してください。")
                            : StoreDb::DescribeOpenError(StoreDb::OpenError::Missing));
        return nullptr;
    }
    StoreDb::OpenResult opened = CliStore::Open(context);
    if (!opened.Store)
        Refuse(context, StoreDb::DescribeOpenFailure(opened));
    // After a failed open this is null as well, so callers have a single test for both refusals.
    // The move is needed because a member of a local is not moved out by a plain return.
    return std::move(opened.Store);
}

} // namespace

int RunMappingCommand(const CliContext& context, const QStringList& arguments) {
    const QString usage = QStringLiteral("使い方: perukion-cli [--home DIR] mapping SERVICE FILE [--date "
                                         "見出し --date-format 形式 --name 見出し "
                                         "--reward 見出し --sales 見出し --status 見出し --confirmed 言葉,… "
                                         "--pending 言葉,… --rejected 言葉,… "
                                         "--id 見出し --confirm-date 見出し --currency 通貨]");
    // Only the two leading words are counted here; ApplyOptions checks the rest in pairs.
    if (arguments.size() < 2)
        return Refuse(context, usage);
    // The file is read before the lock and the store are touched, as its header line is part of
    // the key for finding the mapping.
    ServiceReportFile file;
    if (const auto error = ReadServiceFile(arguments.at(0), arguments.at(1), file))
        return Refuse(context, *error);
    const QStringList options = arguments.mid(2);
    // Declared before the store, so it is destroyed after it: the lock is let go only once the
    // store is closed. Without options it is never acquired.
    SingleCopyLock lock(context.ProgramFolder);
    const std::unique_ptr<StoreDb> store =
        options.isEmpty() ? CliViews::OpenStore(context) : OpenForWriting(context, lock);
    if (!store)
        return 1;
    try {
        const std::optional<ServiceMapping> saved =
            ServiceMappingStore::Find(*store, arguments.at(0), file.HeaderLine);
        if (options.isEmpty()) {
            if (!saved)
                return Refuse(context,
                              QStringLiteral("この見出しのファイルの列の割当てはまだ保存されていません。"));
            Show(context, *saved);
            return 0;
        }
        // Options that are not given keep their saved values. If the reward column is the only one
        // named, the saved date and name columns stay; a heading seen for the first time starts
        // from the defaults.
        ServiceMapping mapping = saved.value_or(ServiceMapping());
        if (const auto problem = ApplyOptions(options, mapping))
            return Refuse(context, *problem + u'\n' + usage);
        // The check looks at the finished mapping, not at single options, and comes before Save so
        // that a mapping that does not fit this file is not stored.
        if (const auto problem = mapping.CheckAgainst(file))
            return Refuse(context, *problem);
        ServiceMappingStore::Save(*store, arguments.at(0), file.HeaderLine, mapping, context.Now());
        context.Out << "列の割当てを保存しました。\n";
        // Shows the merged result, including the values that this call did not set.
        Show(context, mapping);
    } catch (const StoreError& error) {
        return Refuse(context, error.Message());
    }
    return 0;
}

int RunImportOtherCommand(const CliContext& context, const QStringList& arguments) {
    const QString usage =
        QStringLiteral("使い方: perukion-cli [--home DIR] import-other SERVICE FILE [--force]");
    // The flag counts only as the third and last word. Two words pass without it; three words with
    // anything else in the third place fall through to the usage text.
    const bool force = arguments.size() == 3 && arguments.at(2) == QStringLiteral("--force");
    if (arguments.size() != 2 && !force)
        return Refuse(context, usage);
    const QString& afid = arguments.at(0);
    if (!IsOtherService(afid))
        return Refuse(context, UnknownServiceText(afid));
    SingleCopyLock lock(context.ProgramFolder);
    const std::unique_ptr<StoreDb> store = OpenForWriting(context, lock);
    if (!store)
        return 1;
    // Declared after the lock and the store, so on every return below it is destroyed first, while
    // the store is still open and the lock still held.
    const CliStore::BackupAtEnd backup(context, *store);
    OtherServiceImport session(*store, ImportLog::ImportCommandOrigin(), context.AppSettings.KeptUndoImports,
                               context.Now);
    // Load has to come before SavedMapping, which is given only the service and takes the heading
    // from the file loaded into the session.
    if (const auto error = session.Load(arguments.at(1)))
        return Refuse(context, *error);
    std::optional<ServiceMapping> mapping;
    try {
        mapping = session.SavedMapping(afid);
    } catch (const StoreError& error) {
        return Refuse(context, error.Message());
    }
    if (!mapping)
        return Refuse(
            context,
            QStringLiteral("この見出しのファイルの列の割当てがありません。"
                           "先に perukion-cli mapping か「他サービスの取込み」で列を割り当てて下さい。"));
    // --force answers Yes to the question that the window would ask before importing.
    const OtherServiceImport::Result result = session.Import(
        afid, *mapping, ImportPolicy::RefuseUnlessForced(force), OtherServiceImport::Mapping::AsSaved);
    // Whatever is not Imported ends with 1 and the session's own message, so a script can rely on
    // the exit code.
    if (result.Kind != ReportImportJob::Outcome::Imported)
        return Refuse(context, result.Message);
    context.Out << QStringLiteral("読込みが完了しました: 追加 %1 件、更新 %2 件、変更なし %3 件\n")
                       .arg(result.Added)
                       .arg(result.Updated)
                       .arg(result.Unchanged);
    return 0;
}
