#pragma once

#include <QString>
#include <QStringList>

// Firefox's WebDriver BiDi port on 127.0.0.1 is open to every account of the machine: another
// program may reach it first and take the one session, or answer in Firefox's place. What /proc
// tells of the port, so that the program talks only to the Firefox it started and can say who
// took the port.
namespace FirefoxPort {

// How many times a Firefox whose session someone else took is ended and started again.
constexpr int SessionTries = 3;

// Whether the other end of this process's connection from localPort to the port is a socket of
// the process (the Firefox this process started): the accepted socket's inode among its open files.
bool IsOwnListener(qint64 firefoxPid, quint16 port, quint16 localPort);
// The accounts that hold the port's other connections, where /proc shows them.
QStringList OtherHolders(quint16 port, quint16 localPort);

// What the user is told once the tries are spent, naming the holders where known.
QString TakenMessage(const QStringList& holders);
QString NotOwnListenerMessage();

} // namespace FirefoxPort
