#!/usr/bin/python3
"""The online registration service on the loopback address, for the tests.

An HTTPS server (a certificate made for the test) answers each POST by the
operation named at the end of its SOAPAction header. What it answers comes
from the routes file (--routes), read again for every request, so a test
may change the answers between requests. One route a line:

    <Operation> <status> <answer file or -> [once]

The answer file is read from --answers (relative names) and sent as the
body with the status; "-" sends an empty body. A status of "hang" accepts
the request and never answers; "close" drops the connection unanswered.
A route marked "once" is used once and then passed over, so that several
routes for one operation answer the requests in turn. An operation
without a route gets status 500 with a SOAP fault naming it.

Every request is appended to --log as one JSON line: path, headers in the
order sent, and the body. Prints one line "HTTPS <port>" when it listens,
and serves until its standard input closes. Only the Python standard
library is used.
"""
import argparse
import http.server
import json
import os
import ssl
import sys
import threading
import time

parser = argparse.ArgumentParser()
parser.add_argument("--cert", required=True)
parser.add_argument("--key", required=True)
parser.add_argument("--routes", required=True)
parser.add_argument("--answers", required=True)
parser.add_argument("--log", default=os.devnull)
args = parser.parse_args()

lock = threading.Lock()
used_once = set()  # (line number) of "once" routes already answered

FAULT = """<?xml version="1.0" encoding="utf-8"?>
<soap:Envelope xmlns:soap="http://schemas.xmlsoap.org/soap/envelope/"><soap:Body><soap:Fault>
<faultcode>soap:Client</faultcode><faultstring>No answer is set for {0}.</faultstring>
</soap:Fault></soap:Body></soap:Envelope>"""


def pick_route(operation):
    try:
        with open(args.routes, encoding="utf-8") as f:
            lines = f.read().splitlines()
    except OSError:
        lines = []
    for number, line in enumerate(lines):
        words = line.split()
        if len(words) < 3 or words[0] != operation:
            continue
        once = len(words) > 3 and words[3] == "once"
        if once and number in used_once:
            continue
        if once:
            used_once.add(number)
        return words[1], words[2]
    return None


class Service(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0") or "0")
        body = self.rfile.read(length) if length > 0 else b""
        action = self.headers.get("SOAPAction", "")
        operation = action.rstrip("/").rsplit("/", 1)[-1]
        with lock:
            with open(args.log, "a", encoding="utf-8") as log:
                log.write(json.dumps({"path": self.path, "headers": list(self.headers.items()),
                                      "body": body.decode("utf-8", "replace")}) + "\n")
            route = pick_route(operation)
        if route is None:
            self.answer(500, FAULT.format(operation).encode("utf-8"))
            return
        status, answer = route
        if status == "hang":
            time.sleep(3600)
            return
        if status == "close":
            self.close_connection = True
            self.connection.close()
            return
        data = b""
        if answer != "-":
            with open(os.path.join(args.answers, answer), "rb") as f:
                data = f.read()
        self.answer(int(status), data)

    def answer(self, status, data):
        self.send_response(status)
        self.send_header("Content-Type", "text/xml; charset=utf-8")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def log_message(self, *unused):
        pass


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Service)
server.daemon_threads = True
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(args.cert, args.key)
server.socket = context.wrap_socket(server.socket, server_side=True)
threading.Thread(target=server.serve_forever, daemon=True).start()
print("HTTPS %d" % server.server_address[1], flush=True)
sys.stdin.read()
