#pragma once

#include <QString>
#include <QTime>
#include <optional>

// The systemd user units of the daily fetch: a timer that runs it at the chosen time and three
// hours later (the second run finds nothing new when the first imported), a few minutes apart at
// random and with no run made up at boot, and a service that runs this tool on this program folder.
namespace FetchTimerUnits {

QString ServiceName(); // perukion-fetch.service
// Whether this process runs in the fetch service's own control group: systemd ends every process
// of the group once the service's command ends, so nothing of it may be left to run after.
bool InFetchService();
// The same, told from the lines of /proc/self/cgroup.
bool InFetchService(const QByteArray& cgroupLines);
QString TimerName(); // perukion-fetch.timer
QTime DefaultTime(); // 09:30
constexpr int SecondRunHours = 3;
constexpr int RandomDelaySeconds = 300;

// The time of "HH:MM", or the reason it is no time or one whose runs fall into A8's night-time update.
struct CheckedTime {
    std::optional<QTime> Time;
    QString Message;
};
CheckedTime CheckTime(const QString& text);

// One argument of ExecStart, quoted by systemd's rules so that it stays one word and means
// itself: backslash and double quote escaped, "%" as "%%", "$" as "$$". Nullopt for a text that
// holds a control character, which a unit line cannot carry.
std::optional<QString> QuoteArgument(const QString& argument);

// Nullopt when a path cannot be written into the unit (see QuoteArgument).
std::optional<QString> ServiceText(const QString& toolPath, const QString& programFolder);
QString TimerText(const QTime& time);
// The first run's time of a timer that TimerText wrote.
std::optional<QTime> TimeOfTimer(const QString& timerText);

} // namespace FetchTimerUnits
