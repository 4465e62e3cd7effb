#pragma once

#include <QString>
#include <QStringList>

// A program run as a child process to its end, with its wall time and its peak memory as the
// kernel counted it (the maximum resident set, SQLite's page cache and all).
struct MeasuredRun {
    double Ms = 0;
    double PeakMiB = 0;
};

// Throws std::runtime_error when the program cannot start or does not exit with 0. Its output goes
// to /dev/null.
MeasuredRun RunMeasured(const QString& program, const QStringList& arguments);
