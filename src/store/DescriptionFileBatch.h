#pragma once

#include <QSet>
#include <QString>
#include <optional>
#include <thread>

// The description files of one import's new programs. Each is written plainly as its record comes;
// MakeDurable, before the import commits, puts them all on the disk at once (one sync of the file
// system instead of one per file), so that no committed program lacks its file or has it empty after
// a power cut. A file whose program is rolled back is harmless: no row refers to it, and the next
// import of that program writes it again. The sync may start early and run on its own thread while
// the import writes its rows; MakeDurable then waits for it.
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
    // Begins putting every file written so far on the disk, on a thread of its own.
    void StartMakingDurable();
    // Nullopt when every file written so far is on the disk, else why not.
    std::optional<QString> MakeDurable();

private:
    bool EnsureFolder(const QString& path);
    // The sync of the file system that holds the program folder; nullopt when done, else why not.
    static std::optional<QString> SyncFileSystem(const QString& folder);
    std::optional<QString> FinishStartedSync();

    QString AppFolder;
    // Folders seen to exist during this import, so each is made or checked once.
    QSet<QString> KnownFolders;
    bool Pending = false; // files written since the last sync began
    std::thread StartedSync;
    std::optional<QString> StartedSyncError;
};
