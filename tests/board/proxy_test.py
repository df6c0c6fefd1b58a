#!/usr/bin/env python3
"""The board behind Debian's nginx with the site the repository gives (data/nginx-board.conf),
its upstream and port filled in, both on free loopback ports:
- reads stay fast while 50 slow clients trickle their runs in (nginx holds them, not the
  board), and reads are never paced, while nginx paces runs sent by one client;
- the board sees each client's own address from the proxy it trusts (its rate is per client),
  and a direct client's X-Forwarded-For is ignored.
Clients come from addresses of their own in 127.0.0.0/8, as clients of a real proxy would.
Usage: proxy_test.py BOARD_PROGRAM FAKE_VERIFIER NGINX_SITE
"""
import http.client
import json
import os
import pathlib
import signal
import socket
import statistics
import subprocess
import sys
import threading
import time

import board_harness as harness

SLOW_CLIENTS = 50


def site_for_test(site, board_port, port):
    """The site with the board's port and a loopback port of its own; each place to change must
    be there exactly once, so that the site the test runs is the one the repository gives."""
    changes = [("server 127.0.0.1:8080;", f"server 127.0.0.1:{board_port};"),
               ("listen 80;", f"listen 127.0.0.1:{port};"),
               ("listen [::]:80;", "")]
    for old, new in changes:
        if site.count(old) != 1:
            raise RuntimeError(f"the site has {site.count(old)} of {old!r}, not one")
        site = site.replace(old, new)
    return site


class Nginx:
    """Debian's nginx as the test's own process, in a scratch folder, on a free loopback port."""

    def __init__(self, site_path, board_port):
        self.folder = harness.scratch_folder("nginx")
        self.port = harness.free_port()
        site = site_for_test(pathlib.Path(site_path).read_text(), board_port, self.port)
        (self.folder / "site.conf").write_text(site)
        # Run as root, nginx's workers are nobody: they need the folders for bodies they hold.
        temporary = self.folder / "temporary"
        temporary.mkdir()
        if os.geteuid() == 0:
            os.chmod(self.folder, 0o755)
            os.chown(temporary, 65534, 65534)
        (self.folder / "nginx.conf").write_text(
            f"pid {self.folder}/nginx.pid;\n"
            + ("user nobody nogroup;\n" if os.geteuid() == 0 else "")
            + "events {}\n"
            f"http {{\n"
            f"    access_log off;\n"
            f"    client_body_temp_path {temporary}/body;\n"
            f"    proxy_temp_path {temporary}/proxy;\n"
            f"    fastcgi_temp_path {temporary}/fastcgi;\n"
            f"    uwsgi_temp_path {temporary}/uwsgi;\n"
            f"    scgi_temp_path {temporary}/scgi;\n"
            f"    include {self.folder}/site.conf;\n"
            f"}}\n")
        self.process = None

    def start(self):
        # A group of its own: its workers outlive a killed master, and go with the group.
        self.process = subprocess.Popen(
            ["nginx", "-p", str(self.folder), "-c", str(self.folder / "nginx.conf"),
             "-e", str(self.folder / "error.log"), "-g", "daemon off;"], start_new_session=True)
        process = self.process
        harness.on_exit(lambda: process.poll() is None and (
            os.killpg(process.pid, signal.SIGKILL), process.wait()))
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            if process.poll() is not None:
                raise RuntimeError(f"nginx ended at once: {self.errors()}")
            try:
                socket.create_connection(("127.0.0.1", self.port), timeout=1).close()
                return self
            except OSError:
                time.sleep(0.05)
        raise RuntimeError(f"nginx did not listen: {self.errors()}")

    def errors(self):
        log = self.folder / "error.log"
        return log.read_text()[-2000:] if log.exists() else ""

    def stop(self):
        self.process.send_signal(signal.SIGQUIT)
        return self.process.wait(timeout=30)


def from_address(client, port, method, path, body=None, headers=None, timeout=30):
    """(status, content type, decoded body) of one request to `port` from loopback address
    `client`."""
    connection = http.client.HTTPConnection("127.0.0.1", port, timeout=timeout,
                                            source_address=(client, 0))
    try:
        connection.request(method, path, body=body, headers=headers or {})
        answer = connection.getresponse()
        return answer.status, answer.getheader("Content-Type", ""), answer.read().decode()
    finally:
        connection.close()


def timed_reads(port, count, pause=0.0):
    """The seconds each of `count` reads took, one after the other; a read that fails or takes
    more than five seconds ends them."""
    times = []
    for i in range(count):
        time.sleep(pause)
        asked = time.monotonic()
        try:
            status, _, _ = from_address("127.0.0.1", port, "GET",
                                        f"/api/board?minigame={i % 8 + 1}&level=1&limit=10",
                                        timeout=5)
        except OSError as error:
            raise RuntimeError(f"a read through nginx failed: {error}") from None
        if status != 200:
            raise RuntimeError(f"a read through nginx answered {status}")
        times.append(time.monotonic() - asked)
    return times


