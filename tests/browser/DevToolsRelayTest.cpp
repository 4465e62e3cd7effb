#include "browser/chromium/DevToolsRelay.h"
#include "browser/channel/FdChannel.h"
#include "browser/core/EventWait.h"
#include "support/SocketPeer.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <memory>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A literal with the NUL bytes in it.
template <size_t N> QByteArray Bytes(const char (&text)[N]) {
    // N counts the NUL that the compiler adds, so N - 1 drops just that one: "}\0" gives two
    // bytes. Without the length, QByteArray would stop at the first NUL inside.
    return QByteArray(text, N - 1);
}

} // namespace

// Follows two clients that use the same id and a third that never sends anything, through replies,
// events and the departure of the client that owns a page session.
TEST(DevToolsRelayTest, EachClientGetsItsOwnRepliesAndSessionsAndLeavesNoSessionBehind) {
    SocketPeer browser;
    // The relay gets the browser's channel by reference, so browser is declared first and outlives
    // it. The clients' channels are moved in and belong to the relay from then on.
    DevToolsRelay relay(*browser.Theirs);
    SocketPeer first, second, silent;
    relay.AddClient(std::move(first.Theirs));
    relay.AddClient(std::move(second.Theirs));
    relay.AddClient(std::move(silent.Theirs));

    // Both clients count from 1, as every DevTools client does.
    first.Send(Command(1, QStringLiteral("Target.attachToTarget"),
                       {{QStringLiteral("targetId"), QStringLiteral("T1")}}));
    ASSERT_TRUE(browser.Has(1));
    second.Send(Command(1, QStringLiteral("Browser.getVersion")));
    ASSERT_TRUE(browser.Has(2));
    const qint64 attachId = Id(browser.Received[0]);
    const qint64 versionId = Id(browser.Received[1]);
    // Both clients sent id 1. The relay must give each command a number of its own towards the
    // browser, or the replies could not be told apart.
    ASSERT_NE(attachId, versionId);
    EXPECT_EQ(
        browser.Received[0].value(QStringLiteral("params")).toObject().value(QStringLiteral("targetId")),
        "T1");

    // Answered in the other order.
    browser.Send({{QStringLiteral("id"), versionId},
                  {QStringLiteral("result"), QJsonObject{{QStringLiteral("product"), "B"}}}});
    // This reply is also where the relay can learn that session S1 belongs to the first client,
    // which decides later where its events go and who must be detached.
    browser.Send({{QStringLiteral("id"), attachId},
                  {QStringLiteral("result"), QJsonObject{{QStringLiteral("sessionId"), "S1"}}}});
    ASSERT_TRUE(first.Has(1));
    ASSERT_TRUE(second.Has(1));
    // The client sees its own id 1 again, not the number that the browser was given.
    EXPECT_EQ(Id(first.Received[0]), 1);
    EXPECT_EQ(first.Received[0].value(QStringLiteral("result")).toObject().value(QStringLiteral("sessionId")),
              "S1");
    EXPECT_EQ(Id(second.Received[0]), 1);
    EXPECT_EQ(second.Received[0].value(QStringLiteral("result")).toObject().value(QStringLiteral("product")),
              "B");

    // A page session's event goes to its owner alone; the browser's own events to every
    // client that has talked.
    browser.Send({{QStringLiteral("method"), QStringLiteral("Page.loadEventFired")},
                  {QStringLiteral("sessionId"), "S1"}});
    browser.Send({{QStringLiteral("method"), QStringLiteral("Target.targetCreated")},
                  {QStringLiteral("params"), QJsonObject{}}});
    // What comes last shows that nothing else came in between.
    browser.Send({{QStringLiteral("method"), QStringLiteral("Target.targetDestroyed")},
                  {QStringLiteral("params"), QJsonObject{}}});
    // Four for the first client: its reply, the page event and the two browser events. The second
    // gets three, without the page event.
    ASSERT_TRUE(first.Has(4));
    ASSERT_TRUE(second.Has(3));
    EXPECT_EQ(first.Received[1].value(QStringLiteral("method")), "Page.loadEventFired");
    EXPECT_EQ(first.Received[2].value(QStringLiteral("method")), "Target.targetCreated");
    EXPECT_EQ(second.Received[1].value(QStringLiteral("method")), "Target.targetCreated");
    EXPECT_EQ(second.Received[2].value(QStringLiteral("method")), "Target.targetDestroyed");
    EXPECT_TRUE(silent.Received.empty());

    // The first client goes away: its session is detached by the relay.
    first.Mine.reset();
    // The third message after the attach and the version query. No client sent it: the relay makes
    // it up for the owner that left.
    ASSERT_TRUE(browser.Has(3));
    EXPECT_EQ(browser.Received[2].value(QStringLiteral("method")), "Target.detachFromTarget");
    EXPECT_EQ(
        browser.Received[2].value(QStringLiteral("params")).toObject().value(QStringLiteral("sessionId")),
        "S1");
    // The second and the silent client are still connected.
    EXPECT_EQ(relay.ClientCount(), 2);
}

