#!/usr/bin/python3
"""A mail server (SMTP) and a mailbox server (POP3) on the loopback address,
for the mail tests.

SMTP offers STARTTLS and, once the conversation is protected, AUTH PLAIN and
AUTH LOGIN for one account (--user, --password). With --implicit-tls the
SMTP port speaks TLS from the first byte. Every message accepted is written
to --spool as <n>.eml (envelope lines "MAIL FROM:", "RCPT TO:" then the data);
every command line is appended to --log (AUTH arguments hidden), and every
new connection logs "CONNECT smtp" or "CONNECT pop3".

--refuse-rcpt ADDRESS refuses that recipient (550), --silent accepts
connections and never answers, --no-tls offers no STARTTLS.
POP3 offers STLS and USER/PASS for the same account; a successful log-in
logs "POPLOGIN".

Prints one line "SMTP <port> POP3 <port>" when both listen, and serves until
stdin closes. Only the Python standard library is used.
"""
import argparse
import base64
import os
import socket
import ssl
import sys
import threading

parser = argparse.ArgumentParser()
parser.add_argument("--cert", required=True)
parser.add_argument("--key", required=True)
parser.add_argument("--spool", required=True)
parser.add_argument("--log", required=True)
parser.add_argument("--user", required=True)
parser.add_argument("--password", required=True)
parser.add_argument("--refuse-rcpt", default="")
parser.add_argument("--implicit-tls", action="store_true")
parser.add_argument("--silent", action="store_true")
parser.add_argument("--no-tls", action="store_true")
args = parser.parse_args()

context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(args.cert, args.key)
lock = threading.Lock()
counter = [0]


def log(text):
    with lock:
        with open(args.log, "a") as f:
            f.write(text + "\n")


class Session(threading.Thread):
    def __init__(self, conn):
        super().__init__(daemon=True)
        self.conn = conn
        self.file = conn.makefile("rb")
        self.secure = False

    def reply(self, text):
        self.conn.sendall((text + "\r\n").encode("utf-8"))

    def line(self):
        raw = self.file.readline(10000)
        if not raw:
            return None
        return raw.decode("utf-8", "replace").rstrip("\r\n")

    def starttls(self):
        self.file.close()
        self.conn = context.wrap_socket(self.conn, server_side=True)
        self.file = self.conn.makefile("rb")
        self.secure = True

    def run(self):
        try:
            self.serve()
        except (OSError, ssl.SSLError):
            pass
        finally:
            try:
                self.conn.close()
            except OSError:
                pass


class SmtpSession(Session):
    def serve(self):
        log("CONNECT smtp")
        if args.silent:
            threading.Event().wait()  # never answers, never hangs up
        if args.implicit_tls:
            self.starttls()
        self.reply("220 127.0.0.1 test mail server")
        authed = False
        sender, rcpts = None, []
        while True:
            cmd = self.line()
            if cmd is None:
                return
            verb = cmd.split(" ")[0].upper()
            log("AUTH ..." if verb == "AUTH" else cmd)
            if verb in ("EHLO", "HELO"):
                lines = ["127.0.0.1"]
                if not self.secure and not args.no_tls:
                    lines.append("STARTTLS")
                if self.secure or args.no_tls:
                    lines.append("AUTH PLAIN LOGIN")
                for i, l in enumerate(lines):
                    self.reply(("250 " if i == len(lines) - 1 else "250-") + l)
            elif verb == "STARTTLS" and not self.secure and not args.no_tls:
                self.reply("220 go ahead")
                self.starttls()
            elif verb == "AUTH":
                parts = cmd.split(" ")
                user = password = None
                if parts[1].upper() == "PLAIN":
                    blob = parts[2] if len(parts) > 2 else None
                    if blob is None:
                        self.reply("334 ")
                        blob = self.line()
                    fields = base64.b64decode(blob).split(b"\0")
                    user, password = fields[1].decode(), fields[2].decode()
                elif parts[1].upper() == "LOGIN":
                    if len(parts) > 2:
                        user = base64.b64decode(parts[2]).decode()
                    else:
                        self.reply("334 VXNlcm5hbWU6")
                        user = base64.b64decode(self.line()).decode()
                    self.reply("334 UGFzc3dvcmQ6")
                    password = base64.b64decode(self.line()).decode()
                if user == args.user and password == args.password:
                    authed = True
                    log("AUTHOK " + parts[1].upper() + (" TLS" if self.secure else " PLAIN"))
                    self.reply("235 accepted")
                else:
                    self.reply("535 authentication failed")
            elif verb == "MAIL":
                if not authed:
                    self.reply("530 authentication required")
                    continue
                sender, rcpts = cmd[10:].strip(), []
                self.reply("250 ok")
            elif verb == "RCPT":
                address = cmd[8:].strip()
                if args.refuse_rcpt and args.refuse_rcpt in address:
                    self.reply("550 no such mailbox here")
                else:
                    rcpts.append(address)
                    self.reply("250 ok")
            elif verb == "DATA":
                if not rcpts:
                    self.reply("503 no recipients")
                    continue
                self.reply("354 end with .")
                data = []
                while True:
                    l = self.file.readline(100000)
                    if not l or l in (b".\r\n", b".\n"):
                        break
                    if l.startswith(b".."):
                        l = l[1:]
                    data.append(l)
                with lock:
                    counter[0] += 1
                    n = counter[0]
                with open(os.path.join(args.spool, "%d.eml" % n), "wb") as f:
                    f.write(("MAIL FROM:%s\r\n" % sender).encode())
                    for r in rcpts:
                        f.write(("RCPT TO:%s\r\n" % r).encode())
                    f.write(b"".join(data))
                self.reply("250 queued as %d" % n)
            elif verb == "RSET":
                sender, rcpts = None, []
                self.reply("250 ok")
            elif verb == "NOOP":
                self.reply("250 ok")
            elif verb == "QUIT":
                self.reply("221 bye")
                return
            else:
                self.reply("502 not implemented")


class PopSession(Session):
    def serve(self):
        log("CONNECT pop3")
        self.reply("+OK test mailbox server")
        user = None
        while True:
            cmd = self.line()
            if cmd is None:
                return
            verb = cmd.split(" ")[0].upper()
            log("PASS ..." if verb == "PASS" else "POP " + cmd)
            if verb == "CAPA":
                self.conn.sendall(b"+OK\r\nSTLS\r\nUSER\r\n.\r\n")
            elif verb == "STLS" and not self.secure:
                self.reply("+OK begin TLS")
                self.starttls()
            elif verb == "USER":
                user = cmd[5:]
                self.reply("+OK")
            elif verb == "PASS":
                if self.secure and user == args.user and cmd[5:] == args.password:
                    log("POPLOGIN")
                    self.reply("+OK logged in")
                else:
                    self.reply("-ERR refused")
            elif verb in ("STAT",):
                self.reply("+OK 0 0")
            elif verb == "LIST":
                self.conn.sendall(b"+OK\r\n.\r\n")
            elif verb == "NOOP":
                self.reply("+OK")
            elif verb == "QUIT":
                self.reply("+OK bye")
                return
            else:
                self.reply("-ERR unknown")


def listen(kind):
    sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    sock.bind(("127.0.0.1", 0))
    sock.listen(16)

    def accept():
        while True:
            conn, _ = sock.accept()
            kind(conn).start()

    threading.Thread(target=accept, daemon=True).start()
    return sock.getsockname()[1]


smtp_port = listen(SmtpSession)
pop_port = listen(PopSession)
print("SMTP %d POP3 %d" % (smtp_port, pop_port), flush=True)
sys.stdin.read()
