#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The program description files data/<ADID>/<ProID>.txt: line 1 the URL, then the
// description; code page 932 with CR LF.
namespace DescriptionFiles {

// Non-empty and only ASCII letters, digits, hyphens and underscores: safe as a file name.
bool IsPlainIdentifier(const QString& text);
// Nullopt when either identifier is not plain, so the program has no file.
std::optional<QString> FilePath(const QString& programFolder, const QString& adId, const QString& proId);

struct Lines {
    QStringList Items;              // empty for a missing file
    std::optional<QString> Message; // why an existing file could not be read
};

Lines Read(const QString& programFolder, const QString& adId, const QString& proId);

// What a description file says: its first line the URL, the rest the description run together
// (its line ends dropped). Both the report window and the program names window show it.
struct Description {
    QString Url;
    QString Text;
    std::optional<QString> Message; // why an existing file could not be read; Url and Text stay empty
};
Description ReadDescription(const QString& programFolder, const QString& adId, const QString& proId);

// Only an address that begins with the four lower-case letters "http" is handed on to the
// browser.
bool IsOpenableUrl(const QString& text);
// The file's text: the URL, then the description, every line ending in CR LF.
QString FileText(const QString& url, const QString& description);
// One file on the disk, as a batch of one (DescriptionFileBatch); nullopt when written or when the
// identifiers are not plain (such a program has no file), else why not.
std::optional<QString> Write(const QString& programFolder, const QString& adId, const QString& proId,
                             const QString& url, const QString& description);

} // namespace DescriptionFiles