// A run killed during a login: the requests its guard held and had not answered fail before its
// sessions are detached, since a detach alone lets a held request go on; one it answered is not
// touched again.
TEST(DevToolsRelayTest, AGoneClientsHeldRequestsFailBeforeItsSessionsAreDetached) {
    SocketPeer browser;
    DevToolsRelay relay(*browser.Theirs);
    SocketPeer guarded;
    relay.AddClient(std::move(guarded.Theirs));
    guarded.Send(Command(1, QStringLiteral("Target.attachToTarget"), {{QStringLiteral("targetId"), "T1"}}));
    ASSERT_TRUE(browser.Has(1));
    browser.Send({{QStringLiteral("id"), Id(browser.Received[0])},
                  {QStringLiteral("result"), QJsonObject{{QStringLiteral("sessionId"), "S1"}}}});
    ASSERT_TRUE(guarded.Has(1));
    for (const char* request : {"R1", "R2"})
        browser.Send({{QStringLiteral("method"), QStringLiteral("Fetch.requestPaused")},
                      {QStringLiteral("sessionId"), "S1"},
                      {QStringLiteral("params"), QJsonObject{{QStringLiteral("requestId"), request}}}});
    ASSERT_TRUE(guarded.Has(3));
    QJsonObject answer =
        Command(2, QStringLiteral("Fetch.continueRequest"), {{QStringLiteral("requestId"), "R1"}});
    answer.insert(QStringLiteral("sessionId"), "S1");
    guarded.Send(answer);
    ASSERT_TRUE(browser.Has(2));

    guarded.Mine.reset();
    ASSERT_TRUE(browser.Has(4));
    EXPECT_EQ(browser.Received[2].value(QStringLiteral("method")), "Fetch.failRequest");
    EXPECT_EQ(browser.Received[2].value(QStringLiteral("sessionId")), "S1");
    EXPECT_EQ(
        browser.Received[2].value(QStringLiteral("params")).toObject().value(QStringLiteral("requestId")),
        "R2");
    EXPECT_EQ(browser.Received[3].value(QStringLiteral("method")), "Target.detachFromTarget");
}

// A guard's session on the browser target attaches every new window, each waiting to run: the
// client gets those its windows opened (and theirs); any other window runs and is let go by the
// relay at once, never shown to the client.
TEST(DevToolsRelayTest, ABrowserSessionGetsOnlyTheWindowsItsClientsWindowsOpened) {
    SocketPeer browser;
    DevToolsRelay relay(*browser.Theirs);
    SocketPeer guarded;
    relay.AddClient(std::move(guarded.Theirs));
    const auto attach = [&](const QString& method, const QJsonObject& params, const char* session) {
        guarded.Send(Command(static_cast<int>(guarded.Received.size()) + 1, method, params));
        ASSERT_TRUE(browser.Has(browser.Received.size() + 1));
        browser.Send({{QStringLiteral("id"), Id(browser.Received.back())},
                      {QStringLiteral("result"), QJsonObject{{QStringLiteral("sessionId"), session}}}});
        ASSERT_TRUE(guarded.Has(guarded.Received.size() + 1));
    };
    attach(QStringLiteral("Target.attachToTarget"), {{QStringLiteral("targetId"), "T1"}}, "S1");
    attach(QStringLiteral("Target.attachToBrowserTarget"), {}, "B1");
    const auto opened = [&](const char* session, const char* target, const char* opener) {
        browser.Send(
            {{QStringLiteral("method"), QStringLiteral("Target.attachedToTarget")},
             {QStringLiteral("sessionId"), "B1"},
             {QStringLiteral("params"), QJsonObject{{QStringLiteral("sessionId"), session},
                                                    {QStringLiteral("waitingForDebugger"), true},
                                                    {QStringLiteral("targetInfo"),
                                                     QJsonObject{{QStringLiteral("targetId"), target},
                                                                 {QStringLiteral("type"), "page"},
                                                                 {QStringLiteral("openerId"), opener}}}}}});
    };
    const size_t before = browser.Received.size();
    opened("S2", "T2", "T1");
    opened("S3", "T3", "U1");
    opened("S4", "T4", "T2");
    ASSERT_TRUE(guarded.Has(4));
    ASSERT_TRUE(browser.Has(before + 2));
    QStringList seen;
    for (size_t i = 2; i < guarded.Received.size(); ++i)
        seen << guarded.Received[i]
                    .value(QStringLiteral("params"))
                    .toObject()
                    .value(QStringLiteral("sessionId"))
                    .toString();
    EXPECT_EQ(seen, (QStringList{QStringLiteral("S2"), QStringLiteral("S4")}));
    QStringList sent;
    for (size_t i = before; i < browser.Received.size(); ++i)
        sent << browser.Received[i].value(QStringLiteral("method")).toString() + u' ' +
                    browser.Received[i].value(QStringLiteral("sessionId")).toString() +
                    browser.Received[i]
                        .value(QStringLiteral("params"))
                        .toObject()
                        .value(QStringLiteral("sessionId"))
                        .toString();
    EXPECT_EQ(sent, (QStringList{QStringLiteral("Runtime.runIfWaitingForDebugger S3"),
                                 QStringLiteral("Target.detachFromTarget S3")}));

    // The client's popup is its own: its events reach it.
    browser.Send({{QStringLiteral("method"), QStringLiteral("Fetch.requestPaused")},
                  {QStringLiteral("sessionId"), "S4"},
                  {QStringLiteral("params"), QJsonObject{{QStringLiteral("requestId"), "R1"}}}});
    ASSERT_TRUE(guarded.Has(5));
    EXPECT_EQ(guarded.Received[4].value(QStringLiteral("method")), "Fetch.requestPaused");
}

