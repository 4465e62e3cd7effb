#pragma once

#include <QString>
#include <QStringList>

// Starts a program that outlives this process and is no part of it: a session of its own, no
// terminal, its streams on /dev/null, never waited for. False when it could not be started.
namespace DetachedProcess {

// handOn, when not -1: a descriptor the program gets as its descriptor 3, HandedOn (its open file
// description, and so its file locks, shared).
constexpr int HandedOn = 3;
bool Start(const QString& program, const QStringList& arguments, int handOn = -1);

// In the started process: gives way to the user's own work, its processor and disk time taken
// only after everything else's.
void GiveWay();

} // namespace DetachedProcess
