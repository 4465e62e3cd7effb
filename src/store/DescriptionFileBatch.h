#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <atomic>
#include <optional>
#include <thread>

// The description files of one import's new programs. Each is written plainly as its record comes;
// MakeDurable, before the import commits, puts them all on the disk, so that no committed program
// lacks its file or has it empty after a power cut: a few files (a daily import's) one by one with
// their folders, more at once by one sync of the file system, which costs a few milliseconds
// whatever it writes (and waits for other programs' writes) where each file costs about one. A file whose
// program is rolled back is harmless: no row refers to it, and the next import of that program writes it
// again. The sync may start early and run on its own thread while the import writes its rows; MakeDurable
// then waits for it.
class DescriptionFileBatch {
public:
    explicit DescriptionFileBatch(QString programFolder);
    ~DescriptionFileBatch();
    DescriptionFileBatch(const DescriptionFileBatch&) = delete;
    DescriptionFileBatch& operator=(const DescriptionFileBatch&) = delete;

    // Nullopt when written or when the identifiers are not plain (such a program has no file),
    // else why not.
    std::optional<QString> Write(const QString& adId, const QString& proId, const QString& url,
                                 const QString& description);
    // Begins putting every file written so far on the disk, on a thread of its own, unless the sync
    // begun before is still running.
    void StartMakingDurable();
    // Nullopt when every file written so far is on the disk, else why not.
    std::optional<QString> MakeDurable();

    // Up to this many files are flushed one by one; more, by a sync of the file system.
    static constexpr int FilesFlushedOneByOne = 4;
    // A large import's files go to the disk while more are written, a sync begun after each this
    // many (when the one before is done), so that the one before the commit has only the last to
    // write.
    static constexpr int FilesPerEarlySync = 200;

private:
    bool EnsureFolder(const QString& path);
    // The sync of the file system that holds the program folder; nullopt when done, else why not.
    static std::optional<QString> SyncFileSystem(const QString& folder);
    // Each file's data, its folder's names, and the names of the folders made; nullopt when done.
    static std::optional<QString> FlushEach(const QStringList& files, const QStringList& folders);
    static std::optional<QString> Flush(const QString& programFolder, const QStringList& files,
                                        const QStringList& folders, int count);
    std::optional<QString> FinishStartedSync();

    QString AppFolder;
    // Folders seen to exist during this import, so each is made or checked once.
    QSet<QString> KnownFolders;
    bool Pending = false;       // files written since the last sync began
    QStringList PendingFiles;   // their paths, while they are few
    QStringList PendingFolders; // the folders made and the folders the files are in
    int PendingCount = 0;
    std::thread StartedSync;
    std::atomic<bool> SyncDone = false;
    std::optional<QString> StartedSyncError;
    std::optional<QString> EarlySyncError;
};
