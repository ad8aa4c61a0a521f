#!/usr/bin/env python3
"""A stand-in for the promotion servers, on 127.0.0.1, for the promotion client's tests.

It answers the protocol's paths with canned JSON chosen by a scenario, serves generated PNG
pictures, and writes every request target it receives (path and query, exactly as they came on
the request line) to a record file, one per line, before it answers. It binds an ephemeral
port, prints "PORT <n>" on standard output once it listens, and runs until it is killed.

    promo_server.py --scenario NAME --record FILE

Picture paths: /img/<W>x<H>/<RRGGBB>/<anything> is a W x H PNG of that colour (anything after
the colour, a trailing "/" included, is only the name); /notimage/<anything> is text;
/hostile/<behaviour>/<anything> answers with one of the HOSTILE behaviours below, whatever the
scenario; every other path is 404. A scenario "hostile-<behaviour>" answers every request of the
protocol that way.
"""

import argparse
import json
import re
import socket
import struct
import sys
import threading
import time
import zlib
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

# ------------------------------------------------------------------ canned answers

ONE_PAGE = {
    "resourceUrls": ["{base}/img/600x900/3366cc/cp_page_1.png"],
    "gameId": 12,
    "type": "cp",
    "storeUrl": "https://store.example.com/app/12",
    "rid": 7,
}

THREE_PAGES = dict(ONE_PAGE, resourceUrls=[
    "{base}/img/600x900/3366cc/cp_page_1.png",
    "{base}/img/600x900/cc6633/cp_page_2.png",
    "{base}/img/600x900/33cc66/cp_page_3.png",
])

BADGES = [
    {"gameId": 57, "iconUrl": "{base}/img/64x48/ff0000/badge_57.png", "storeUrl": "https://store.example.com/app/57"},
    {"gameId": 58, "iconUrl": "{base}/img/64x48/00ff00/badge_58.png", "storeUrl": "https://store.example.com/app/58"},
]

ACCESS = {
    "badgePool": BADGES,
    "cp": ONE_PAGE,
    "interstitialInterval": 30,
    "extraData": {"banner": [1, 2.5, "three"], "on": True},
}

OK = {"result": "ok"}


def access(**changes):
    answer = dict(ACCESS)
    for key, value in changes.items():
        if value is None:
            answer.pop(key, None)
        else:
            answer[key] = value
    return answer


def json_answer(value):
    return ("json", value)


# Each scenario maps a kind of request to its answer; kinds missing from a scenario take the
# default scenario's answer. An answer is ("json", value), ("status", code, body bytes),
# ("raw", body bytes), ("truncated", body bytes, declared length), ("flood", bytes, declared),
# or ("hang",).
DEFAULT = {
    "install": json_answer({"uuid": "u-{n}"}),
    "access": json_answer(ACCESS),
    "referrer": json_answer(OK),
    "advertising": json_answer(OK),
    "click": json_answer(OK),
    "expose": json_answer(OK),
}

EVERY_KIND = list(DEFAULT)


def every(answer):
    return {kind: answer for kind in EVERY_KIND}


