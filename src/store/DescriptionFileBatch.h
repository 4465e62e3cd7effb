#pragma once

#include <QSet>
#include <QString>
#include <optional>

// The description files of one import's new programs. Each is written plainly as its record comes;
// MakeDurable, before the import commits, puts them all on the disk at once (one sync of the file
// system instead of one per file), so that no committed program lacks its file or has it empty after
// a power cut. A file whose program is rolled back is harmless: no row refers to it, and the next
// import of that program writes it again.
class DescriptionFileBatch {
public:
    explicit DescriptionFileBatch(QString programFolder);

    // Nullopt when written or when the identifiers are not plain (such a program has no file),
    // else why not.
    std::optional<QString> Write(const QString& adId, const QString& proId, const QString& url,
                                 const QString& description);
    // Nullopt when every file written so far is on the disk, else why not.
    std::optional<QString> MakeDurable();

private:
    bool EnsureFolder(const QString& path);

    QString AppFolder;
    // Folders seen to exist during this import, so each is made or checked once.
    QSet<QString> KnownFolders;
    bool Pending = false;
};
