#!/usr/bin/env python3
"""What the proxy of deploy/haproxy.cfg does with a score upload whose instance is cut.

An instance killed with SIGKILL after it committed an upload but before it answered looks,
to HAProxy, like a connection reset with nothing received. Resending that upload to another
instance would have it refused there as a replay ("该成绩已提交"): the score is stored, but
the game is told nothing of it. This script puts two cutting relays in front of one real
hoofcharge-server (SQLite) behind HAProxy with the shipped configuration:

  cut:     the first upload is passed to the instance (which stores it), then its
           connection from HAProxy is reset without a reply. The client must get a
           failure status (the game shows "提交数据失败"), the instance must have seen the
           upload exactly once, and the score must be stored (the next login reports it).
  refused: the first server of the backend is a port nothing listens on (an instance
           that just died, before the health checks notice): every upload must still be
           accepted, by the other server, and the instance sees each once.

It prints one line per upload (status, reply, seconds, times the instance saw it) and
exits 1 when a check fails. --retry-on WORDS adds that retry-on line to the configuration
(e.g. "conn-failure empty-response", to see what a layer-7 retry does) and --config FILE
runs another configuration file (e.g. an older one) in place of deploy/haproxy.cfg.

usage: tests/load/cut_upload.py [--build DIR] [--config FILE] [--retry-on WORDS]
"""
import argparse
import hashlib
import http.client
import json
import os
import random
import shutil
import socket
import socketserver
import subprocess
import sys
import tempfile
import threading
import time

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
SIGNING_KEY = "Hc8pG2bQ"


def say(text):
    print("cut_upload: " + text, flush=True)


def wait_for(predicate, seconds, what):
    end = time.monotonic() + seconds
    while not predicate():
        if time.monotonic() > end:
            raise SystemExit("cut_upload: " + what + " within %d s" % seconds)
        time.sleep(0.05)


class Instance:
    """One hoofcharge-server over an SQLite file; counts the uploads it logged as refused."""

    def __init__(self, build, work):
        self.log = os.path.join(work, "instance.err")
        out = os.path.join(work, "instance.out")
        self.process = subprocess.Popen(
            [os.path.join(build, "bin", "hoofcharge-server"), "--listen", "127.0.0.1:0",
             "--db", os.path.join(work, "game.db"), "--data-dir",
             os.path.join(ROOT, "assets", "Data"), "--signing-key", SIGNING_KEY,
             "--pwhash-ops", "min", "--pwhash-mem", "min", "--trusted-proxies", "127.0.0.1",
             "--per-address-connections", "0", "--chest-bone-award", "1000000"],
            stdout=open(out, "w"), stderr=open(self.log, "w"))
        wait_for(lambda: "listening on" in open(out).read() or self.process.poll() is not None,
                 30, "the instance did not start")
        text = open(out).read()
        if "listening on" not in text:
            raise SystemExit("cut_upload: the instance did not start: " + open(self.log).read())
        self.port = int(text.split("listening on 127.0.0.1:")[1].split()[0])

    def replays_refused(self):
        return open(self.log).read().count("replay of an accepted upload")

    def stop(self):
        self.process.terminate()
        self.process.wait(15)


def read_request(stream):
    """One HTTP request (head and Content-Length body) from a file object, or None at EOF."""
    head = b""
    while not head.endswith(b"\r\n\r\n"):
        line = stream.readline()
        if not line:
            return None
        head += line
    length = 0
    for line in head.split(b"\r\n")[1:]:
        name, _, value = line.partition(b":")
        if name.strip().lower() == b"content-length":
            length = int(value)
    return head + stream.read(length)


class Relay(socketserver.ThreadingTCPServer):
    """Passes each request to the instance on its own connection and sends the reply back,
    except that the first `cuts` uploads (shared by every relay) are passed on and then
    answered by a connection reset: what HAProxy sees of an instance killed after it
    committed the upload."""

    daemon_threads = True
    allow_reuse_address = True
    lock = threading.Lock()
    cuts = 0
    uploads_passed = {}

    def __init__(self, instance_port):
        self.instance_port = instance_port
        super().__init__(("127.0.0.1", 0), RelayHandler)
        threading.Thread(target=self.serve_forever, daemon=True).start()

    @property
    def port(self):
        return self.server_address[1]


