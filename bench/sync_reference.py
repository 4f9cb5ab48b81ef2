#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The server's own answer time, for bench/sync.sh: what the same work costs a bare client.

    sync_reference.py put URL USER PASSWORD N     N all-day events, six connections side by side
    sync_reference.py quiet URL USER PASSWORD     one sync-collection answer with a fresh token
"""
import base64
import http.client
import sys
import threading
import time
import urllib.parse

mode, url, user, password = sys.argv[1:5]
parts = urllib.parse.urlsplit(url)
auth = "Basic " + base64.b64encode(f"{user}:{password}".encode()).decode()


def connection():
    return http.client.HTTPConnection(parts.hostname, parts.port, timeout=60)


def request(conn, method, path, body=b"", headers=None):
    all_headers = {"Authorization": auth}
    all_headers.update(headers or {})
    conn.request(method, path, body=body, headers=all_headers)
    answer = conn.getresponse()
    return answer.status, answer.read()


def put(n):
    def worker(first):
        conn = connection()
        for i in range(first, n, 6):
            day = f"2090{1 + i % 12:02d}{1 + i % 28:02d}"
            nxt = f"2090{1 + i % 12:02d}{2 + i % 28:02d}"
            body = (
                "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//bench//EN\r\nBEGIN:VEVENT\r\n"
                f"UID:ref-{i}\r\nDTSTAMP:20240101T000000Z\r\nDTSTART;VALUE=DATE:{day}\r\n"
                f"DTEND;VALUE=DATE:{nxt}\r\nSUMMARY:Cita numero {i:06d} con una descripcion"
                " corriente\r\nTRANSP:TRANSPARENT\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n"
            ).encode()
            status, _ = request(conn, "PUT", parts.path + f"ref-{i}.ics", body,
                                {"Content-Type": "text/calendar", "If-None-Match": "*"})
            assert status in (201, 204), status

    threads = [threading.Thread(target=worker, args=(k,)) for k in range(6)]
    start = time.monotonic()
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    return time.monotonic() - start


def quiet():
    body = (b'<?xml version="1.0"?><D:sync-collection xmlns:D="DAV:"><D:sync-token/>'
            b"<D:sync-level>1</D:sync-level><D:prop><D:getetag/></D:prop></D:sync-collection>")
    conn = connection()
    status, answer = request(conn, "REPORT", parts.path, body, {"Content-Type": "application/xml"})
    token = answer.split(b"sync-token>")[1].split(b"<")[0]
    body = body.replace(b"<D:sync-token/>", b"<D:sync-token>" + token + b"</D:sync-token>")
    start = time.monotonic()
    status, answer = request(conn, "REPORT", parts.path, body, {"Content-Type": "application/xml"})
    assert status == 207, status
    return time.monotonic() - start


print(f"{put(int(sys.argv[5])) if mode == 'put' else quiet():.3f}")
