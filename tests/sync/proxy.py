#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The sync tests' small HTTP proxy in front of a real server, misbehaving on request.

    proxy.py PORT UPSTREAM_PORT CONTROL_FILE [ADDRESS]

It listens on ADDRESS (127.0.0.1 unless given).

The first word of CONTROL_FILE, read at each request, says what to do:
  pass         forward the request and the answer as they are
  cut          forward the request, send the answer's headers and half its body, and hang up
  cut-report   as cut, for REPORT requests only (the listing), the others pass
  status N     answer N to every request, without asking the server
  slow         answer nothing for a minute
  hold-writes  hold PUT and DELETE requests until the file says something else, then go on
  no-sync-collection  answer 501 to sync-collection reports, as a server without RFC 6578 does
  hold-writes-after N  let N writes (PUT, DELETE) through, hold the others as hold-writes does
  redirect URL answer 307 to URL followed by the request's path, without asking the server
Asked as a forward proxy (http_proxy), it passes a request for a whole address to the server.
Each request's method, path (the whole address, for a proxy's request) and report name is appended to CONTROL_FILE.log, and the word
"credentials" when it carried an Authorization header.
"""
import base64
import http.client
import os
import http.server
import socketserver
import sys
import threading
import time
import urllib.parse

PORT, UPSTREAM, CONTROL = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
ADDRESS = sys.argv[4] if len(sys.argv) > 4 else "127.0.0.1"
# PROXY_BASIC_AUTH=USER:PASSWORD: the proxy asks for these credentials itself (HTTP Basic), for
# a server with no log-in of its own.
BASIC = os.environ.get("PROXY_BASIC_AUTH", "").encode()
writes = 0
writes_lock = threading.Lock()


def mode():
    try:
        with open(CONTROL) as f:
            return f.read().split() or ["pass"]
    except OSError:
        return ["pass"]


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def handle_any(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length else b""
        report = next((name for name in ("sync-collection", "calendar-query", "calendar-multiget")
                       if name.encode() in body), "")
        with open(CONTROL + ".log", "a") as log:
            credentials = " credentials" if "Authorization" in self.headers else ""
            log.write(f"{self.command} {self.path} {report}{credentials}\n")
        words = mode()
        if BASIC:
            given = self.headers.get("Authorization", "")
            try:
                ok = given.startswith("Basic ") and base64.b64decode(given[6:]) == BASIC
            except ValueError:
                ok = False
            if not ok:
                self.send_response(401)
                self.send_header("WWW-Authenticate", 'Basic realm="pruebas"')
                self.send_header("Content-Length", "0")
                self.end_headers()
                return
        if words[0] == "redirect":
            self.send_response(307)
            self.send_header("Location", words[1].rstrip("/") + self.path)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        if words[0] == "no-sync-collection" and report == "sync-collection":
            words = ["status", "501"]
        if words[0] == "status":
            text = b"no\n"
            self.send_response(int(words[1]))
            self.send_header("Content-Length", str(len(text)))
            self.end_headers()
            self.wfile.write(text)
            return
        if words[0] == "slow":
            time.sleep(60)
            return
        if self.command in ("PUT", "DELETE"):
            global writes
            with writes_lock:
                writes += 1
                number = writes
            if words[0] == "hold-writes" or (words[0] == "hold-writes-after" and
                                             number > int(words[1])):
                while mode()[0] == words[0]:
                    time.sleep(0.05)
        upstream = http.client.HTTPConnection("127.0.0.1", UPSTREAM, timeout=30)
        headers = {k: v for k, v in self.headers.items() if k.lower() not in ("host", "connection")}
        # Asked as the environment's proxy: the request names the whole address.
        path = self.path
        if path.startswith("http://"):
            parts = urllib.parse.urlsplit(path)
            path = parts.path + ("?" + parts.query if parts.query else "")
        upstream.request(self.command, path, body=body, headers=headers)
        answer = upstream.getresponse()
        data = answer.read()
        cut = words[0] == "cut" or (words[0] == "cut-report" and self.command == "REPORT")
        self.send_response(answer.status, answer.reason)
        for k, v in answer.getheaders():
            if k.lower() not in ("content-length", "connection", "transfer-encoding"):
                self.send_header(k, v)
        self.send_header("Content-Length", str(len(data)))
        if cut:
            self.send_header("Connection", "close")
        self.end_headers()
        if cut:
            self.wfile.write(data[: len(data) // 2])
            self.wfile.flush()
            self.close_connection = True
            return
        self.wfile.write(data)

    do_GET = do_PUT = do_DELETE = do_PROPFIND = do_REPORT = do_OPTIONS = do_HEAD = handle_any


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


Server((ADDRESS, PORT), Handler).serve_forever()