class RelayHandler(socketserver.StreamRequestHandler):
    def handle(self):
        try:
            self.relay()
        except ConnectionError:
            pass  # HAProxy's health checks end their connections with a reset

    def relay(self):
        while True:
            request = read_request(self.rfile)
            if request is None:
                return
            path = request.split(b" ", 2)[1].decode()
            upstream = socket.create_connection(("127.0.0.1", self.server.instance_port))
            upstream.sendall(request)
            reply = http.client.HTTPResponse(upstream)
            reply.begin()
            body = reply.read()
            upstream.close()
            cut = False
            if path.startswith("/pig/score.json"):
                with Relay.lock:
                    Relay.uploads_passed[path] = Relay.uploads_passed.get(path, 0) + 1
                    cut = Relay.cuts > 0
                    Relay.cuts -= cut
            if cut:
                self.connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER,
                                           b"\x01\x00\x00\x00\x00\x00\x00\x00")
                self.connection.close()
                return
            head = "HTTP/1.1 %d %s\r\n" % (reply.status, reply.reason)
            for name, value in reply.getheaders():
                if name.lower() not in ("content-length", "transfer-encoding", "connection"):
                    head += "%s: %s\r\n" % (name, value)
            head += "Content-Length: %d\r\n\r\n" % len(body)
            self.wfile.write(head.encode() + body)


def free_port():
    """A port nothing listens on, below the kernel's ephemeral range (see ports.sh)."""
    low = int(open("/proc/sys/net/ipv4/ip_local_port_range").read().split()[0])
    while True:
        port = random.randrange(20000, max(low, 20001))
        with socket.socket() as probe:
            if probe.connect_ex(("127.0.0.1", port)) != 0:
                return port


class Proxy:
    """HAProxy with the given configuration file, extra lines and server lines."""

    def __init__(self, config, extra, servers, work):
        self.work = work
        # Every request logged (level info) to the log read below.
        text = open(config).read().replace("\nglobal\n",
                                           "\nglobal\n    log stderr format raw local0 info\n")
        text = text.replace("\nbackend instances\n", "\nbackend instances\n" + extra)
        for n, (port, check) in enumerate(servers, 1):
            text += "    server s%d 127.0.0.1:%d%s\n" % (n, port, " check" if check else "")
        path = os.path.join(work, "haproxy.cfg")
        open(path, "w").write(text)
        for _ in range(5):
            self.port = free_port()
            env = dict(os.environ, HOOF_LB_BIND="127.0.0.1:%d" % self.port, HOOF_LB_THREADS="2",
                       HOOF_LB_PER_ADDRESS="64", HOOF_LB_REQUEST_SECONDS="10")
            self.log = log = os.path.join(work, "haproxy.log")
            self.process = subprocess.Popen(["haproxy", "-f", path, "-db"], env=env,
                                            stdout=open(log, "w"), stderr=subprocess.STDOUT)
            if self.answers():
                return
            self.process.kill()
            self.process.wait()
            if "ind" not in open(log).read():  # "cannot bind": another port; else give up
                raise SystemExit("cut_upload: HAProxy did not start: " + open(log).read())
        raise SystemExit("cut_upload: HAProxy lost its port five times")

    def answers(self):
        end = time.monotonic() + 20
        while time.monotonic() < end and self.process.poll() is None:
            try:
                if request(self.port, "GET", "/health")[0] == 200:
                    return True
            except OSError:
                pass
            time.sleep(0.05)
        return False

    def logged(self, path):
        """Where HAProxy says it sent PATH: "server, termination state, retries"."""
        for line in open(self.log).read().splitlines()[::-1]:
            if " " + path + " " not in line:
                continue
            words = line.split()
            at = next(i for i, w in enumerate(words) if w.startswith("instances/"))
            retries = words[at + 7].split("/")[-1]
            return "%s, state %s, retries %s" % (words[at].split("/")[1], words[at + 6], retries)
        return "not logged"

    def stop(self):
        self.process.terminate()
        self.process.wait(10)


def request(port, method, path, body=None, cookie=None):
    """(status, body text, Set-Cookie header) of one request on its own connection."""
    connection = http.client.HTTPConnection("127.0.0.1", port, timeout=40)
    headers = {"Cookie": cookie} if cookie else {}
    if body is not None:
        headers["Content-Type"] = "application/x-www-form-urlencoded"
    connection.request(method, path, body=body, headers=headers)
    reply = connection.getresponse()
    result = (reply.status, reply.read().decode(), reply.getheader("Set-Cookie") or "")
    connection.close()
    return result


