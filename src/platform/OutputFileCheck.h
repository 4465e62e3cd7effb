#pragma once

#include <QString>

// Whether a path that the user chose may receive a file from the program (a PDF, an export).
// Nothing inside the program folder may be written this way, nor any file that is one of the
// program's own under another name (through "..", a symbolic link or a hard link), so that a
// typing slip never overwrites the store. Only regular files are ever replaced.
class OutputFileCheck {
public:
    enum class Verdict { New, Existing, Refused };

    struct Result {
        Verdict Kind = Verdict::Refused;
        QString Message; // the refusal, for the user; empty unless refused
    };

    explicit OutputFileCheck(QString programFolder);

    Result Check(const QString& path) const;

    // The question the windows ask before replacing an existing file.
    static QString OverwriteQuestion(const QString& path);

private:
    bool IsProgramFile(const QString& path) const;

    QString ProgramFolder;
};
