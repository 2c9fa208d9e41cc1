"""A loopback HTTP(S) peer for the network tests: prints its port, then serves.

Usage: loopback_server.py ROOT [CERT KEY]. Every request path is appended to
ROOT/requests.log; /files/NAME serves ROOT/NAME; /redirect?URL redirects to URL.
"""
import gzip
import http.server
import os
import ssl
import sys
import threading
import time
import zlib

ROOT = sys.argv[1]
LOG_LOCK = threading.Lock()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def reply(self, status, body, headers=()):
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def record(self):
        with LOG_LOCK, open(os.path.join(ROOT, "requests.log"), "a") as log:
            log.write(self.path + "\n")

    def do_POST(self):
        self.record()
        length = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(length)
        self.reply(200, body, [("Content-Type", self.headers.get("Content-Type", ""))])

    def do_GET(self):
        self.record()
        path = self.path
        if path == "/missing":
            self.reply(404, b"missing")
        elif path == "/cookie":
            self.reply(200, b"ok", [("Set-Cookie", "session=abc123; Path=/")])
        elif path == "/headers":
            self.reply(200, self.headers.get("X-Test", "").encode() + b"|" + self.headers.get("Cookie", "").encode())
        elif path == "/gzip":
            self.reply(200, gzip.compress(b"packed with gzip"), [("Content-Encoding", "gzip")])
        elif path == "/deflate":
            self.reply(200, zlib.compress(b"packed with deflate"), [("Content-Encoding", "deflate")])
        elif path == "/zero":
            self.reply(200, b"ab\x00cd")
        elif path.startswith("/big/"):
            self.reply(200, b"x" * int(path[5:]))
        elif path == "/to-file":
            self.reply(302, b"", [("Location", "file:///etc/passwd")])
        elif path.startswith("/redirect?"):
            self.reply(302, b"", [("Location", path[len("/redirect?"):])])
        elif path == "/silent":
            time.sleep(30)
        elif path.startswith("/slow"):
            self.send_response(200)
            self.send_header("Content-Length", "100000")
            self.end_headers()
            try:
                for _ in range(300):
                    self.wfile.write(b"y")
                    self.wfile.flush()
                    time.sleep(0.1)
            except OSError:
                pass
        elif path.startswith("/files/") or path.startswith("/quarter/"):
            name = path.split("/", 2)[2]
            try:
                with open(os.path.join(ROOT, name), "rb") as source:
                    body = source.read()
            except OSError:
                self.reply(404, b"no such file")
                return
            if path.startswith("/files/"):
                self.reply(200, body)
                return
            self.send_response(200)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            quarter = (len(body) + 3) // 4
            self.wfile.write(body[:quarter])
            self.wfile.flush()
            time.sleep(0.5)
            self.wfile.write(body[quarter:])
        else:
            self.reply(404, b"unknown")


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
if len(sys.argv) > 3:
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(sys.argv[2], sys.argv[3])
    server.socket = context.wrap_socket(server.socket, server_side=True)
print(server.server_address[1], flush=True)
server.serve_forever()