class Player:
    """A registered, logged-in player; uploads go as the game sends them (signed GET)."""

    def __init__(self, instance_port, phone):
        self.instance_port = instance_port
        self.phone = phone
        request(instance_port, "POST", "/pig/register.json",
                "acc=%s&psw=secret1&name=p%s" % (phone, phone[-4:]))
        self.gold = 1000
        self.score = 0
        self.login()

    def login(self):
        status, text, cookie = request(self.instance_port, "POST", "/pig/login.json",
                                       "acc=%s&psw=secret1" % self.phone)
        results = json.loads(text)["results"]
        self.id = results["id"]
        self.cookie = cookie.split(";")[0]
        return int(results["score"])

    def upload_path(self):
        self.score += 10
        signed = "%s-%d-%d-1-%s" % (self.id, self.gold, self.score, SIGNING_KEY)
        return "/pig/score.json?userid=%s&gold=%d&score=%d&curpoints=1&appkey=%s" % (
            self.id, self.gold, self.score, hashlib.md5(signed.encode()).hexdigest())


def upload(proxy, player, failures, want_accepted):
    """One upload through the proxy; prints it and checks it against what the instance saw."""
    path = player.upload_path()
    started = time.monotonic()
    status, text, _ = request(proxy.port, "GET", path, cookie=player.cookie)
    seconds = time.monotonic() - started
    seen = Relay.uploads_passed.get(path, 0)
    code = json.loads(text).get("code") if status == 200 else None
    message = json.loads(text)["results"].get("message", "") if code == "0" else ""
    time.sleep(0.2)  # HAProxy writes its log line after the reply
    say("upload of score %d: HTTP %d%s%s in %.2f s; the instance saw it %d time(s); "
        "HAProxy: %s" % (player.score, status, ", code " + code if code else "",
                         " (" + message + ")" if message else "", seconds, seen,
                         proxy.logged(path)))
    if seen != 1:
        failures.append("score %d reached the instance %d times" % (player.score, seen))
    if want_accepted and code != "1":
        failures.append("score %d was not accepted (HTTP %d %s)" % (player.score, status, text))
    if not want_accepted and status == 200:
        failures.append("the cut upload of score %d was answered HTTP 200 (%s): the game "
                        "takes that as an answer, not as the failure it was" % (player.score, text))
    return status


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default="")
    parser.add_argument("--config", default=os.path.join(ROOT, "deploy", "haproxy.cfg"))
    parser.add_argument("--retry-on", default="")
    args = parser.parse_args()
    build = args.build or next((b for b in (os.path.join(ROOT, "build-release"),
                                            os.path.join(ROOT, "build"))
                                if os.path.exists(os.path.join(b, "bin", "hoofcharge-server"))),
                               "build")
    if shutil.which("haproxy") is None:
        print("cut_upload: skipped: HAProxy is not installed (scripts/setup installs it)")
        return 77
    extra = "    retry-on %s\n" % args.retry_on if args.retry_on else ""
    work = tempfile.mkdtemp(prefix="hoof-cut.")
    instance = Instance(build, work)
    failures = []
    try:
        relays = [Relay(instance.port), Relay(instance.port)]
        say("cut: two relays before one instance; the first upload is reset after the "
            "instance took it")
        proxy = Proxy(args.config, extra, [(r.port, True) for r in relays], work)
        player = Player(instance.port, "13900000001")
        Relay.cuts = 1
        upload(proxy, player, failures, want_accepted=False)
        stored = player.login()
        say("the next login reports score %d (the cut upload was %d)" % (stored, player.score))
        if stored != player.score:
            failures.append("the cut upload of score %d is not stored (%d)" % (player.score, stored))
        upload(proxy, player, failures, want_accepted=True)
        proxy.stop()

        say("refused: the first server is a port nothing listens on, not checked")
        proxy = Proxy(args.config, extra, [(free_port(), False), (relays[0].port, True)], work)
        for _ in range(4):
            upload(proxy, player, failures, want_accepted=True)
        proxy.stop()
        refused = instance.replays_refused()
        say("uploads the instance refused as replays: %d" % refused)
        if refused:
            failures.append("the instance refused %d upload(s) as replays" % refused)
    finally:
        instance.stop()
        shutil.rmtree(work, ignore_errors=True)
    for failure in failures:
        say("FAIL: " + failure)
    say("all checks passed" if not failures else "%d checks failed" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
