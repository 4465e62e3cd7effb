#include "platform/FetchTimerUnits.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>

namespace FetchTimerUnits {

namespace {

const QString TimeFormat = QStringLiteral("HH:mm");

// A8 updates its figures at night; a run then may find the report half written.
bool InUpdateHours(const QTime& time) {
    const int start = 60, end = 6 * 60;
    // Minutes since midnight, for the earliest and the latest start that the random delay allows.
    // 00:55 gives 55 and 60, so it counts as inside; 00:54 gives 54 and 59 and is free. The end is
    // exclusive, so 06:00 is free too.
    const int first = time.hour() * 60 + time.minute();
    const int last = first + RandomDelaySeconds / 60;
    return (first >= start && first < end) || (last >= start && last < end);
}

} // namespace

QString ServiceName() {
    return QStringLiteral("perukion-fetch.service");
}

bool InFetchService(const QByteArray& cgroupLines) {
    const QByteArray unit = '/' + ServiceName().toLatin1();
    for (const QByteArray& line : cgroupLines.split('\n')) {
        if (line.trimmed().endsWith(unit))
            return true;
    }
    return false;
}

bool InFetchService() {
    QFile file(QStringLiteral("/proc/self/cgroup"));
    return file.open(QIODevice::ReadOnly) && InFetchService(file.readAll());
}

QString TimerName() {
    return QStringLiteral("perukion-fetch.timer");
}

QTime DefaultTime() {
    return QTime(9, 30);
}

CheckedTime CheckTime(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral("^([01]?\\d|2[0-3]):([0-5]\\d)$"));
    const QRegularExpressionMatch match = pattern.match(text.trimmed());
    if (!match.hasMatch())
        return {std::nullopt,
                QStringLiteral("時刻は HH:MM の形（00:00～23:59）で指定してください: %1").arg(text)};
    const QTime time(match.captured(1).toInt(), match.captured(2).toInt());
    // Both runs must stay clear of the update, and addSecs wraps at midnight: 22:00 is refused
    // because its second run is at 01:00. Together the two tests leave 06:00 to 21:54 for the
    // first run.
    if (InUpdateHours(time) || InUpdateHours(time.addSecs(SecondRunHours * 3600)))
        return {
            std::nullopt,
            QStringLiteral("%1 と %2 に取り込む設定はできません。\r\n"
                           "午前１時から午前６時までは、A８ネットの更新作業と重なることがあるので、"
                           "この時間は避けることをオススメします。\r\n午前９時～午後12時を推奨")
                .arg(time.toString(TimeFormat), time.addSecs(SecondRunHours * 3600).toString(TimeFormat))};
    return {time, QString()};
}

std::optional<QString> QuoteArgument(const QString& argument) {
    QString quoted = QStringLiteral("\"");
    for (const QChar c : argument) {
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator)
            return std::nullopt;
        // Backslash and quote get a backslash before them, percent and dollar are doubled: a"b%c
        // becomes "a\"b%%c" with its outer quotes.
        if (c == u'\\' || c == u'"')
            quoted += u'\\';
        else if (c == u'%' || c == u'$')
            quoted += c;
        quoted += c;
    }
    return quoted + u'"';
}

std::optional<QString> ServiceText(const QString& toolPath, const QString& programFolder) {
    QStringList words;
    for (const QString& argument :
         {toolPath, QStringLiteral("--home"), programFolder, QStringLiteral("fetch")}) {
        const std::optional<QString> quoted = QuoteArgument(argument);
        if (!quoted)
            return std::nullopt;
        words << *quoted;
    }
    // Once the package is removed, systemd skips the runs instead of failing them twice a day.
    QString condition = toolPath;
    condition.replace(u'%', QStringLiteral("%%"));
    return QStringLiteral("[Unit]\n"
                          "Description=ペルキオン: A8ネットの速報の取込み\n"
                          "ConditionPathExists=%1\n"
                          "\n"
                          "[Service]\n"
                          "Type=oneshot\n"
                          "ExecStart=%2\n")
        .arg(condition, words.join(u' '));
}

QString TimerText(const QTime& time) {
    return QStringLiteral("[Unit]\n"
                          "Description=ペルキオン: A8ネットの速報を毎日取り込む\n"
                          "\n"
                          "[Timer]\n"
                          "OnCalendar=*-*-* %1:00\n"
                          "OnCalendar=*-*-* %2:00\n"
                          "RandomizedDelaySec=%3\n"
                          // A run made up at boot could fall into the service's night-time update.
                          "Persistent=false\n"
                          "Unit=%4\n"
                          "\n"
                          "[Install]\n"
                          "WantedBy=timers.target\n")
        .arg(time.toString(TimeFormat), time.addSecs(SecondRunHours * 3600).toString(TimeFormat))
        .arg(RandomDelaySeconds)
        .arg(ServiceName());
}

std::optional<QTime> TimeOfTimer(const QString& timerText) {
    // Matches only the exact form TimerText writes, with two-digit hours and minutes; a line
    // edited into another calendar form is not recognised. Digits that make no time, such as
    // 99:99, are dropped by isValid below.
    static const QRegularExpression line(QStringLiteral("^OnCalendar=\\*-\\*-\\* (\\d\\d):(\\d\\d):00$"),
                                         QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = line.match(timerText);
    if (!match.hasMatch())
        return std::nullopt;
    const QTime time(match.captured(1).toInt(), match.captured(2).toInt());
    return time.isValid() ? std::optional<QTime>(time) : std::nullopt;
}

} // namespace FetchTimerUnits
