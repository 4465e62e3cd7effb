#pragma once

#include <QString>

// The description files of data/ beside a backup, in <copy>.data/: a second name (a hard link)
// where the file system allows, since a program's file is written once and never changed.
namespace BackupDescriptions {

struct Linked {
    int Failed = 0; // files that could be neither linked nor copied
    // A program of the copy whose file went while it was linked: an undo after the copy's moment
    // took the program out and moved its file away. The copy should be made again.
    bool Outrun = false;
};

// Every file of the program folder's data/. Then each program of the copy whose file is missing:
// back in data/ meanwhile, it is linked late; still in the store with no file anywhere, it simply
// has none; gone from the store, or with an undo still moving files, the undo outran the copy.
Linked ForCopy(const QString& copyPath, const QString& storePath, const QString& programFolder);

// Every file under `from` that `to` lacks, linked or copied; the count of those that failed.
int Carry(const QString& from, const QString& to);

} // namespace BackupDescriptions
