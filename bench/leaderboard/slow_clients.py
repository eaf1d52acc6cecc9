#!/usr/bin/env python3
"""Board reads while thousands of slow or silent connections are held open.

Usage: bench/leaderboard/slow_clients.py BUILD_DIR [connections, default 3000]

Starts BUILD_DIR/server/cricket-leaderboard on a fresh SQLite file, opens the connections from
60 loopback addresses (127.0.1.1 ...; half send nothing, half start a request and trickle a
header byte every 200 ms), then times 200 (READS=N) personal board reads from 127.0.0.1, each on
a new connection, and prints the median, the 99th percentile and the slowest. Loopback only.
"""

import http.client
import json
import os
import resource
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time

READS = int(os.environ.get("READS", "200"))  # board reads timed


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    binary = os.path.join(sys.argv[1], "server", "cricket-leaderboard")
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 3000
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))
    with tempfile.TemporaryDirectory() as work:
        service = subprocess.Popen(
            [binary, "--listen", "127.0.0.1:0", "--store", "sqlite:" + os.path.join(work, "lb.db"),
             "--player-rate", "0", "--address-rate", "0"],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        try:
            port = int(service.stdout.readline())
            run(port, count)
        finally:
            service.terminate()
            service.wait()


def post(port, path, body):
    conn = http.client.HTTPConnection("127.0.0.1", port, timeout=300)
    conn.request("POST", path + "?unq=1", json.dumps(body), {"Content-Type": "application/json"})
    reply = conn.getresponse().read()
    conn.close()
    return reply


def run(port, count):
    player = json.loads(post(port, "/register", {"uid": "bench-reader", "pName": "reader"}))["data"]["dId"]
    held = []
    for i in range(count):
        s = socket.socket()
        s.bind(("127.0.1.%d" % (i % 60 + 1), 0))
        s.setblocking(False)
        try:
            s.connect(("127.0.0.1", port))
        except BlockingIOError:
            pass
        held.append(s)
    time.sleep(1)
    for s in held[1::2]:
        try:
            s.send(b"POST /update_score HTTP/1.1\r\nHost: x\r\n")
        except OSError:
            pass
    done = threading.Event()

    def trickle():
        while not done.is_set():
            for s in held[1::2]:
                try:
                    s.send(b"X")
                except OSError:
                    pass
            time.sleep(0.2)

    t = threading.Thread(target=trickle)
    t.start()
    time.sleep(1)
    waits = []
    for _ in range(READS):
        start = time.monotonic()
        post(port, "/get_leaderboard_personal", {"dId": player})
        waits.append((time.monotonic() - start) * 1000)
    done.set()
    t.join()
    waits.sort()
    print("%d slow or silent connections held; %d personal board reads: median %.1f ms, p99 %.1f ms, max %.1f ms"
          % (count, READS, statistics.median(waits), waits[int(len(waits) * 0.99) - 1], waits[-1]))
    for s in held:
        s.close()


if __name__ == "__main__":
    main()