SCENARIOS = {
    "default": {},
    "three-pages": {"access": json_answer(access(cp=THREE_PAGES))},
    "no-badge-pool": {"access": json_answer(access(badgePool=None, interstitialInterval=5))},
    "interval-minus-one": {"access": json_answer(access(interstitialInterval=-1))},
    "interval-zero": {"access": json_answer(access(interstitialInterval=0))},
    "no-rid": {"access": json_answer(access(cp={k: v for k, v in ONE_PAGE.items() if k != "rid"}))},
    "missing-pages": {"access": json_answer(access(cp=dict(ONE_PAGE, resourceUrls=["{base}/missing/page.png"])))},
    "empty-badge-pool": {"access": json_answer(access(badgePool=[]))},
    "install-fails": {"install": ("status", 503, b'{"uuid":"u-never"}')},
    "install-id-climbs": {"install": json_answer({"uuid": "../../x"})},
    "many-pages": {"access": json_answer(access(cp=dict(ONE_PAGE, resourceUrls=[
        "{base}/img/8x8/336699/page_%d.png" % i for i in range(25)])))},
    "huge-pages": {"access": json_answer(access(cp=dict(ONE_PAGE, resourceUrls=[
        "{base}/img/2048x2048/%06x/huge_%d.png" % (i * 997, i) for i in range(20)])))},
    # what a hostile promotion once sent: twenty 4096 x 4096 pages (measured by hand)
    "huge-pages-4096": {"access": json_answer(access(cp=dict(ONE_PAGE, resourceUrls=[
        "{base}/img/4096x4096/%06x/huge_%d.png" % (i * 997, i) for i in range(20)])))},
    # hostile answers
    "status-500": every(("status", 500, json.dumps(dict(ACCESS, uuid="u-500")).encode())),
    "not-json": every(("raw", b"<html><body>the promotion service is resting</body></html>")),
    "truncated": every(("truncated", json.dumps(dict(ACCESS, uuid="u-cut")).encode()[:40], 4000)),
    "flood": every(("flood", 6 << 20, False)),
    "flood-declared": every(("flood", 6 << 20, True)),
    "hang": every(("hang",)),
    "deep-nesting": every(("raw", b"[" * 300000 + b"]" * 300000)),
    "deep-extra-data": every(("raw", b'{"badgePool":[],"interstitialInterval":3,"extraData":'
                              + b"[" * 5000 + b"]" * 5000 + b"}")),
    "root-array": every(json_answer([{"uuid": "u-array"}, ACCESS])),
    "wrong-types": {
        "install": json_answer({"uuid": 12345}),
        "access": json_answer({
            "badgePool": [
                {"gameId": "57", "iconUrl": "{base}/img/8x8/ff0000/a.png", "storeUrl": "s"},
                {"gameId": 58, "iconUrl": 1, "storeUrl": "s"},
                {"gameId": 59, "iconUrl": "{base}/img/8x8/ff0000/b.png", "storeUrl": None},
                "not an object",
                {"gameId": 60, "iconUrl": "{base}/img/8x8/ff0000/c.png", "storeUrl": "https://store.example.com/app/60"},
            ],
            "cp": {"resourceUrls": "{base}/img/8x8/ff0000/d.png", "gameId": 12, "type": "cp", "storeUrl": "s"},
            "interstitialInterval": "30",
        }),
    },
    "wrong-pool-type": {
        "install": json_answer({"id": "u-elsewhere"}),
        "access": json_answer(access(badgePool={"gameId": 57})),
    },
    "wrong-cp-members": {
        "access": json_answer(access(cp=dict(ONE_PAGE, gameId="12", rid="7", resourceUrls=["{base}/a.png", 3]),
                                     interstitialInterval=2.5)),
    },
    "wrong-rid": {"access": json_answer(access(cp=dict(ONE_PAGE, rid="7")))},
}

# Servers that mean harm, or are broken in the worst ways a network allows. Each writes its
# whole answer by hand on the socket, status line included.
#   reset           a status line, headers and part of the body, then a TCP reset
#   endless         a chunked body that never ends, as fast as the client takes it
#   trickle         a complete-looking answer sent one byte every 50 ms, never finishing
#   redirect-loop   every address redirects to the next one, without end
#   redirect-file   a redirect to a file of the machine the client runs on
#   gzip-bomb       a 256 KB gzip body that inflates to 256 MB
#   png-huge        a 200-byte PNG declaring 100000 x 100000 pixels
#   png-inflate     a PNG of 64 x 64 pixels whose picture data inflates to 256 MB
HOSTILE = ["reset", "endless", "trickle", "redirect-loop", "redirect-file", "gzip-bomb", "png-huge",
           "png-inflate"]
for _behaviour in HOSTILE:
    SCENARIOS["hostile-" + _behaviour] = every(("hostile", _behaviour))

# A promotion whose every picture (pages and badge) comes from a hostile behaviour but the one
# that is a sound picture.
SCENARIOS["hostile-pictures"] = {"access": json_answer(access(
    cp=dict(ONE_PAGE, resourceUrls=["{base}/hostile/%s/page_%s.png" % (b, b) for b in HOSTILE if b != "png-inflate"]),
    badgePool=[dict(BADGES[0], iconUrl="{base}/hostile/gzip-bomb/badge_57.png")]))}

HOSTILE_PATH = re.compile(r"^/hostile/([a-z-]+)(?:/.*)?$")

ROUTES = [
    ("install", re.compile(r"^/v3/l/[^/]+/i/[^/]+/[^/]+/[^/]+$")),
    ("access", re.compile(r"^/v3/l/[^/]+/[^/]+/a$")),
    ("referrer", re.compile(r"^/v3/l/[^/]+/[^/]+/r$")),
    ("advertising", re.compile(r"^/v3/l/[^/]+/[^/]+/ad/[^/]+$")),
    ("click", re.compile(r"^/v3/l/[^/]+/[^/]+/c/[^/]+/[^/]+$")),
    ("expose", re.compile(r"^/v3/l/[^/]+/[^/]+/e/[^/]+/[^/]+$")),
]

