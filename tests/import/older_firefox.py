#!/usr/bin/env python3
"""Stands in for a Firefox whose WebDriver BiDi knows no browser.setDownloadBehavior.

Started as Firefox is (any arguments): prints Firefox's start line with a port of 127.0.0.1 on
its standard error, gives the first connection to /session a session, its subscriptions and one
blank window, and answers every other command "unknown command". Ends when that connection does.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import bidi_standin  # noqa: E402


def answer(request):
    method = request.get("method")
    results = {
        "session.new": {"sessionId": "older", "capabilities": {}},
        "session.subscribe": {"subscription": "events"},
        "browsingContext.getTree": {"contexts": [{"context": "window-1", "url": "about:blank",
                                                  "children": [], "parent": None}]},
    }
    if method in results:
        return bidi_standin.success(request, results[method])
    return bidi_standin.error(request, "unknown command", f"{method} is not known")


def main():
    server = bidi_standin.listen(1)
    sock, _ = server.accept()
    try:
        bidi_standin.accept_websocket(sock)
        for _, request in bidi_standin.messages(sock):
            bidi_standin.send(sock, answer(request))
    except (EOFError, OSError):
        return


main()
