#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <sys/types.h>
#include <utility>
#include <vector>

// What another account of the machine can do, tried as "nobody" with runuser (the tests run as
// root for it).
namespace OtherAccount {

// The runuser arguments that run the command as nobody.
QStringList AsNobody(const QStringList& command);
// Runs the command as nobody and gives its standard output, trimmed.
QString RunAsNobody(const QStringList& command);

} // namespace OtherAccount

// A copy of a probe program or script where nobody can read and run it.
class NobodysProbe {
public:
    explicit NobodysProbe(const QString& original);
    QString Path() const;
    QString Folder() const { return Dir.path(); }

private:
    QTemporaryDir Dir;
    QString Name;
};

// Lets other users through every folder above the path, and at the path itself, for its span.
class OpenedPath {
public:
    explicit OpenedPath(const QString& path);
    ~OpenedPath();

private:
    std::vector<std::pair<QString, mode_t>> Saved;
};
