/*
 * Plays both ends of a relay that shares one Firefox connection among several clients: the peer
 * named browser answers as Firefox, the others send commands as clients. The relay has to know
 * which client each context, realm and held request belongs to, and the tests feed it the events
 * and answers from which it learns that. They then compare what reached each side. Has(n) comes
 * before a look at the nth message, and the counts run on from the start unless Received is
 * cleared.
 */
#include "browser/firefox/BidiRelay.h"
#include "support/SocketPeer.h"

#include <QJsonArray>
#include <gtest/gtest.h>

namespace {

QJsonObject Event(const QString& method, const QJsonObject& params) {
    return {{QStringLiteral("type"), QStringLiteral("event")},
            {QStringLiteral("method"), method},
            {QStringLiteral("params"), params}};
}

// The id has to be the one under which the command reached the browser, read back from
// browser.Received. It need not be the client's own number: two clients may both use 2, and each
// expects its own number in the answer.
QJsonObject Success(qint64 id, const QJsonObject& result) {
    return {{QStringLiteral("type"), QStringLiteral("success")},
            {QStringLiteral("id"), id},
            {QStringLiteral("result"), result}};
}

// A missing key or a value that is not a string gives an empty string, so callers can join several
// fields without asking which of them a message has.
QString Text(const QJsonObject& message, const char* key) {
    return message.value(QLatin1String(key)).toString();
}

// What a client got, one word a message: the event's method and context or realm, the answer's id.
QStringList Seen(const SocketPeer& peer) {
    // A realmCreated event with context C1 and realm R1 becomes "script.realmCreated C1R1". A
    // success with id 1 becomes "success 1 ", ending in a space because it has no error text.
    QStringList seen;
    for (const QJsonObject& message : peer.Received) {
        const QJsonObject params = message.value(QStringLiteral("params")).toObject();
        if (Text(message, "type") == u"event")
            seen << Text(message, "method") + u' ' + Text(params, "context") + Text(params, "realm");
        else
            seen << Text(message, "type") + u' ' + QString::number(Id(message)) + u' ' +
                        Text(message, "error");
    }
    return seen;
}

// Waits for the one answer, then drops all that the client has received, so that later counts and
// lists start from zero. A failed ASSERT here leaves only this helper, not the test that called
// it.
void Subscribe(SocketPeer& client, const QJsonArray& events) {
    client.Send(Command(100, QStringLiteral("session.subscribe"), {{QStringLiteral("events"), events}}));
    ASSERT_TRUE(client.Has(client.Received.size() + 1));
    client.Received.clear();
}

// In WebDriver BiDi a module's name subscribes to all of its events, so the first entry covers
// contextCreated, load and downloadWillBegin alike.
const QJsonArray AllEvents{QStringLiteral("browsingContext"), QStringLiteral("script")};

} // namespace