PICTURE = re.compile(r"^/img/(\d+)x(\d+)/([0-9a-fA-F]{6})(?:/.*)?$")

# ------------------------------------------------------------------ pictures


def png(width, height, rgb):
    r, g, b = (int(rgb[i:i + 2], 16) for i in (0, 2, 4))
    row = b"\x00" + bytes((r, g, b, 255)) * width
    raw = row * height

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def png_chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def zeros_compressed(total, wbits):
    """`total` zero bytes deflated (wbits 15: zlib, 31: gzip). Deflating 256 MB takes seconds of
    a busy machine, longer than the client waits, so one megabyte is deflated after a full flush
    (which forgets the history, so every further megabyte deflates to the same bytes), repeated,
    and the trailer is made for the whole."""
    block = bytes(1 << 20)
    count = total // len(block)
    assert count >= 2 and total % len(block) == 0
    packer = zlib.compressobj(9, zlib.DEFLATED, wbits)
    head = packer.compress(block) + packer.flush(zlib.Z_FULL_FLUSH)
    middle = packer.compress(block) + packer.flush(zlib.Z_FULL_FLUSH)
    tail = packer.flush(zlib.Z_FINISH)
    if wbits == 31:  # gzip: CRC-32 and length, little-endian
        crc = 0
        for _ in range(count):
            crc = zlib.crc32(block, crc)
        tail = tail[:-8] + struct.pack("<II", crc & 0xFFFFFFFF, total & 0xFFFFFFFF)
    else:  # zlib: Adler-32, big-endian
        adler = 1
        for _ in range(count):
            adler = zlib.adler32(block, adler)
        tail = tail[:-4] + struct.pack(">I", adler & 0xFFFFFFFF)
    return head + middle * (count - 1) + tail


def png_declaring(width, height, idat):
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", header) + png_chunk(b"IDAT", idat)
            + png_chunk(b"IEND", b""))


BOMB_BYTES = 256 << 20
_made = {}
_made_lock = threading.Lock()


def made(name, build):
    """Built once per server, on the first request that needs it."""
    with _made_lock:
        if name not in _made:
            _made[name] = build()
        return _made[name]


# ------------------------------------------------------------------ serving