TEST(DevToolsRelayTest, TheBrowserEndingClosesEveryClient) {
    SocketPeer browser;
    DevToolsRelay relay(*browser.Theirs);
    SocketPeer client;
    relay.AddClient(std::move(client.Theirs));
    bool gone = false;
    QObject::connect(&relay, &DevToolsRelay::BrowserGone, [&] { gone = true; });
    browser.Mine.reset();
    // No message is expected. The call is there to run the event loop as well, in which the relay
    // notices the end of the browser; the two checks below depend on it.
    EXPECT_FALSE(client.Has(1));
    EXPECT_FALSE(client.Mine->IsOpen());
    EXPECT_TRUE(gone);
}

TEST(FdChannelTest, MessagesAreCutAtEachSeparatorWhateverTheReadsBring) {
    int ends[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
    // A socket works in both directions, so the same descriptor serves for reading and for
    // writing.
    FdChannel channel(ends[0], ends[0]);
    std::vector<QByteArray> received;
    QObject::connect(&channel, &MessageChannel::MessageReceived,
                     [&](const QByteArray& message) { received.push_back(message); });
    const QByteArray big(3 * 1024 * 1024, 'x');
    // A message split over writes, several in one, an empty one, and one larger than any read.
    const QByteArray writes[] = {Bytes("{\"a\""), Bytes(":1}\0{\"b\":2}\0\0{"),
                                 Bytes("}\0") + big.left(100000), big.mid(100000) + Bytes("\0")};
    // Written from this thread: the channel reads whenever the socket is full.
    ::fcntl(ends[1], F_SETFL, O_NONBLOCK);
    // Put together, the writes hold five messages: {"a":1}, {"b":2}, an empty one between two NULs
    // in a row, {} and the 3145728 bytes of x. None of the breaks between writes falls on the end
    // of a message except the last.
    for (const QByteArray& bytes : writes) {
        for (qsizetype sent = 0; sent < bytes.size();) {
            // The socket does not block: when it is full, write gives -1, sent stays where it is,
            // and processEvents lets the channel read and make room. A blocking write would wait
            // forever, since the reader is on this thread. A write may also take only part, so the
            // next goes on from sent.
            const ssize_t now =
                ::write(ends[1], bytes.constData() + sent, static_cast<size_t>(bytes.size() - sent));
            if (now > 0)
                sent += now;
            QCoreApplication::processEvents();
        }
    }
    // The last write may have returned with bytes still unread, so the loop goes on until the
    // fifth message is in, or for five seconds at most.
    WaitFor(
        &channel, &MessageChannel::Activity, [&] { return received.size() >= 5; }, 5000);
    ASSERT_EQ(received.size(), 5u);
    EXPECT_EQ(received[0], "{\"a\":1}");
    EXPECT_EQ(received[1], "{\"b\":2}");
    EXPECT_EQ(received[2], "");
    EXPECT_EQ(received[3], "{}");
    EXPECT_EQ(received[4], big);

    ::close(ends[1]);
    // The channel learns of the closed end only by reading in the event loop, so IsOpen may still
    // be true just after the close.
    WaitFor(
        &channel, &MessageChannel::Activity, [&] { return !channel.IsOpen(); }, 5000);
    EXPECT_FALSE(channel.IsOpen());
}
