"""Asks a WebDriver BiDi port on 127.0.0.1 for a session and prints the answer (one JSON line).

Run as another user by the Firefox tests: python3 bidi_probe.py PORT
"""
import base64
import json
import os
import socket
import struct
import sys


def main():
    port = int(sys.argv[1])
    sock = socket.create_connection(("127.0.0.1", port), timeout=10)
    key = base64.b64encode(os.urandom(16)).decode()
    sock.sendall((f"GET /session HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\nUpgrade: websocket\r\n"
                  f"Connection: Upgrade\r\nSec-WebSocket-Key: {key}\r\nSec-WebSocket-Version: 13\r\n\r\n").encode())
    head = b""
    while b"\r\n\r\n" not in head:
        chunk = sock.recv(1)
        if not chunk:
            print(json.dumps({"probe": "closed during the handshake"}))
            return
        head += chunk
    if b" 101 " not in head.split(b"\r\n", 1)[0]:
        print(json.dumps({"probe": head.split(b"\r\n", 1)[0].decode(errors="replace")}))
        return
    payload = json.dumps({"id": 1, "method": "session.new", "params": {"capabilities": {}}}).encode()
    mask = os.urandom(4)
    # The shortest length encoding, as the protocol requires.
    if len(payload) < 126:
        frame = bytes([0x81, 0x80 | len(payload)]) + mask
    else:
        frame = bytes([0x81, 0x80 | 126]) + struct.pack(">H", len(payload)) + mask
    frame += bytes(b ^ mask[i % 4] for i, b in enumerate(payload))
    sock.sendall(frame)

    def read(count):
        data = b""
        while len(data) < count:
            chunk = sock.recv(count - len(data))
            if not chunk:
                raise EOFError
            data += chunk
        return data

    try:
        first, second = read(2)
        length = second & 0x7F
        if length == 126:
            length = struct.unpack(">H", read(2))[0]
        elif length == 127:
            length = struct.unpack(">Q", read(8))[0]
        print(read(length).decode())
    except (EOFError, OSError) as error:
        print(json.dumps({"probe": f"no answer: {error}"}))


main()
