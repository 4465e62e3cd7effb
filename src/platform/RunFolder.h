#pragma once

#include <QString>

// A private temporary folder of one run (`fetch`'s downloads, its Firefox profile), named
// <prefix>-XXXXXX under the temporary folder. A marker in it names the process by its ID, its start
// time and the boot, so that a later run can tell the folder of a process that is gone: a run
// killed without a chance to clean up leaves its folder to the next one.
//
//   RunFolder received(QStringLiteral("perukion-fetch"));
//   if (!received.IsValid()) …;
//   …received.Path()…          // removed with the object, or by RemoveAllNow on a hard exit
class RunFolder {
public:
    explicit RunFolder(const QString& prefix);
    ~RunFolder();
    RunFolder(const RunFolder&) = delete;
    RunFolder& operator=(const RunFolder&) = delete;

    bool IsValid() const { return !FolderPath.isEmpty(); }
    QString Path() const { return FolderPath; }
    // Removes the folder now; the object is invalid afterwards.
    void Remove();

    // Removes every run folder of this process that still exists, from a signal handler that is
    // about to end the process: async-signal-safe, no allocation, no lock.
    static void RemoveAllNow();
    // Removes the run folders in tempFolder that belong to this user and whose process is gone;
    // a folder is entered only through itself, never through a symbolic link. Returns how many.
    static int RemoveStale(const QString& tempFolder);
    // The same in the system's temporary folder.
    static int RemoveStale();

    // The marker's name and its text for this process.
    static const char* MarkerName();
    static QByteArray MarkerForThisProcess();

private:
    QString FolderPath;
    int Slot = -1;
};
