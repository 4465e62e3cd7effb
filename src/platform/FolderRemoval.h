#pragma once

#include <QStringList>

// Removing a folder with everything in it through plain system calls only (no allocation, no
// lock), so that a signal handler or a process just forked may do it; a link is removed as itself
// and a folder is entered only by a descriptor opened without following one.
namespace FolderRemoval {

// Removes what the open folder holds but the entry named keep (none when null); true when
// nothing else is left.
bool Empty(int folder, const char* keep);
// Removes the entry name of the open folder parent, a folder with all it holds.
bool RemoveEntry(int parent, const char* name, unsigned char type);

// Opens the folder above path (split in a copy on the stack) and calls remove with it and the
// last name of path.
void AtPath(const char* path, bool (*remove)(int parent, const char* name));

// Removes the folders in a process of its own that outlives this one, so that nobody waits for
// a file system that takes long for each file it frees: the caller goes on at once. The process
// holds no descriptor of this one (not its lock) and writes nowhere.
void InBackground(const QStringList& folders);

} // namespace FolderRemoval
