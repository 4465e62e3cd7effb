/*
 * Finds out from /proc who is at the ends of a loopback TCP connection. TcpTable reads the
 * kernel's IPv4 connections and SocketsOf the socket inodes a process has open; IsOwnListener
 * joins the two by inode, while OtherHolders needs only the table and the account names. Each call
 * reads /proc anew. What cannot be read counts as empty, so IsOwnListener then answers false and
 * OtherHolders names nobody.
 */
#include "browser/firefox/FirefoxPort.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <pwd.h>

namespace FirefoxPort {

namespace {

// TcpTable fills this by position, so the order of the fields must match its braces; swapped ports
// would still compile.
struct TcpEntry {
    quint16 LocalPort = 0;
    quint16 RemotePort = 0;
    bool LocalIsLoopback = false;
    bool RemoteIsLoopback = false;
    bool Established = false;
    uint Uid = 0;
    QString Inode;
};

// "0100007F:1F90": 127.0.0.1 as /proc writes it (in the machine's byte order) and the port.
bool Loopback(const QString& address) {
    return address.section(u':', 0, 0) == u"0100007F";
}

quint16 PortOf(const QString& address) {
    // The port is hexadecimal: 1F90 is 8080. Text that is no number gives 0.
    return static_cast<quint16>(address.section(u':', 1, 1).toUInt(nullptr, 16));
}

QList<TcpEntry> TcpTable() {
    QList<TcpEntry> entries;
    QFile table(QStringLiteral("/proc/net/tcp"));
    if (!table.open(QIODevice::ReadOnly))
        return entries;
    table.readLine();
    for (const QByteArray& line : table.readAll().split('\n')) {
        // simplified joins runs of padding, so that splitting at single spaces gives fixed
        // positions. The empty piece after the last newline has too few fields and is skipped.
        const QStringList fields = QString::fromLatin1(line).simplified().split(u' ');
        // sl, local address, remote address, state, queues, timer, retransmits, uid, timeout, inode
        if (fields.size() < 10)
            continue;
        entries.append({PortOf(fields.at(1)), PortOf(fields.at(2)), Loopback(fields.at(1)),
                        Loopback(fields.at(2)), fields.at(3) == u"01", fields.at(7).toUInt(), fields.at(9)});
    }
    return entries;
}

QSet<QString> SocketsOf(qint64 pid) {
    QSet<QString> sockets;
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    // Socket links point at no real file, and entryList leaves such links out without
    // QDir::System.
    for (const QString& fd : fds.entryList(QDir::System | QDir::NoDotAndDotDot)) {
        const QString target = QFile::symLinkTarget(fds.filePath(fd));
        // socket:[98765] gives 98765, the form of the table's inode field.
        if (target.contains(QStringLiteral("socket:[")))
            sockets.insert(target.section(u'[', 1).chopped(1));
    }
    return sockets;
}

QString AccountName(uint uid) {
    if (const passwd* entry = ::getpwuid(uid))
        return QString::fromLocal8Bit(entry->pw_name);
    return QStringLiteral("UID %1").arg(uid);
}

} // namespace

// Both ends of a local connection are in the table. With port 9222 and localPort 50000, the
// accepting end has local 9222 and remote 50000; the reverse entry is this process's own end and
// is passed over.
bool IsOwnListener(qint64 firefoxPid, quint16 port, quint16 localPort) {
    const QSet<QString> sockets = SocketsOf(firefoxPid);
    for (const TcpEntry& entry : TcpTable()) {
        // The accepting side of this very connection.
        if (entry.Established && entry.LocalIsLoopback && entry.RemoteIsLoopback && entry.LocalPort == port &&
            entry.RemotePort == localPort)
            return sockets.contains(entry.Inode);
    }
    return false;
}

QStringList OtherHolders(quint16 port, quint16 localPort) {
    QStringList holders;
    for (const TcpEntry& entry : TcpTable()) {
        // A client's end: its remote is the port, its local port is not ours.
        if (entry.Established && entry.RemoteIsLoopback && entry.RemotePort == port &&
            entry.LocalPort != localPort) {
            const QString name = AccountName(entry.Uid);
            if (!holders.contains(name))
                holders.append(name);
        }
    }
    return holders;
}

QString TakenMessage(const QStringList& holders) {
    const QString who =
        holders.isEmpty()
            ? QString()
            : QStringLiteral("（接続しているアカウント：%1）").arg(holders.join(QStringLiteral("、")));
    // The names go in last, so a percent sign in one is not taken for a place marker.
    return QStringLiteral(
               "このコンピューターのほかのプログラムが、ブラウザ（Firefox）を操作するためのポートを"
               "先に使ったため、Firefox を%1回起動し直しても使えませんでした%2。\r\n"
               "IDとパスワードは送っていません。")
        .arg(SessionTries)
        .arg(who);
}

QString NotOwnListenerMessage() {
    return QStringLiteral(
        "Firefox が知らせたポートで応答したのが、ペルキオンの起動した Firefox ではありません"
        "でした。");
}

} // namespace FirefoxPort