TEST(BidiRelayTest, AWindowsEventsGoToItsCreatorAloneAndInFirefoxsOrder) {
    SocketPeer browser;
    BidiRelay relay(*browser.Theirs);
    // Has to come before the first AddClient: C0 goes to the client added next, and the second
    // client starts with no window.
    relay.GiveToNextClient({QStringLiteral("C0")});
    SocketPeer first, second;
    relay.AddClient(std::move(first.Theirs));
    relay.AddClient(std::move(second.Theirs));
    Subscribe(first, AllEvents);
    Subscribe(second, AllEvents);
    EXPECT_TRUE(browser.Received.empty()) << "subscriptions are the relay's";

    second.Send(Command(1, QStringLiteral("browsingContext.create"), {{QStringLiteral("type"), "window"}}));
    ASSERT_TRUE(browser.Has(1));
    // Kept for the answer, which is sent only after several events.
    const qint64 create = Id(browser.Received[0]);
    // Firefox tells of the new window before it answers that it made it.
    browser.Send(Event(QStringLiteral("browsingContext.contextCreated"),
                       {{QStringLiteral("context"), "C1"}, {QStringLiteral("parent"), QJsonValue::Null}}));
    // The relay has to remember from this event that R1 lies in C1, because the realmDestroyed
    // event further down names the realm alone.
    browser.Send(Event(QStringLiteral("script.realmCreated"),
                       {{QStringLiteral("realm"), "R1"}, {QStringLiteral("context"), "C1"}}));
    // Belongs to the first client and comes while the second one's create is still unanswered. It
    // must not turn up among the second client's messages.
    browser.Send(
        Event(QStringLiteral("browsingContext.domContentLoaded"), {{QStringLiteral("context"), "C0"}}));
    // Names C1 as the window the second client asked for. The two C1 events sent before it must
    // reach that client too, and ahead of this answer.
    browser.Send(Success(create, {{QStringLiteral("context"), "C1"}}));
    browser.Send(Event(QStringLiteral("browsingContext.contextCreated"),
                       {{QStringLiteral("context"), "F1"}, {QStringLiteral("parent"), "C1"}}));
    // Names only the frame. F1 counts as the second client's because its parent in the event
    // before was C1.
    browser.Send(Event(QStringLiteral("browsingContext.load"), {{QStringLiteral("context"), "F1"}}));
    browser.Send(Event(QStringLiteral("script.realmDestroyed"), {{QStringLiteral("realm"), "R1"}}));
    // The user's own window, and a last event that shows nothing else came in between.
    browser.Send(Event(QStringLiteral("browsingContext.load"), {{QStringLiteral("context"), "U1"}}));
    browser.Send(Event(QStringLiteral("browsingContext.load"), {{QStringLiteral("context"), "C0"}}));
    // The first client is due C0's two events. The second is due six messages: C1 created, R1
    // created, the answer, F1 created, F1 loaded and R1 destroyed.
    ASSERT_TRUE(first.Has(2));
    ASSERT_TRUE(second.Has(6));
    EXPECT_EQ(Seen(first), QStringList({QStringLiteral("browsingContext.domContentLoaded C0"),
                                        QStringLiteral("browsingContext.load C0")}));
    EXPECT_EQ(
        Seen(second),
        QStringList({QStringLiteral("browsingContext.contextCreated C1"),
                     QStringLiteral("script.realmCreated C1R1"), QStringLiteral("success 1 "),
                     QStringLiteral("browsingContext.contextCreated F1"),
                     QStringLiteral("browsingContext.load F1"), QStringLiteral("script.realmDestroyed R1")}));

    // Another's window, frame or realm is not there for a client; the tree shows its own alone.
    second.Received.clear();
    second.Send(Command(2, QStringLiteral("browsingContext.navigate"),
                        {{QStringLiteral("context"), "C0"}, {QStringLiteral("url"), "about:blank"}}));
    // Here the context sits inside target instead of directly in params, and the refusal must work
    // for that form too.
    first.Send(Command(2, QStringLiteral("script.callFunction"),
                       {{QStringLiteral("functionDeclaration"), "() => 1"},
                        {QStringLiteral("target"), QJsonObject{{QStringLiteral("context"), "F1"}}}}));
    first.Send(Command(3, QStringLiteral("browsingContext.getTree")));
    // Two in all: the create from before and getTree. The navigate and the callFunction were
    // refused by the relay itself.
    ASSERT_TRUE(browser.Has(2));
    EXPECT_EQ(Text(browser.Received[1], "method"), QStringLiteral("browsingContext.getTree"));
    browser.Send(
        Success(Id(browser.Received[1]),
                {{QStringLiteral("contexts"), QJsonArray{QJsonObject{{QStringLiteral("context"), "C0"}},
                                                         QJsonObject{{QStringLiteral("context"), "C1"}}}}}));
    // The first client's list was not cleared, so its two events are followed by the error and the
    // tree, at indexes 2 and 3. The second client's was, so its error stands alone.
    ASSERT_TRUE(first.Has(4));
    ASSERT_TRUE(second.Has(1));
    EXPECT_EQ(Seen(second), QStringList({QStringLiteral("error 2 no such frame")}));
    EXPECT_EQ(Seen(first).mid(2, 2),
              QStringList({QStringLiteral("error 2 no such frame"), QStringLiteral("success 3 ")}));
    const QJsonArray own{QJsonObject{{QStringLiteral("context"), "C0"}}};
    EXPECT_EQ(first.Received[3].value(QStringLiteral("result")).toObject().value(QStringLiteral("contexts")),
              own);
    EXPECT_EQ(browser.Received.size(), 2u) << "a refused command never reaches Firefox";
}