class Handler(BaseHTTPRequestHandler):
    server_version = "promo-stand-in"

    def log_message(self, *args):
        pass  # the record file is the log

    def do_GET(self):
        self.server.record(self.path)
        path = self.path.split("?", 1)[0]
        picture = PICTURE.match(path)
        if picture:
            w, h, rgb = int(picture.group(1)), int(picture.group(2)), picture.group(3)
            return self.send(200, png(w, h, rgb), "image/png")
        hostile = HOSTILE_PATH.match(path)
        if hostile and hostile.group(1) in HOSTILE:
            return self.hostile(hostile.group(1), path)
        if path.startswith("/notimage/"):
            return self.send(200, b"this is not a picture", "image/png")
        for kind, pattern in ROUTES:
            if pattern.match(path):
                return self.answer(self.server.answer_for(kind), self.server.count(kind))
        return self.send(404, b'{"error":"no such path"}', "application/json")

    def answer(self, answer, n):
        form = answer[0]
        if form == "json":
            body = json.dumps(self.server.fill(answer[1], n)).encode()
            return self.send(200, body, "application/json")
        if form == "status":
            return self.send(answer[1], answer[2], "application/json")
        if form == "raw":
            return self.send(200, answer[1], "application/json")
        if form == "truncated":
            self.send_response(200)
            self.send_header("Content-Type", "application/json")
            self.send_header("Content-Length", str(answer[2]))
            self.end_headers()
            self.wfile.write(answer[1])
            self.wfile.flush()
            self.close_connection = True
            return None
        if form == "flood":
            total, declared = answer[1], answer[2]
            self.send_response(200)
            self.send_header("Content-Type", "application/json")
            if declared:
                self.send_header("Content-Length", str(total))
            self.end_headers()
            block = b" " * 65536
            try:
                for _ in range(total // len(block)):
                    self.wfile.write(block)
            except (BrokenPipeError, ConnectionResetError):
                pass  # the client stopped listening, as it should
            self.close_connection = True
            return None
        if form == "hostile":
            return self.hostile(answer[1], self.path.split("?", 1)[0])
        if form == "hang":
            while not self.server.stopping.wait(3600):
                pass
            return None
        raise ValueError("unknown answer form " + form)

    def hostile(self, behaviour, path):
        self.close_connection = True
        try:
            getattr(self, "hostile_" + behaviour.replace("-", "_"))(path)
        except (BrokenPipeError, ConnectionResetError):
            pass  # the client gave up, as it should

    def raw(self, status, headers, body=b""):
        head = "HTTP/1.1 %s\r\n" % status + "".join("%s: %s\r\n" % h for h in headers) + "\r\n"
        self.wfile.write(head.encode() + body)
        self.wfile.flush()

    def hostile_reset(self, path):
        self.raw("200 OK", [("Content-Type", "application/json"), ("Content-Length", "4096")],
                 b'{"uuid":"u-reset","badgePool":[' + b" " * 500)
        time.sleep(0.1)
        # A zero linger turns the close into a reset instead of an orderly end.
        self.connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
        self.connection.close()

    def hostile_endless(self, path):
        self.raw("200 OK", [("Content-Type", "application/json"), ("Transfer-Encoding", "chunked")])
        chunk = b"10000\r\n" + b" " * 0x10000 + b"\r\n"
        while not self.server.stopping.is_set():
            self.wfile.write(chunk)

    def hostile_trickle(self, path):
        answer = (b"HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 100000\r\n\r\n"
                  + b'{"uuid":"u-trickle"' + b" " * 100000)
        for i in range(len(answer)):
            if self.server.stopping.wait(0.05):
                return
            self.wfile.write(answer[i:i + 1])
            self.wfile.flush()

    def hostile_redirect_loop(self, path):
        step = int(path.rsplit("/", 1)[-1]) if path.rsplit("/", 1)[-1].isdigit() else 0
        self.raw("302 Found", [("Location", "/hostile/redirect-loop/%d" % (step + 1)), ("Content-Length", "0")])

    def hostile_redirect_file(self, path):
        self.raw("302 Found", [("Location", "file:///etc/passwd"), ("Content-Length", "0")])

    def hostile_gzip_bomb(self, path):
        body = made("gzip", lambda: zeros_compressed(BOMB_BYTES, 31))
        self.raw("200 OK", [("Content-Type", "image/png"), ("Content-Encoding", "gzip"),
                            ("Content-Length", str(len(body)))], body)

    def hostile_png_huge(self, path):
        body = made("png-huge", lambda: png_declaring(100000, 100000, zlib.compress(bytes(1000), 9)))
        self.raw("200 OK", [("Content-Type", "image/png"), ("Content-Length", str(len(body)))], body)

    def hostile_png_inflate(self, path):
        body = made("png-inflate", lambda: png_declaring(64, 64, zeros_compressed(BOMB_BYTES, 15)))
        self.raw("200 OK", [("Content-Type", "image/png"), ("Content-Length", str(len(body)))], body)

    def send(self, code, body, content_type):
        try:
            self.send_response(code)
            self.send_header("Content-Type", content_type)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)
        except (BrokenPipeError, ConnectionResetError):
            pass


class PromoServer(ThreadingHTTPServer):
    daemon_threads = True

    def __init__(self, scenario, record_path):
        super().__init__(("127.0.0.1", 0), Handler)
        self.scenario = dict(DEFAULT)
        self.scenario.update(SCENARIOS[scenario])
        self.record_file = open(record_path, "a", encoding="latin-1")
        self.lock = threading.Lock()
        self.counts = {}
        self.stopping = threading.Event()

    @property
    def base(self):
        return "http://127.0.0.1:%d" % self.server_address[1]

    def record(self, target):
        with self.lock:
            self.record_file.write(target + "\n")
            self.record_file.flush()

    def count(self, kind):
        with self.lock:
            self.counts[kind] = self.counts.get(kind, 0) + 1
            return self.counts[kind]

    def answer_for(self, kind):
        return self.scenario[kind]

    def fill(self, value, n):
        if isinstance(value, str):
            return value.replace("{base}", self.base).replace("{n}", str(n))
        if isinstance(value, list):
            return [self.fill(v, n) for v in value]
        if isinstance(value, dict):
            return {k: self.fill(v, n) for k, v in value.items()}
        return value


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--scenario", default="default", choices=sorted(SCENARIOS))
    parser.add_argument("--record", required=True)
    args = parser.parse_args()
    server = PromoServer(args.scenario, args.record)
    print("PORT %d" % server.server_address[1], flush=True)
    try:
        server.serve_forever(poll_interval=0.05)
    finally:
        server.stopping.set()


if __name__ == "__main__":
    sys.exit(main())
