#pragma once

#include <QIODevice>
#include <QString>
#include <optional>

// A file that appears at its path only whole. Everything is written to a temporary file beside
// the path; Commit flushes it to the disk and renames it over the path, and only when every
// write succeeded. A writer that is not committed leaves the path as it was and no file behind.
class SafeFileWriter : public QIODevice {
public:
    // A user's file (a PDF, an export) gets the permissions that the user's umask gives, or those
    // of the file it replaces; a file of the program folder is readable by its owner alone.
    enum class Access { UserFile, OwnerOnly };

    explicit SafeFileWriter(QString path, Access access = Access::UserFile);
    ~SafeFileWriter() override;
    SafeFileWriter(const SafeFileWriter&) = delete;
    SafeFileWriter& operator=(const SafeFileWriter&) = delete;

    // Creates the temporary file; the failure when it cannot.
    std::optional<QString> Open();
    // Puts the file in place; the first failure, and the path untouched, when any write, the
    // flush or the rename failed.
    std::optional<QString> Commit();
    // Drops the temporary file.
    void Discard();

    bool Failed() const { return FirstErrno != 0; }

    bool isSequential() const override { return true; }

    // The message for a failed write of path with the given errno: in Japanese, naming the path,
    // its last line the system's own text.
    static QString DescribeFailure(const QString& path, int errorNumber);

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    void Fail(int errorNumber);

    QString Path;
    QString TemporaryPath;
    Access Kind;
    int Descriptor = -1;
    int FirstErrno = 0;
    QString FailureText;
};