TEST(BidiRelayTest, DownloadsGoToTheirHolderAndComeBackToFirefoxWhenItLeaves) {
    SocketPeer browser;
    BidiRelay relay(*browser.Theirs);
    SocketPeer holder, other;
    relay.AddClient(std::move(holder.Theirs));
    relay.AddClient(std::move(other.Theirs));
    Subscribe(holder, {QStringLiteral("browsingContext.downloadWillBegin")});
    Subscribe(other, AllEvents);
    holder.Send(Command(
        1, QStringLiteral("browser.setDownloadBehavior"),
        {{QStringLiteral("downloadBehavior"),
          QJsonObject{{QStringLiteral("type"), "allowed"}, {QStringLiteral("destinationFolder"), "/d"}}}}));
    ASSERT_TRUE(browser.Has(1));
    browser.Send(Success(Id(browser.Received[0]), {}));
    // A download in a window that neither made (the user's own).
    browser.Send(
        Event(QStringLiteral("browsingContext.downloadWillBegin"), {{QStringLiteral("context"), "U1"}}));
    // The holder has made no window, yet it is told of the download in U1, because it is the one
    // that set the download behaviour.
    ASSERT_TRUE(holder.Has(2));
    EXPECT_EQ(Seen(holder), QStringList({QStringLiteral("success 1 "),
                                         QStringLiteral("browsingContext.downloadWillBegin U1")}));

    // Closing its socket is how a client leaves. The relay then has to send a command that no
    // client asked for.
    holder.Mine.reset();
    ASSERT_TRUE(browser.Has(2));
    EXPECT_EQ(Text(browser.Received[1], "method"), QStringLiteral("browser.setDownloadBehavior"));
    // Null puts the browser's default behaviour back. A missing key would read as undefined, for
    // which isNull() is false, so this also proves that the key was sent.
    EXPECT_TRUE(browser.Received[1]
                    .value(QStringLiteral("params"))
                    .toObject()
                    .value(QStringLiteral("downloadBehavior"))
                    .isNull());
    // This client subscribed to the whole browsingContext module, so the empty list shows that a
    // subscription alone does not bring it the download.
    EXPECT_TRUE(other.Received.empty());
}

