#!/usr/bin/env python3
"""The hostile client's attacks on one hoofcharge-server, made by hand, with their figures.

    tests/server/attack-figures.py BUILD_DIR [--only NAME,...]

Starts BUILD_DIR/bin/hoofcharge-server on a fresh SQLite database for each attack (loopback
only, bounded in count and time), makes the attack as the finding made it, and prints one
line of counts per attack; run it against two builds to compare them. The automated tests
(AttackTest, BehindProxyTest, WalTest) check the same behaviour; this prints the numbers.
"""
import http.client
import shutil
import os
import re
import signal
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
DATA = os.path.join(ROOT, "tests", "data", "server")
THROTTLED = "登录失败次数过多，请稍后再试"
REFUSED = "账号或密码错误"


SERVERS = []  # every server started, its directory removed at the end


def accepted(text):
    return '"code":"1"' in text


class Server:
    def __init__(self, build, *args, cheap=True):
        self.dir = tempfile.mkdtemp(prefix="hoof-attack-")
        self.log = os.path.join(self.dir, "stderr.txt")
        cost = ["--pwhash-ops", "min", "--pwhash-mem", "min"] if cheap else []
        self.proc = subprocess.Popen(
            [os.path.join(build, "bin", "hoofcharge-server"), "--listen", "127.0.0.1:0",
             "--db", os.path.join(self.dir, "s.db"), "--data-dir", DATA, *cost, *args],
            stdout=subprocess.PIPE, stderr=open(self.log, "wb"))
        SERVERS.append(self)
        line = self.proc.stdout.readline().decode()
        self.port = int(re.search(r":(\d+) ", line).group(1))

    def stop(self):
        self.proc.send_signal(signal.SIGTERM)
        self.proc.wait(timeout=30)

    def remove(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def request(self, method, path, body=None, source="127.0.0.1", headers=None):
        c = http.client.HTTPConnection("127.0.0.1", self.port, timeout=30,
                                       source_address=(source, 0))
        h = dict(headers or {})
        if body is not None:
            h["Content-Type"] = "application/x-www-form-urlencoded"
        c.request(method, path, body=body, headers=h)
        r = c.getresponse()
        text = r.read().decode("utf-8", "replace")
        cookies = r.headers.get_all("Set-Cookie") or []
        c.close()
        return r.status, text, cookies

    def login(self, phone, password, source="127.0.0.1", headers=None):
        return self.request("POST", "/pig/login.json", f"acc={phone}&psw={password}", source,
                            headers)

    def register(self, phone, source="127.0.0.1", name="p"):
        return self.request("POST", "/pig/register.json",
                            f"acc={phone}&psw=secret1&name={name}", source)

    def raw(self, data, wait=5.0):
        s = socket.create_connection(("127.0.0.1", self.port))
        s.sendall(data)
        s.settimeout(wait)
        got = b""
        try:
            while True:
                chunk = s.recv(65536)
                if not chunk:
                    break
                got += chunk
                if b"\r\n\r\n" in got:
                    head, _, rest = got.partition(b"\r\n\r\n")
                    m = re.search(rb"Content-Length: (\d+)", head)
                    if m and len(rest) >= int(m.group(1)):
                        break
        except socket.timeout:
            pass
        s.close()
        return got


def forged_forwarded_for(build):
    s = Server(build, "--trusted-proxies", "127.0.0.1")
    through = 0
    for i in range(40):  # HAProxy 2.6 keeps the client's line and adds its own after it
        body = b"acc=1380001%04d&psw=guess" % i
        got = s.raw(b"POST /pig/login.json HTTP/1.1\r\nHost: a\r\n"
                    b"X-Forwarded-For: 198.51.100.%d\r\nX-Forwarded-For: 127.0.0.1\r\n"
                    b"Content-Length: %d\r\n\r\n%s" % (i, len(body), body))
        through += REFUSED.encode() in got
    s.register("13800020001")
    for _ in range(6):  # the liar (127.0.0.42) names the victim's address in its own line
        body = b"acc=13800020001&psw=guess"
        s.raw(b"POST /pig/login.json HTTP/1.1\r\nHost: a\r\nX-Forwarded-For: 127.0.0.41\r\n"
              b"X-Forwarded-For: 127.0.0.42\r\nContent-Length: %d\r\n\r\n%s" % (len(body), body))
    victim = s.login("13800020001", "secret1", headers={"X-Forwarded-For": "127.0.0.41"})[1]
    s.stop()
    print(f"1 forged X-Forwarded-For: {through} of 40 guesses with forged first lines let "
          f"through (limit 20); victim after 6 forged failures: "
          f"{'logged in' if accepted(victim) else 'locked out'}")


def distributed_lockout(build):
    s = Server(build)
    s.register("13800030001", source="127.0.0.50")
    _, _, cookies = s.login("13800030001", "secret1", source="127.0.0.50")
    device = [c.split(";")[0] for c in cookies if c.startswith("hc_device=")]
    through = 0
    start = time.time()
    for a in range(23):
        for _ in range(5):
            through += REFUSED in s.login("13800030001", "guess", source=f"127.0.0.{60 + a}")[1]
    seconds = time.time() - start
    home = s.login("13800030001", "secret1", source="127.0.0.50")[1]
    away = s.login("13800030001", "secret1", source="127.0.0.90",
                   headers={"Cookie": device[0]} if device else None)[1]
    stranger = s.login("13800030001", "secret1", source="127.0.0.91")[1]
    s.stop()
    ok = lambda t: "in" if '"code":"1"' in t else "refused"
    print(f"2 lockout: 115 wrong passwords from 23 addresses in {seconds:.2f} s, {through} judged; "
          f"owner at home {ok(home)}, owner's device elsewhere {ok(away)} "
          f"(token {'given' if device else 'none'}), a new address {ok(stranger)}")


def slow_body(build):
    s = Server(build)
    c = socket.create_connection(("127.0.0.1", s.port))
    c.sendall(b"POST /pig/login.json HTTP/1.1\r\nHost: a\r\nContent-Length: 8000\r\n\r\n")
    start = time.time()
    closed = None
    c.settimeout(1.0)
    while time.time() - start < 25:
        try:
            c.sendall(b"a")
            if c.recv(4096) == b"":
                closed = time.time() - start
                break
        except socket.timeout:
            continue
        except OSError:
            closed = time.time() - start
            break
    c.close()
    s.stop()
    print("4 slow body (a byte a second): " +
          (f"closed after {closed:.1f} s" if closed else "still open after 25 s"))


def guest_flood(build):
    s = Server(build)
    device = "&imsi=" + "4" * 128 + "&imei=" + "8" * 128 + "&channelid=" + "1" * 128 + \
             "&channelname=" + "c" * 128
    body = "userid=0&score=0&gold=300&curpoints=1&version=1" + device
    counts = {"ok": 0, "refused": 0}
    end = time.time() + 15
    lock = threading.Lock()

    def flood():
        c = http.client.HTTPConnection("127.0.0.1", s.port, timeout=30)
        while time.time() < end:
            c.request("POST", "/pig/changelog.json", body=body,
                      headers={"Content-Type": "application/x-www-form-urlencoded"})
            r = c.getresponse()
            ok = '"code":"1"' in r.read().decode()
            with lock:
                counts["ok" if ok else "refused"] += 1
            if r.headers.get("Connection") == "close":
                c.close()
                c = http.client.HTTPConnection("127.0.0.1", s.port, timeout=30)
    threads = [threading.Thread(target=flood) for _ in range(16)]
    [t.start() for t in threads]
    [t.join() for t in threads]
    s.stop()
    db = os.path.join(s.dir, "s.db")
    rows = subprocess.run(["sqlite3", db, "SELECT count(*) FROM change_log"], capture_output=True,
                          text=True).stdout.strip() if shutil_which("sqlite3") else "?"
    size = sum(os.path.getsize(db + x) for x in ("", "-wal") if os.path.exists(db + x))
    print(f"5 guest change-log flood, 16 connections 15 s: {counts['ok']} written, "
          f"{counts['refused']} refused; change_log rows {rows}; database and WAL "
          f"{size / 1048576:.1f} MB")


def shutil_which(name):
    return any(os.access(os.path.join(p, name), os.X_OK) for p in os.environ["PATH"].split(":"))


def flood_registrations(port, source, worker, seconds, made):
    """One flooding process (the measuring process stays free of the flood's load)."""
    end = time.time() + seconds
    count = 0

    def one(thread):
        nonlocal count
        i = 0
        while time.time() < end:
            i += 1
            c = http.client.HTTPConnection("127.0.0.1", port, timeout=30,
                                           source_address=(source, 0))
            c.request("POST", "/pig/register.json",
                      body=f"acc=138{worker:02d}{thread}{i:05d}&psw=secret1&name=p",
                      headers={"Content-Type": "application/x-www-form-urlencoded"})
            if accepted(c.getresponse().read().decode()):
                count += 1
            c.close()
    threads = [threading.Thread(target=one, args=(t,)) for t in range(4)]
    [t.start() for t in threads]
    [t.join() for t in threads]
    made.put(count)


def registration_flood(build):
    import multiprocessing
    s = Server(build, cheap=False)  # the real hashing cost, as the finding had it
    s.register("13800040000", source="127.0.0.2")
    quiet = []
    for _ in range(10):
        t0 = time.time()
        s.login("13800040000", "secret1", source="127.0.0.2")
        quiet.append(time.time() - t0)
    print(f"6 baseline: another player's login without a flood: median "
          f"{statistics.median(quiet) * 1000:.0f} ms, worst {max(quiet) * 1000:.0f} ms")
    made = multiprocessing.Queue()
    floods = [multiprocessing.Process(target=flood_registrations,
                                      args=(s.port, f"127.0.1.{1 + w}", w, 20, made))
              for w in range(4)]
    [f.start() for f in floods]
    latencies = []
    early = []  # the first 5 s, while the addresses spend their bursts
    late = []  # the last 10 s
    start = time.time()
    end = start + 20
    while time.time() < end:
        t0 = time.time()
        s.login("13800040000", "secret1", source="127.0.0.2")
        latencies.append(time.time() - t0)
        if t0 - start < 5:
            early.append(latencies[-1])
        if t0 - start >= 10:
            late.append(latencies[-1])
    [f.join() for f in floods]
    accounts = sum(made.get() for _ in floods)
    s.stop()
    latencies.sort()
    p99 = latencies[max(0, int(len(latencies) * 0.99) - 1)]
    print(f"6 registration flood, 4 addresses 20 s: {accounts} accounts made; another "
          f"player's {len(latencies)} logins: median {statistics.median(latencies) * 1000:.0f} ms, "
          f"p99 {p99 * 1000:.0f} ms, worst {latencies[-1] * 1000:.0f} ms; in the last 10 s "
          f"median {statistics.median(late) * 1000 if late else 0:.0f} ms; in the first 5 s "
          f"{len(early)} logins, median {statistics.median(early) * 1000 if early else 0:.0f} ms, "
          f"worst {max(early, default=0) * 1000:.0f} ms")


def wal_worker(port, uid, cookie, seconds, writer):
    import hashlib
    end = time.time() + seconds
    c = http.client.HTTPConnection("127.0.0.1", port, timeout=30)
    score = 0
    while time.time() < end:
        if writer:
            score += 1
            key = hashlib.md5(f"{uid}-300-{score}-1-Hc8pG2bQ".encode()).hexdigest()
            path = f"/pig/score.json?userid={uid}&gold=300&score={score}&curpoints=1&appkey={key}"
        else:
            path = "/pig/userscoretop.json?pages=1&pagesize=100"
        c.request("GET", path, headers={"Cookie": cookie} if writer else {})
        r = c.getresponse()
        r.read()
        if r.headers.get("Connection") == "close":
            c.close()
            c = http.client.HTTPConnection("127.0.0.1", port, timeout=30)


def wal_growth(build, seconds=60):
    import multiprocessing
    s = Server(build)
    workers = []
    for p in range(4):
        phone = f"1380007000{p}"
        s.register(phone)
        _, text, cookies = s.login(phone, "secret1")
        uid = re.search(r'"id":"(\d+)"', text).group(1)
        cookie = [c.split(";")[0] for c in cookies if c.startswith("hc_session=")][0]
        for writer in (True, False):
            workers.append(multiprocessing.Process(
                target=wal_worker, args=(s.port, uid, cookie, seconds, writer)))
    [w.start() for w in workers]
    wal = os.path.join(s.dir, "s.db-wal")
    largest = 0
    end = time.time() + seconds
    while time.time() < end:
        largest = max(largest, os.path.getsize(wal) if os.path.exists(wal) else 0)
        time.sleep(0.1)
    [w.join() for w in workers]
    time.sleep(3)
    after = os.path.getsize(wal) if os.path.exists(wal) else 0
    s.stop()
    print(f"3 WAL under {seconds} s of mixed load (4 uploading, 4 reading): largest "
          f"{largest / 1048576:.1f} MB; 3 s after the load {after / 1048576:.1f} MB")


def forged_upload(build):
    import hashlib
    s = Server(build)
    s.register("13800050001")
    _, text, cookies = s.login("13800050001", "secret1")
    uid = re.search(r'"id":"(\d+)"', text).group(1)
    cookie = "; ".join(c.split(";")[0] for c in cookies)
    big = "999999999999999"
    key = hashlib.md5(f"{uid}-{big}-{big}-2-Hc8pG2bQ".encode()).hexdigest()
    _, reply, _ = s.request("GET", f"/pig/score.json?userid={uid}&gold={big}&score={big}"
                            f"&curpoints=2&appkey={key}", headers={"Cookie": cookie})
    s.stop()
    print(f"7 forged upload of {big} bones and score: "
          f"{'accepted' if accepted(reply) else 'refused'} ({reply[:80]})")


def framing(build):
    s = Server(build)
    cases = [
        ("two Content-Length", b"POST /pig/login.json HTTP/1.1\r\nHost: a\r\nContent-Length: 11"
                               b"\r\nContent-Length: 0\r\n\r\nacc=1&psw=2"),
        ("CL and chunked", b"POST /pig/login.json HTTP/1.1\r\nHost: a\r\nContent-Length: 11\r\n"
                           b"Transfer-Encoding: chunked\r\n\r\nb\r\nacc=1&psw=2\r\n0\r\n\r\n"),
        ("NUL in a value", b"GET /health HTTP/1.1\r\nHost: a\r\nX-A: b\0c\r\n\r\n"),
        ("bare LF", b"GET /health HTTP/1.1\nHost: a\n\n"),
        ("HTTP/1.7", b"GET /health HTTP/1.7\r\nHost: a\r\n\r\n"),
        ("no Host", b"GET /health HTTP/1.1\r\n\r\n"),
    ]
    out = []
    for name, data in cases:
        got = s.raw(data)
        out.append(f"{name} {got[9:12].decode() or 'none'}")
    s.stop()
    print("8 framing: " + ", ".join(out))


def smaller_ones(build):
    s = Server(build, "--per-address-connections", "2")
    s.raw(b"GET /\x1b[2J\x1b[31mred HTTP/1.1\r\nHost: a\r\n\r\n")
    held = []
    for _ in range(200):
        try:
            held.append(socket.create_connection(("127.0.0.1", s.port)))
        except OSError:
            pass
    time.sleep(0.5)
    [h.close() for h in held]
    head = s.request("HEAD", "/health")[0]
    nick = s.register("13800060001", name="ab%E2%80%AEcd")[1]
    s.stop()
    log = open(s.log, "rb").read()
    limit_lines = log.count(b"limit")
    print(f"9 log: raw ESC bytes {log.count(bytes([27]))}, connection-limit lines "
          f"{limit_lines} for 198 refused connections; HEAD /health {head}; nickname with "
          f"U+202E {'taken' if accepted(nick) else 'refused'}")


ATTACKS = {"wal": wal_growth, "xff": forged_forwarded_for, "lockout": distributed_lockout, "slowbody": slow_body,
           "guestflood": guest_flood, "registrations": registration_flood,
           "upload": forged_upload, "framing": framing, "smaller": smaller_ones}

if __name__ == "__main__":
    build = sys.argv[1]
    only = sys.argv[3].split(",") if len(sys.argv) > 3 and sys.argv[2] == "--only" else ATTACKS
    for name in only:
        ATTACKS[name](build)
    for leftover in SERVERS:
        leftover.remove()
