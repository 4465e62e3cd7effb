"""A stand-in for Firefox whose WebDriver BiDi session another program has taken.

Started by the keeper as Firefox would be (-profile DIR among its arguments): it writes its
process id to DIR/fake-firefox.pid, prints Firefox's start line on its standard error, then
answers session.new with "session not created" and anything else with "unknown command",
writing every message it receives to DIR/fake-firefox.received, one a line.

FAKE_FIREFOX_REFUSE=N refuses only the first N session.new over all its starts on the profile
(counted in DIR/fake-firefox.refused) and then gives the session, with an empty window tree.
FAKE_FIREFOX_FOREIGN=1 answers on the port from a process of its own, as another program would.
"""
import ctypes
import os
import signal
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import bidi_standin  # noqa: E402


def serve(connection, received):
    bidi_standin.accept_websocket(connection)
    for text, message in bidi_standin.messages(connection):
        with open(received, "a") as log:
            log.write(text + "\n")
        answer = answered(message, os.path.dirname(received))
        if answer is not None:
            bidi_standin.send(connection, bidi_standin.success(message, answer))
            continue
        code = "session not created" if message.get("method") == "session.new" else "unknown command"
        bidi_standin.send(connection, bidi_standin.error(message, code, "refused by the test's stand-in"))


def answered(message, profile):
    """What a Firefox that gives the session answers, or None to refuse."""
    method = message.get("method")
    if method == "session.new":
        limit = os.environ.get("FAKE_FIREFOX_REFUSE")
        counter = os.path.join(profile, "fake-firefox.refused")
        refused = int(open(counter).read()) if os.path.exists(counter) else 0
        if limit is None or refused < int(limit):
            with open(counter, "w") as count:
                count.write(str(refused + 1))
            return None
        return {"sessionId": "stand-in", "capabilities": {}}
    if method == "session.subscribe":
        return {"subscription": "stand-in"}
    if method == "browsingContext.getTree":
        return {"contexts": []}
    return None


def main():
    profile = sys.argv[sys.argv.index("-profile") + 1]
    with open(os.path.join(profile, "fake-firefox.pid"), "w") as pid:
        pid.write(str(os.getpid()))
    server = bidi_standin.listen()
    if os.environ.get("FAKE_FIREFOX_FOREIGN") == "1":
        if os.fork() != 0:
            # The started process keeps nothing of the port; the other one answers there.
            server.close()
            while True:
                signal.pause()
        # It ends with the process it answers for, as the test ends that one by its id.
        ctypes.CDLL(None).prctl(1, signal.SIGKILL)
        profile = os.path.join(profile, "foreign")
        os.makedirs(profile, exist_ok=True)
    while True:
        connection, _ = server.accept()
        try:
            serve(connection, os.path.join(profile, "fake-firefox.received"))
        except (EOFError, OSError):
            pass
        connection.close()


main()
