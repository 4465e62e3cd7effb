/*
 * Opens the store read-only and turns to a writing open only when that reports an older schema.
 * The upgrade runs under the single-copy lock, while a second thread waits to tell the user if it
 * takes long. Both ways say a refusal themselves and return null, so a caller only has to stop.
 */
#include "cli/ReadingStore.h"

#include "cli/CliStore.h"
#include "cli/CliViews.h"
#include "platform/ProgramFolder.h"
#include "platform/SingleCopyLock.h"
#include "store/StoreNotices.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// Says the wait on stderr once the upgrade has run for a second. The tool writes nothing else
// until Stop has joined the watcher.
class SlowUpgradeNote {
public:
    explicit SlowUpgradeNote(QTextStream& err) : Err(err) {}
    SlowUpgradeNote(const SlowUpgradeNote&) = delete;
    SlowUpgradeNote& operator=(const SlowUpgradeNote&) = delete;
    ~SlowUpgradeNote() { Stop(); }

    // To be called at most once for each object: assigning to a std::thread that is still joinable
    // ends the program.
    void Start() {
        Watcher = std::thread([this] {
            std::unique_lock<std::mutex> lock(Guard);
            // wait_for returns the value of Done: true when Stop came within the second, so
            // nothing is said, false when the time ran out. Testing Done also covers a Stop that
            // came before the wait began, and wake-ups without a cause.
            if (!Wake.wait_for(lock, std::chrono::seconds(1), [this] { return Done; })) {
                Err << "データを新しい形式に更新しています。しばらくお待ち下さい…\n";
                Err.flush();
            }
        });
    }

    // May be called again, as the destructor does, or without a Start: then there is no thread to
    // join.
    void Stop() {
        {
            const std::lock_guard<std::mutex> lock(Guard);
            Done = true;
        }
        Wake.notify_all();
        if (Watcher.joinable())
            Watcher.join();
    }

private:
    QTextStream& Err;
    // Guards Done, which both threads use.
    std::mutex Guard;
    std::condition_variable Wake;
    bool Done = false;
    std::thread Watcher;
};

// The older store opened for writing, which brings it up to date; null once the refusal is said.
std::unique_ptr<StoreDb> OpenUpgraded(const CliContext& context, const QString& path) {
    SingleCopyLock lock(context.ProgramFolder);
    if (!lock.TryAcquire()) {
        if (lock.HeldByAnotherCopy())
            CliViews::Refuse(context,
                             QStringLiteral("データ保管用ファイルを新しい形式に更新する必要がありますが、"
                                            "ペルキオンかほかの perukion-cli が使用中です。\r\n"
                                            "終わってから、もう一度実行してください。"));
        else
            CliViews::Refuse(context, lock.FolderIsReadOnly() ? StoreNotices::CannotUpgrade(path)
                                                              : lock.FailureText());
        return nullptr;
    }
    SlowUpgradeNote note(context.Err);
    // If Open never calls the callback, no thread is started and Stop has nothing to wait for.
    StoreDb::OpenResult opened =
        CliStore::Open(context, StoreDb::Access::ReadWrite, [&note] { note.Start(); });
    // Must come before any refusal, so that the two threads never write to the stream together.
    note.Stop();
    if (!opened.Store)
        CliViews::Refuse(context, opened.Error == StoreDb::OpenError::ReadOnly
                                      ? StoreNotices::CannotUpgrade(path)
                                      : StoreDb::DescribeOpenFailure(opened));
    // The store is a member, not a local variable, so a return would not move it by itself, and a
    // unique_ptr cannot be copied.
    return std::move(opened.Store);
}

} // namespace

namespace ReadingStore {

std::unique_ptr<StoreDb> Open(const CliContext& context) {
    const QString path = ProgramFolder::StorePath(context.ProgramFolder);
    // Only read: a store in a read-only folder can still be viewed.
    StoreDb::OpenResult opened = CliStore::Open(context, StoreDb::Access::ReadOnly);
    if (!opened.Store && opened.Error == StoreDb::OpenError::NeedsUpgrade)
        return OpenUpgraded(context, path);
    if (!opened.Store)
        CliViews::Refuse(context, opened.Error == StoreDb::OpenError::Missing
                                      ? StoreNotices::MissingForTool(context.ProgramFolder)
                                      : StoreDb::DescribeOpenFailure(opened));
    return std::move(opened.Store);
}

} // namespace ReadingStore