TEST(BidiRelayTest, AClientBringsItsOwnWindowToTheFrontButNotAnothers) {
    SocketPeer browser;
    BidiRelay relay(*browser.Theirs);
    relay.GiveToNextClient({QStringLiteral("C0")});
    SocketPeer first, second;
    relay.AddClient(std::move(first.Theirs));
    relay.AddClient(std::move(second.Theirs));

    second.Send(Command(1, QStringLiteral("browsingContext.create"), {{QStringLiteral("type"), "window"}}));
    ASSERT_TRUE(browser.Has(1));
    // No contextCreated event is sent in this test, so the answer alone has to make C1 the second
    // client's.
    browser.Send(Success(Id(browser.Received[0]), {{QStringLiteral("context"), "C1"}}));
    ASSERT_TRUE(second.Has(1));
    second.Received.clear();

    // Each client tries one window of its own and one of the other's. Two of the four commands
    // pass, which with the create makes three at the browser. It answers neither, so each client
    // sees just its one refusal.
    second.Send(Command(2, QStringLiteral("browsingContext.activate"), {{QStringLiteral("context"), "C1"}}));
    second.Send(Command(3, QStringLiteral("browsingContext.activate"), {{QStringLiteral("context"), "C0"}}));
    first.Send(Command(2, QStringLiteral("browsingContext.activate"), {{QStringLiteral("context"), "C1"}}));
    first.Send(Command(3, QStringLiteral("browsingContext.activate"), {{QStringLiteral("context"), "C0"}}));
    ASSERT_TRUE(browser.Has(3));
    ASSERT_TRUE(first.Has(1));
    ASSERT_TRUE(second.Has(1));
    EXPECT_EQ(Seen(second), QStringList({QStringLiteral("error 3 no such frame")}));
    EXPECT_EQ(Seen(first), QStringList({QStringLiteral("error 2 no such frame")}));
    QStringList activated;
    // Index 0 is the create.
    for (std::size_t i = 1; i < browser.Received.size(); ++i) {
        EXPECT_EQ(Text(browser.Received[i], "method"), QStringLiteral("browsingContext.activate"));
        activated << Text(browser.Received[i].value(QStringLiteral("params")).toObject(), "context");
    }
    // The two commands come over different sockets, so their order of arrival is not fixed.
    activated.sort();
    EXPECT_EQ(activated, QStringList({QStringLiteral("C0"), QStringLiteral("C1")}));
    EXPECT_EQ(browser.Received.size(), 3u) << "a refused activate never reaches Firefox";
}

