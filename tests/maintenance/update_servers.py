#!/usr/bin/python3
"""The maker's two servers on the loopback address, for the update tests.

An HTTPS server answers every GET with the text of --reply and records the
request's path in --log. An FTP server with explicit TLS (AUTH TLS, then
protected data connections only) serves the files of --root to one account.
With --no-passive it refuses passive data connections (PASV, EPSV), so that
a client has to fall back to active ones (PORT, EPRT). Prints one line
"HTTPS <port> FTP <port>" when both listen, and serves until stdin closes.
Only the Python standard library is used.
"""
import argparse
import http.server
import os
import socket
import ssl
import sys
import threading
import time

parser = argparse.ArgumentParser()
parser.add_argument("--cert", required=True)
parser.add_argument("--key", required=True)
parser.add_argument("--reply", default="")
parser.add_argument("--log", default=os.devnull)
parser.add_argument("--root", required=True)
parser.add_argument("--user", required=True)
parser.add_argument("--password", required=True)
parser.add_argument("--no-passive", action="store_true")
args = parser.parse_args()

context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(args.cert, args.key)


class VersionPage(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        with open(args.log, "a") as log:
            log.write(self.path + "\n")
        body = args.reply.encode("utf-8")
        self.send_response(200)
        self.send_header("Content-Type", "text/plain; charset=utf-8")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *unused):
        pass


https = http.server.ThreadingHTTPServer(("127.0.0.1", 0), VersionPage)
https.socket = context.wrap_socket(https.socket, server_side=True)
threading.Thread(target=https.serve_forever, daemon=True).start()


class Session(threading.Thread):
    def __init__(self, conn):
        super().__init__(daemon=True)
        self.conn = conn
        self.file = conn.makefile("rb")
        self.secure = False
        self.logged_in = False
        self.user = None
        self.protected = False
        self.passive = None  # listening socket
        self.active = None  # (host, port)

    def reply(self, text):
        self.conn.sendall((text + "\r\n").encode("utf-8"))

    def data_connection(self):
        if self.passive is not None:
            self.passive.settimeout(10)
            sock, _ = self.passive.accept()
            self.passive.close()
            self.passive = None
        elif self.active is not None:
            sock = socket.create_connection(self.active, timeout=10)
            self.active = None
        else:
            return None
        if self.protected:
            sock = context.wrap_socket(sock, server_side=True)
        return sock

    def send_data(self, data):
        self.reply("150 Opening data connection.")
        try:
            sock = self.data_connection()
            if sock is None:
                self.reply("425 Use PORT or PASV first.")
                return
            sock.sendall(data)
            if isinstance(sock, ssl.SSLSocket):
                try:
                    sock = sock.unwrap()
                except (ssl.SSLError, OSError):
                    pass
            sock.close()
        except OSError as e:
            self.reply("425 Cannot open data connection: %s" % e)
            return
        self.reply("226 Transfer complete.")

    def files(self):
        return sorted(n for n in os.listdir(args.root) if os.path.isfile(os.path.join(args.root, n)))

    def run(self):
        self.reply("220 update server ready")
        while True:
            line = self.file.readline()
            if not line:
                break
            line = line.decode("utf-8", "replace").rstrip("\r\n")
            cmd, _, arg = line.partition(" ")
            cmd = cmd.upper()
            if cmd == "AUTH" and arg.upper() in ("TLS", "SSL"):
                self.reply("234 AUTH TLS successful.")
                self.conn = context.wrap_socket(self.conn, server_side=True)
                self.file = self.conn.makefile("rb")
                self.secure = True
            elif cmd == "QUIT":
                self.reply("221 Goodbye.")
                break
            elif not self.secure:
                self.reply("550 TLS required.")
            elif cmd == "USER":
                self.user = arg
                self.reply("331 Password required.")
            elif cmd == "PASS":
                self.logged_in = self.user == args.user and arg == args.password
                self.reply("230 Logged in." if self.logged_in else "530 Login incorrect.")
            elif cmd == "PBSZ":
                self.reply("200 PBSZ=0")
            elif cmd == "PROT":
                self.protected = arg.upper() == "P"
                self.reply("200 Protection set.")
            elif not self.logged_in:
                self.reply("530 Log in first.")
            elif cmd == "PWD":
                self.reply('257 "/" is the current folder.')
            elif cmd == "CWD":
                self.reply("250 OK." if arg in ("/", "") else "550 No such folder.")
            elif cmd in ("TYPE", "MODE", "STRU", "NOOP"):
                self.reply("200 OK.")
            elif cmd in ("PASV", "EPSV"):
                if args.no_passive:
                    self.reply("502 Passive mode is switched off.")
                    continue
                self.passive = socket.create_server(("127.0.0.1", 0))
                port = self.passive.getsockname()[1]
                if cmd == "EPSV":
                    self.reply("229 Entering Extended Passive Mode (|||%d|)" % port)
                else:
                    self.reply("227 Entering Passive Mode (127,0,0,1,%d,%d)." % (port >> 8, port & 255))
            elif cmd == "PORT":
                parts = arg.split(",")
                self.active = (".".join(parts[:4]), int(parts[4]) * 256 + int(parts[5]))
                self.reply("200 PORT OK.")
            elif cmd == "EPRT":
                parts = arg.split(arg[0])
                self.active = (parts[2], int(parts[3]))
                self.reply("200 EPRT OK.")
            elif cmd in ("LIST", "NLST"):
                lines = []
                for name in self.files():
                    st = os.stat(os.path.join(args.root, name))
                    if cmd == "NLST":
                        lines.append(name)
                    else:
                        stamp = time.strftime("%b %d %H:%M", time.localtime(st.st_mtime))
                        lines.append("-rw-r--r--   1 owner    group %10d %s %s" % (st.st_size, stamp, name))
                self.send_data(("\r\n".join(lines) + ("\r\n" if lines else "")).encode("utf-8"))
            elif cmd in ("RETR", "SIZE", "MDTM"):
                name = arg.lstrip("/")
                path = os.path.join(args.root, name)
                if "/" in name or name not in self.files():
                    self.reply("550 No such file.")
                elif cmd == "SIZE":
                    self.reply("213 %d" % os.path.getsize(path))
                elif cmd == "MDTM":
                    self.reply("213 " + time.strftime("%Y%m%d%H%M%S", time.gmtime(os.path.getmtime(path))))
                else:
                    with open(path, "rb") as f:
                        self.send_data(f.read())
            else:
                self.reply("502 Command not implemented.")
        try:
            self.conn.close()
        except OSError:
            pass


ftp = socket.create_server(("127.0.0.1", 0))


def serve_ftp():
    while True:
        conn, _ = ftp.accept()
        Session(conn).start()


threading.Thread(target=serve_ftp, daemon=True).start()

print("HTTPS %d FTP %d" % (https.server_address[1], ftp.getsockname()[1]), flush=True)
sys.stdin.read()