def slow_client(address, port, stop, opened):
    """A client sending a run a byte a second until told to stop."""
    body = json.dumps({"name": "Slow", "run": "fake-round 1 1 5\n"}).encode()
    with socket.create_connection(("127.0.0.1", port), source_address=(address, 0)) as client:
        client.sendall(b"POST /api/runs HTTP/1.1\r\nHost: board\r\nContent-Type: "
                       b"application/json\r\nContent-Length: %d\r\n\r\n" % len(body))
        opened.release()
        for byte in body[:-1]:
            if stop.wait(1):
                return
            client.sendall(bytes([byte]))


def main(program, fake, site):
    database, _, _ = harness.storage("sqlite")
    # Fewer connections than slow clients: were they the board's, reads would wait for them.
    # Fewer connections from one address than runs sent at once through the proxy, which
    # carries them all.
    board = harness.Board(program, database, fake, "--rate", "2", "--trust-proxy", "127.0.0.1",
                          "--connections", SLOW_CLIENTS // 2, "--connections-per-address",
                          2).start()
    nginx = Nginx(site, board.port).start()
    failures = []

    # Reads, unloaded and beside 50 slow clients that nginx holds.
    stop, opened = threading.Event(), threading.Semaphore(0)
    slow = [threading.Thread(target=slow_client, args=(f"127.0.1.{i + 1}", nginx.port, stop,
                                                       opened)) for i in range(SLOW_CLIENTS)]
    try:
        timed_reads(nginx.port, 5)
        unloaded = statistics.median(timed_reads(nginx.port, 20))
        for thread in slow:
            thread.start()
        for _ in slow:
            opened.acquire()
        loaded = timed_reads(nginx.port, 40, 0.05)
        print(f"reads through nginx: median {unloaded * 1000:.1f} ms unloaded, "
              f"{statistics.median(loaded) * 1000:.1f} ms (slowest {max(loaded) * 1000:.1f} ms) "
              f"beside {SLOW_CLIENTS} slow clients")
        if statistics.median(loaded) > max(10 * unloaded, 0.25) or max(loaded) > 2:
            failures.append(f"reads beside slow clients: median "
                            f"{statistics.median(loaded):.3f} s, slowest {max(loaded):.3f} s; "
                            f"unloaded {unloaded:.3f} s")
    except RuntimeError as error:
        failures.append(f"reads beside slow clients: {error}")
    finally:
        stop.set()
        for thread in slow:
            if thread.is_alive():
                thread.join()

    def send(client, name="Ann", headers=None, port=None):
        return from_address(client, port or nginx.port, "POST", "/api/runs",
                            json.dumps({"name": name, "run": "fake-round 1 1 5\n"}),
                            {"Content-Type": "application/json", **(headers or {})})

    # A run goes through; the board's rate (2) is the client's own, as nginx names it.
    status, _, text = send("127.0.0.21")
    if status != 201:
        failures.append(f"a run through nginx: {status} {text}")
    send("127.0.0.21", "<>")
    status, kind, text = send("127.0.0.21", "<>")
    if status != 429 or "too many runs from this address" not in text:
        failures.append(f"a client past the board's rate: {status} {text[:100]}")
    status, _, text = send("127.0.0.22", "<>")
    if status != 400:
        failures.append(f"another client beside it: {status} {text[:100]}, expected its own 400")
    # Straight to the board, a client that names the spent client is itself.
    status, _, text = send("127.0.0.23", "<>", {"X-Forwarded-For": "127.0.0.21"}, board.port)
    if status != 400:
        failures.append(f"a direct client's forged X-Forwarded-For: {status} {text[:100]}")

    # Runs of several clients at once through the proxy: none is kept out by a cap on the
    # proxy's own connections.
    at_once = [None] * 6
    senders = [threading.Thread(target=lambda i=i: at_once.__setitem__(i, from_address(
        f"127.0.0.{31 + i}", nginx.port, "POST", "/api/runs",
        json.dumps({"name": f"At once {i}", "run": f"fake-sleep 1\nfake-round 1 1 {i}\n"}),
        {"Content-Type": "application/json"})[0])) for i in range(len(at_once))]
    for thread in senders:
        thread.start()
    for thread in senders:
        thread.join()
    if at_once != [201] * len(at_once):
        failures.append(f"runs sent at once through the proxy: {at_once}")

    # nginx paces runs from one client (10 a minute, 10 at once), never reads.
    # (The board's own answers are JSON, nginx's are not.)
    answers = [send("127.0.0.24", "<>")[:2] for _ in range(12)]
    paced = [i for i, (status, kind) in enumerate(answers) if status == 429 and "json" not in kind]
    if not paced or paced[0] < 10 or paced[-1] != 11:
        failures.append(f"runs from one client through nginx: {answers}")
    statuses = {from_address("127.0.0.24", nginx.port, "GET", "/api/board?minigame=1&level=1")[0]
                for _ in range(30)}
    if statuses != {200}:
        failures.append(f"30 reads at once from one client: {statuses}")

    if nginx.stop() != 0:
        failures.append(f"nginx did not end cleanly: {nginx.errors()}")
    board.stop()
    for failure in failures:
        print("FAILED:", failure)
    print(f"{8 - len(failures)} passed, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