// A client's guard holds only its own window's requests; when the client goes (killed in the
// middle of a login), its intercept is removed and what it held fails, so that the user's browser
// is neither left waiting nor lets the held request out.
// A login's guard holds every window's requests (an intercept without contexts): its client gets
// those of its window and of the windows that one opened; the user's other windows go on at once.
// When the client goes while guarding (killed mid-login), what it held fails and its windows close
// (also one they open meanwhile); its intercept goes only once they have, failing their requests
// until then.
TEST(BidiRelayTest, AGuardAnswersForItsOwnWindowsAndAGoneOnesHeldRequestsFail) {
    SocketPeer browser;
    BidiRelay relay(*browser.Theirs);
    relay.GiveToNextClient({QStringLiteral("C0")});
    SocketPeer guarded, other;
    relay.AddClient(std::move(guarded.Theirs));
    relay.AddClient(std::move(other.Theirs));
    Subscribe(other, {QStringLiteral("network.beforeRequestSent")});
    const QJsonArray phases{QStringLiteral("beforeRequestSent")};

    // C0 is the guarded client's, so an intercept that names it is refused to anyone else. The
    // browser's first message below is therefore the guarded client's own intercept.
    other.Send(Command(1, QStringLiteral("network.addIntercept"),
                       {{QStringLiteral("phases"), phases}, {QStringLiteral("contexts"), QJsonArray{"C0"}}}));
    ASSERT_TRUE(other.Has(1));
    EXPECT_EQ(Seen(other), QStringList{QStringLiteral("error 1 no such frame")});
    guarded.Send(Command(2, QStringLiteral("network.addIntercept"), {{QStringLiteral("phases"), phases}}));
    ASSERT_TRUE(browser.Has(1));
    browser.Send(Success(Id(browser.Received[0]), {{QStringLiteral("intercept"), "I1"}}));
    ASSERT_TRUE(guarded.Has(1));
    // A window that the guarded one opened is the guarded client's.
    browser.Send(
        Event(QStringLiteral("browsingContext.contextCreated"), {{QStringLiteral("context"), "P1"},
                                                                 {QStringLiteral("parent"), QJsonValue::Null},
                                                                 {QStringLiteral("originalOpener"), "C0"}}));

    // A request that Firefox has stopped at intercept I1. It stays stopped until a command
    // continues it, fails it or supplies a response, so each one must be dealt with by somebody.
    const auto held = [](const char* context, const char* request) {
        return Event(
            QStringLiteral("network.beforeRequestSent"),
            {{QStringLiteral("context"), context},
             {QStringLiteral("isBlocked"), true},
             {QStringLiteral("intercepts"), QJsonArray{"I1"}},
             {QStringLiteral("request"), QJsonObject{{QStringLiteral("request"), request},
                                                     {QStringLiteral("url"), "http://x.example/"}}}});
    };
    // Lists the commands the browser got from index first on. Each of those expected here has just
    // one of the three fields, so the joined text reads like "network.failRequest R4".
    const auto sentSince = [&](size_t first) {
        QStringList sent;
        for (size_t i = first; i < browser.Received.size(); ++i) {
            const QJsonObject params = browser.Received[i].value(QStringLiteral("params")).toObject();
            sent << Text(browser.Received[i], "method") + u' ' + Text(params, "intercept") +
                        Text(params, "request") + Text(params, "context");
        }
        return sent;
    };
    // C0 is the guarded client's by gift and P1 through its opener C0, while U1 is no client's.
    browser.Send(held("C0", "R1"));
    browser.Send(held("P1", "R2"));
    browser.Send(held("U1", "R3"));
    ASSERT_TRUE(browser.Has(2));
    EXPECT_EQ(sentSince(1), QStringList{QStringLiteral("network.continueRequest R3")})
        << "the user's window goes on without waiting for a client";
    // Three messages: the intercept's answer, then R1 and R2. Index 2 is therefore the request of
    // P1.
    ASSERT_TRUE(guarded.Has(3)) << "told even without a subscription: the request waits for it";
    EXPECT_EQ(Text(guarded.Received[2].value(QStringLiteral("params")).toObject(), "context"), "P1");
    // R1 is held for the guarded client, so no other client may let it go.
    other.Send(Command(3, QStringLiteral("network.continueRequest"), {{QStringLiteral("request"), "R1"}}));
    ASSERT_TRUE(other.Has(2));
    EXPECT_EQ(Seen(other).last(), QStringLiteral("error 3 no such request"));

    guarded.Mine.reset();
    // Two commands were there before, and the leaving adds four: two windows to close and two
    // requests to fail.
    ASSERT_TRUE(browser.Has(6));
    QStringList gone = sentSince(2);
    // Only the set of commands matters here, not their order, so the expected list is in
    // alphabetical order.
    gone.sort();
    EXPECT_EQ(
        gone,
        (QStringList{QStringLiteral("browsingContext.close C0"), QStringLiteral("browsingContext.close P1"),
                     QStringLiteral("network.failRequest R1"), QStringLiteral("network.failRequest R2")}));
    // While they close: their requests fail, the user's go on, and a window they open closes too.
    browser.Send(held("P1", "R4"));
    browser.Send(held("U1", "R5"));
    // P2 comes after the client has left, and its opener P1 was itself only opened by C0.
    // Ownership has to follow that chain with no client there any more.
    browser.Send(
        Event(QStringLiteral("browsingContext.contextCreated"), {{QStringLiteral("context"), "P2"},
                                                                 {QStringLiteral("parent"), QJsonValue::Null},
                                                                 {QStringLiteral("originalOpener"), "P1"}}));
    browser.Send(held("P2", "R6"));
    ASSERT_TRUE(browser.Has(10));
    // Not sorted this time: each command must follow the event that caused it. An intercept
    // removed too early would show up in this list.
    EXPECT_EQ(
        sentSince(6),
        (QStringList{QStringLiteral("network.failRequest R4"), QStringLiteral("network.continueRequest R5"),
                     QStringLiteral("browsingContext.close P2"), QStringLiteral("network.failRequest R6")}));
    // Once all three are reported gone, the eleventh command, at index 10, is the removal of the
    // intercept.
    for (const char* context : {"C0", "P1", "P2"})
        browser.Send(Event(QStringLiteral("browsingContext.contextDestroyed"),
                           {{QStringLiteral("context"), context}}));
    ASSERT_TRUE(browser.Has(11));
    EXPECT_EQ(sentSince(10), QStringList{QStringLiteral("network.removeIntercept I1")})
        << "the guard goes once its windows have";
}
