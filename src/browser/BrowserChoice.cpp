#include "browser/BrowserChoice.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

namespace BrowserChoice {

namespace {

QString RunQuietly(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(program, arguments, QIODevice::ReadOnly);
    if (!process.waitForStarted(3000))
        return QString();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(1000);
        return QString();
    }
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

QString FindProgramReal(const QString& program) {
    const QString name = program.trimmed();
    if (name.isEmpty())
        return QString();
    if (name.contains(u'/')) {
        const QFileInfo file(name);
        return file.isFile() && file.isExecutable() ? file.absoluteFilePath() : QString();
    }
    return QStandardPaths::findExecutable(name);
}

QString DefaultBrowserDesktopFileReal() {
    if (QStandardPaths::findExecutable(QStringLiteral("xdg-settings")).isEmpty())
        return QString();
    const QString id = RunQuietly(QStringLiteral("xdg-settings"),
                                  {QStringLiteral("get"), QStringLiteral("default-web-browser")});
    if (id.isEmpty() || id.contains(u'/') || !id.endsWith(QLatin1String(".desktop")))
        return QString();
    const QString path = QStandardPaths::locate(QStandardPaths::ApplicationsLocation, id);
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.read(1 << 20));
}

const BrowserKind* KindOf(const QString& program, const System& system) {
    if (const BrowserKind* kind = KindOfName(program))
        return kind;
    // A link's target may tell ("/usr/bin/x-www-browser" -> "firefox-esr").
    if (const BrowserKind* kind = KindOfName(QFileInfo(program).canonicalFilePath()))
        return kind;
    return KindOfVersion(system.VersionOf(program));
}

} // namespace

System System::Real() {
    return {FindProgramReal,
            [](const QString& program) { return RunQuietly(program, {QStringLiteral("--version")}); },
            DefaultBrowserDesktopFileReal};
}

const BrowserKind* KindSetting(const QString& text) {
    return BrowserKinds::Named(text);
}

const BrowserKind* KindOfName(const QString& program) {
    const QString name = QFileInfo(program).fileName().toLower();
    if (name.isEmpty())
        return nullptr;
    for (const BrowserKind* kind : BrowserKinds::All()) {
        for (const QString& word : kind->NameWords) {
            if (name.contains(word))
                return kind;
        }
    }
    return nullptr;
}

const BrowserKind* KindOfVersion(const QString& versionText) {
    const QString line = versionText.section(u'\n', 0, 0).trimmed();
    for (const BrowserKind* kind : BrowserKinds::All()) {
        if (QRegularExpression(kind->VersionPattern).match(line).hasMatch())
            return kind;
    }
    return nullptr;
}

QString ExecProgram(const QString& desktopFile) {
    bool inEntry = false;
    for (const QString& rawLine : desktopFile.split(u'\n')) {
        const QString line = rawLine.trimmed();
        if (line.startsWith(u'[')) {
            inEntry = line == u"[Desktop Entry]";
            continue;
        }
        if (!inEntry || !line.startsWith(QLatin1String("Exec=")))
            continue;
        const QStringList words = QProcess::splitCommand(line.mid(5));
        // "env VAR=value program %u" names the program after its settings.
        for (qsizetype i = 0; i < words.size(); ++i) {
            const QString& word = words.at(i);
            if ((i == 0 && QFileInfo(word).fileName() == u"env") || (i > 0 && word.contains(u'=')))
                continue;
            return word;
        }
        return QString();
    }
    return QString();
}

std::optional<ChosenBrowser> Choose(const QString& configuredPath, const QString& configuredKind,
                                    const System& system) {
    const BrowserKind* wanted = KindSetting(configuredKind);
    if (!configuredPath.trimmed().isEmpty()) {
        const QString program = system.FindProgram(configuredPath);
        if (!program.isEmpty()) {
            const BrowserKind* kind = wanted ? wanted : KindOf(program, system);
            // A browser of no known kind is taken for one of the first kind (Chromium-family), as before.
            return ChosenBrowser{program, kind ? kind : BrowserKinds::All().front()};
        }
    }
    // Without a usable path, a kind that is set narrows the search to browsers of that kind.
    const auto fits = [&](const BrowserKind* kind) { return !wanted || wanted == kind; };
    const QString desktopFile = system.DefaultBrowserDesktopFile();
    if (!desktopFile.isEmpty()) {
        const QString program = system.FindProgram(ExecProgram(desktopFile));
        if (!program.isEmpty()) {
            if (const BrowserKind* kind = KindOf(program, system); kind && fits(kind))
                return ChosenBrowser{program, kind};
        }
    }
    for (const BrowserKind* kind : BrowserKinds::All()) {
        if (!fits(kind))
            continue;
        for (const QString& name : kind->OnPath) {
            if (const QString program = system.FindProgram(name); !program.isEmpty())
                return ChosenBrowser{program, kind};
        }
    }
    return std::nullopt;
}

QString NoneFoundReason(const QString& configuredPath) {
    QStringList onPath;
    for (const BrowserKind* kind : BrowserKinds::All())
        onPath.append(kind->OnPath.join(QStringLiteral(", ")));
    return QStringLiteral("ブラウザが見つかりません（探したもの：perukion.ini の Path（%1）、"
                          "デスクトップの既定のブラウザ、PATH 上の %2）。")
        .arg(configuredPath.isEmpty() ? QStringLiteral("未設定") : configuredPath,
             onPath.join(QStringLiteral("、")));
}

} // namespace BrowserChoice
