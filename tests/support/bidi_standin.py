"""What the test's stand-ins for Firefox share: the start line, the WebSocket handshake and framing
of WebDriver BiDi on 127.0.0.1. Each stand-in puts this folder on its path and imports it.
(tests/browser/bidi_probe.py keeps its own copy: it must run as one file, copied for another account.)
"""
import base64
import hashlib
import json
import socket
import struct
import sys

_GUID = b"258EAFA5-E914-47DA-95CA-C5AB0DC85B11"


def listen(backlog=4):
    """A port of 127.0.0.1 that the system picks, told on standard error as Firefox tells it."""
    server = socket.socket()
    server.bind(("127.0.0.1", 0))
    server.listen(backlog)
    print(f"WebDriver BiDi listening on ws://127.0.0.1:{server.getsockname()[1]}", file=sys.stderr, flush=True)
    return server


def read(sock, count):
    data = b""
    while len(data) < count:
        chunk = sock.recv(count - len(data))
        if not chunk:
            raise EOFError
        data += chunk
    return data


def accept_websocket(sock):
    """Reads the client's upgrade request and answers it."""
    head = b""
    while b"\r\n\r\n" not in head:
        head += read(sock, 1)
    key = next(line.split(b":", 1)[1].strip() for line in head.split(b"\r\n")
               if line.lower().startswith(b"sec-websocket-key:"))
    accept = base64.b64encode(hashlib.sha1(key + _GUID).digest())
    sock.sendall(b"HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                 b"Sec-WebSocket-Accept: " + accept + b"\r\n\r\n")


def send(sock, message, opcode=0x1):
    """One unmasked frame, as a server sends: a JSON message, or the payload given as bytes."""
    payload = message if isinstance(message, bytes) else json.dumps(message).encode()
    if len(payload) < 126:
        head = bytes([0x80 | opcode, len(payload)])
    elif len(payload) < 65536:
        head = bytes([0x80 | opcode, 126]) + struct.pack(">H", len(payload))
    else:
        head = bytes([0x80 | opcode, 127]) + struct.pack(">Q", len(payload))
    sock.sendall(head + payload)


def messages(sock):
    """The client's text messages, parsed, until it closes; pings are answered on the way."""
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
            send(sock, payload, 0xA)
        elif opcode == 0x1:
            yield payload.decode(), json.loads(payload)


def success(request, result):
    return {"type": "success", "id": request.get("id"), "result": result}


def error(request, code, text):
    return {"type": "error", "id": request.get("id"), "error": code, "message": text}
