#!/usr/bin/env python3
"""Stands in for a Firefox whose WebDriver BiDi knows no browser.setDownloadBehavior.

Started as Firefox is (any arguments): prints Firefox's start line with a port of 127.0.0.1 on
its standard error, gives the first connection to /session a session, its subscriptions and one
blank window, and answers every other command "unknown command". Ends when that connection does.
"""
import base64
import hashlib
import json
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


def send(sock, message):
    payload = json.dumps(message).encode()
    if len(payload) < 126:
        head = bytes([0x81, len(payload)])
    elif len(payload) < 65536:
        head = bytes([0x81, 126]) + struct.pack(">H", len(payload))
    else:
        head = bytes([0x81, 127]) + struct.pack(">Q", len(payload))
    sock.sendall(head + payload)


def answer(request):
    method = request.get("method")
    results = {
        "session.new": {"sessionId": "older", "capabilities": {}},
        "session.subscribe": {"subscription": "events"},
        "browsingContext.getTree": {"contexts": [{"context": "window-1", "url": "about:blank",
                                                  "children": [], "parent": None}]},
    }
    if method in results:
        return {"type": "success", "id": request.get("id"), "result": results[method]}
    return {"type": "error", "id": request.get("id"), "error": "unknown command",
            "message": f"{method} is not known"}


def main():
    server = socket.socket()
    server.bind(("127.0.0.1", 0))
    server.listen(1)
    print(f"WebDriver BiDi listening on ws://127.0.0.1:{server.getsockname()[1]}", file=sys.stderr, flush=True)
    sock, _ = server.accept()
    head = b""
    while b"\r\n\r\n" not in head:
        head += read(sock, 1)
    key = next(line.split(b":", 1)[1].strip() for line in head.split(b"\r\n")
               if line.lower().startswith(b"sec-websocket-key:"))
    accept = base64.b64encode(hashlib.sha1(key + b"258EAFA5-E914-47DA-95CA-C5AB0DC85B11").digest()).decode()
    sock.sendall(("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                  f"Sec-WebSocket-Accept: {accept}\r\n\r\n").encode())
    try:
        while True:
            first, second = read(sock, 2)
            length = second & 0x7F
            if length == 126:
                length = struct.unpack(">H", read(sock, 2))[0]
            elif length == 127:
                length = struct.unpack(">Q", read(sock, 8))[0]
            mask = read(sock, 4) if second & 0x80 else b"\0\0\0\0"
            payload = bytes(b ^ mask[i % 4] for i, b in enumerate(read(sock, length)))
            opcode = first & 0x0F
            if opcode == 0x8:
                return
            if opcode == 0x9:
                sock.sendall(bytes([0x8A, len(payload)]) + payload)
            elif opcode == 0x1:
                send(sock, answer(json.loads(payload)))
    except (EOFError, OSError):
        return


main()
