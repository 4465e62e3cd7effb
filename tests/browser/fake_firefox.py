"""A stand-in for Firefox whose WebDriver BiDi session another program has taken.

Started by the keeper as Firefox would be (-profile DIR among its arguments): it writes its
process id to DIR/fake-firefox.pid, prints Firefox's start line on its standard error, then
answers session.new with "session not created" and anything else with "unknown command",
writing every message it receives to DIR/fake-firefox.received, one a line.

FAKE_FIREFOX_REFUSE=N refuses only the first N session.new over all its starts on the profile
(counted in DIR/fake-firefox.refused) and then gives the session, with an empty window tree.
FAKE_FIREFOX_FOREIGN=1 answers on the port from a process of its own, as another program would.
"""
import base64
import ctypes
import hashlib
import json
import os
import signal
import socket
import struct
import sys


def read(sock, count):
    data = b""
    while len(data) < count:
        chunk = sock.recv(count - len(data))
        if not chunk:
            raise EOFError
        data += chunk
    return data


def send(sock, text):
    payload = text.encode()
    if len(payload) < 126:
        head = bytes([0x81, len(payload)])
    else:
        head = bytes([0x81, 126]) + struct.pack(">H", len(payload))
    sock.sendall(head + payload)


def serve(connection, received):
    head = b""
    while b"\r\n\r\n" not in head:
        head += read(connection, 1)
    key = next(line.split(b":", 1)[1].strip() for line in head.split(b"\r\n")
               if line.lower().startswith(b"sec-websocket-key:"))
    accept = base64.b64encode(hashlib.sha1(key + b"258EAFA5-E914-47DA-95CA-C5AB0DC85B11").digest())
    connection.sendall(b"HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                       b"Sec-WebSocket-Accept: " + accept + b"\r\n\r\n")
    while True:
        first, second = read(connection, 2)
        length = second & 0x7F
        if length == 126:
            length = struct.unpack(">H", read(connection, 2))[0]
        elif length == 127:
            length = struct.unpack(">Q", read(connection, 8))[0]
        mask = read(connection, 4) if second & 0x80 else b"\0\0\0\0"
        payload = bytes(b ^ mask[i % 4] for i, b in enumerate(read(connection, length)))
        if first & 0x0F == 8:
            return
        with open(received, "a") as log:
            log.write(payload.decode() + "\n")
        message = json.loads(payload)
        answer = answered(message, os.path.dirname(received))
        if answer is not None:
            send(connection, json.dumps({"type": "success", "id": message.get("id"), "result": answer}))
            continue
        error = "session not created" if message.get("method") == "session.new" else "unknown command"
        send(connection, json.dumps({"type": "error", "id": message.get("id"), "error": error,
                                     "message": "refused by the test's stand-in"}))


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
    server = socket.socket()
    server.bind(("127.0.0.1", 0))
    server.listen(4)
    print(f"WebDriver BiDi listening on ws://127.0.0.1:{server.getsockname()[1]}", file=sys.stderr, flush=True)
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
