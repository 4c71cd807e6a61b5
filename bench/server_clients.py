#!/usr/bin/env python3
"""Many clients of tumbra-server at once, for bench/server_load.sh.

  server_clients.py streams HOST PORT TARGET COUNT SECONDS READY
      opens COUNT event streams on TARGET and keeps them open for SECONDS or until the file
      READY.stop appears; creates the file READY once every stream has had its first event (or was
      refused); prints how many opened and how many events arrived.
  server_clients.py attack NAME HOST PORT SECONDS
      runs one hostile client for SECONDS: "nesting" (64 parallel 1 MiB bodies of nested "["
      to the analytics ingest), "headers" (8 connections sending header fields without end),
      "slowloris" (64 connections sending one header byte every 2 s, and 3,000 more that
      connect and send nothing), "signin" (64 connections of wrong passwords for one account),
      "quota" (one guest writing 60 kB objects into its own record and reading it back),
      "ranking" (20 guests writing oversized ranking records while others read the board). The
      last three sign up with the key in the environment variable TUMBRA_API_KEY.
  server_clients.py probe HOST PORT TARGET CONNECTIONS SECONDS
      GETs TARGET over CONNECTIONS kept-alive connections, one request after another on each, and
      prints the request count and the latency percentiles, each request timed on its own with the
      monotonic clock.
"""
import asyncio
import json
import os
import sys
import time
import urllib.request


def settled(counts, total, ready):
    if counts["first"] + counts["refused"] + counts["failed"] == total:
        open(ready, "w").close()


async def stream(host, port, target, seconds, counts, total, ready):
    try:
        reader, writer = await asyncio.open_connection(host, port)
    except OSError:
        counts["failed"] += 1
        settled(counts, total, ready)
        return
    writer.write(f"GET {target} HTTP/1.1\r\nHost: x\r\nAccept: text/event-stream\r\n\r\n".encode())
    await writer.drain()
    deadline = time.monotonic() + seconds
    head = b""
    try:
        while b"\r\n\r\n" not in head:
            head += await asyncio.wait_for(reader.read(4096), timeout=30)
        # The first event may come in the same read as the head.
        head, _, data = head.partition(b"\r\n\r\n")
        if not head.startswith(b"HTTP/1.1 200"):
            counts["refused"] += 1
            settled(counts, total, ready)
            return
        counts["open"] += 1
        first = False
        seen = b""
        while True:
            counts["events"] += data.count(b"event: put") + data.count(b"event: patch")
            if not first:
                seen += data
                start = seen.find(b"event: put")
                if start >= 0 and b"\n\n" in seen[start:]:
                    first = True
                    counts["first"] += 1
                    settled(counts, total, ready)
            left = deadline - time.monotonic()
            if left <= 0:
                break
            data = await asyncio.wait_for(reader.read(65536), timeout=max(left, 0.01))
            if not data:
                break
    except (asyncio.TimeoutError, OSError):
        pass
    finally:
        writer.close()


async def streams(host, port, target, count, seconds, ready):
    counts = {"open": 0, "first": 0, "refused": 0, "failed": 0, "events": 0}
    tasks = []
    for i in range(count):
        tasks.append(asyncio.create_task(stream(host, port, target, seconds, counts, count, ready)))
        if i % 200 == 199:
            await asyncio.sleep(0.01)

    async def watch():
        while not os.path.exists(ready + ".stop"):
            await asyncio.sleep(0.2)
        for task in tasks:
            task.cancel()

    watcher = asyncio.create_task(watch())
    await asyncio.gather(*tasks, return_exceptions=True)
    watcher.cancel()
    print(f"open {counts['open']} refused {counts['refused']} failed {counts['failed']} events {counts['events']}")


async def nesting(host, port, seconds):
    body = b"[" * (1024 * 1024 - 16)
    deadline = time.monotonic() + seconds

    async def one():
        while time.monotonic() < deadline:
            try:
                reader, writer = await asyncio.open_connection(host, port)
                writer.write(b"POST /analytics/v1/batch HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
                             b"Content-Length: %d\r\n\r\n" % len(body) + body)
                await writer.drain()
                await reader.read(4096)
                writer.close()
            except OSError:
                await asyncio.sleep(0.01)

    await asyncio.gather(*(one() for _ in range(64)))


async def headers(host, port, seconds):
    fields = b"X-A: b\r\n" * 8192
    deadline = time.monotonic() + seconds

    async def one():
        while time.monotonic() < deadline:
            try:
                reader, writer = await asyncio.open_connection(host, port)
                writer.write(b"GET /time HTTP/1.1\r\nHost: x\r\n")
                while time.monotonic() < deadline:
                    writer.write(fields)
                    await writer.drain()
            except OSError:
                await asyncio.sleep(0.01)

    await asyncio.gather(*(one() for _ in range(8)))


async def slowloris(host, port, seconds):
    deadline = time.monotonic() + seconds

    async def trickle():
        while time.monotonic() < deadline:
            try:
                reader, writer = await asyncio.open_connection(host, port)
                writer.write(b"GET /time HTTP/1.1\r\n")
                while time.monotonic() < deadline:
                    await asyncio.sleep(2)
                    writer.write(b"X")
                    await writer.drain()
            except OSError:
                await asyncio.sleep(0.1)

    async def idle():
        try:
            reader, writer = await asyncio.open_connection(host, port)
            await asyncio.wait_for(reader.read(1), timeout=max(deadline - time.monotonic(), 0.01))
            writer.close()
        except (OSError, asyncio.TimeoutError):
            pass

    await asyncio.gather(*(trickle() for _ in range(64)), *(idle() for _ in range(3000)))


async def read_answer(reader):
    """Reads one answer with a Content-Length body; returns its head."""
    head = await asyncio.wait_for(reader.readuntil(b"\r\n\r\n"), timeout=30)
    length = 0
    for line in head.split(b"\r\n"):
        if line.lower().startswith(b"content-length:"):
            length = int(line.split(b":", 1)[1])
    await reader.readexactly(length)
    return head


async def probe(host, port, target, connections, seconds):
    request = f"GET {target} HTTP/1.1\r\nHost: x\r\n\r\n".encode()
    latencies, failures = [], 0
    deadline = time.monotonic() + seconds

    async def one():
        nonlocal failures
        reader = writer = None
        while time.monotonic() < deadline:
            try:
                if writer is None:
                    reader, writer = await asyncio.open_connection(host, port)
                start = time.monotonic()
                writer.write(request)
                head = await read_answer(reader)
                latencies.append(time.monotonic() - start)
                if not head.startswith(b"HTTP/1.1 2"):
                    failures += 1
            except (OSError, asyncio.TimeoutError, asyncio.IncompleteReadError):
                failures += 1
                writer = None
                await asyncio.sleep(0.01)

    await asyncio.gather(*(one() for _ in range(connections)))
    latencies.sort()
    if not latencies:
        print("requests 0 failures %d" % failures)
        return

    def at(share):
        return "%.2fms" % (latencies[min(int(len(latencies) * share), len(latencies) - 1)] * 1000)

    print("requests %d failures %d p50 %s p99 %s max %s" % (len(latencies), failures, at(0.5), at(0.99),
                                                              at(1.0)))


def sign_up(host, port, body):
    key = os.environ["TUMBRA_API_KEY"]
    request = urllib.request.Request(f"http://{host}:{port}/v1/accounts:signUp?key={key}",
                                     data=json.dumps(body).encode(), headers={"Content-Type": "application/json"})
    with urllib.request.urlopen(request, timeout=30) as answer:
        return json.load(answer)


async def send(host, port, request):
    """One request on a connection of its own; the answer's status, 0 when it failed."""
    try:
        reader, writer = await asyncio.open_connection(host, port)
        writer.write(request)
        await writer.drain()
        head = await read_answer(reader)
        writer.close()
        return int(head.split()[1])
    except (OSError, asyncio.TimeoutError, asyncio.IncompleteReadError, ValueError):
        return 0


def post(path, body):
    return (f"POST {path} HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
            f"Content-Length: {len(body)}\r\n\r\n").encode() + body


async def hammer(host, port, seconds, workers, request_of):
    deadline = time.monotonic() + seconds
    statuses = {}

    async def one(worker):
        n = 0
        while time.monotonic() < deadline:
            status = await send(host, port, request_of(worker, n))
            statuses[status] = statuses.get(status, 0) + 1
            if not status:
                await asyncio.sleep(0.01)
            n += 1

    await asyncio.gather(*(one(w) for w in range(workers)))
    # What the attack was answered (0: no answer), so that an attack that did not land shows.
    print("answers " + " ".join("%s:%d" % (status or "none", count) for status, count in sorted(statuses.items())))


async def signin(host, port, seconds):
    email = "victim-%d@example.com" % os.getpid()
    sign_up(host, port, {"email": email, "password": "the-right-one", "returnSecureToken": True})
    key = os.environ["TUMBRA_API_KEY"]
    body = json.dumps({"email": email, "password": "a-wrong-guess", "returnSecureToken": True}).encode()
    await hammer(host, port, seconds, 64, lambda w, n: post(f"/v1/accounts:signInWithPassword?key={key}", body))


async def quota(host, port, seconds):
    guest = sign_up(host, port, {"returnSecureToken": True})
    uid, token = guest["localId"], guest["idToken"]
    # Below the byte limit of one write, so that the limit of one record is what holds.
    blob = json.dumps("x" * 60000).encode()

    def request(worker, n):
        if worker % 2:
            return f"GET /users/{uid}.json?ns=User0&auth={token} HTTP/1.1\r\nHost: x\r\n\r\n".encode()
        put = post(f"/users/{uid}/blob{worker}-{n}.json?ns=User0&auth={token}", blob)
        return put.replace(b"POST", b"PUT", 1)

    await hammer(host, port, seconds, 8, request)


async def ranking(host, port, seconds):
    guests = [sign_up(host, port, {"returnSecureToken": True}) for _ in range(20)]
    record = json.dumps("9" * 60000 + ",1").encode()

    def request(worker, n):
        guest = guests[worker % len(guests)]
        if worker >= len(guests):
            return f"GET /ranking.json?ns=Ranking&auth={guest['idToken']} HTTP/1.1\r\nHost: x\r\n\r\n".encode()
        put = post(f"/ranking/{guest['localId']}.json?ns=Ranking&auth={guest['idToken']}", record)
        return put.replace(b"POST", b"PUT", 1)

    await hammer(host, port, seconds, 2 * len(guests), request)


def main():
    mode = sys.argv[1]
    if mode == "streams":
        host, port, target, count, seconds, ready = (sys.argv[2], int(sys.argv[3]), sys.argv[4], int(sys.argv[5]),
                                                     float(sys.argv[6]), sys.argv[7])
        asyncio.run(streams(host, port, target, count, seconds, ready))
    elif mode == "attack":
        name, host, port, seconds = sys.argv[2], sys.argv[3], int(sys.argv[4]), float(sys.argv[5])
        attacks = {"nesting": nesting, "headers": headers, "slowloris": slowloris, "signin": signin, "quota": quota,
                   "ranking": ranking}
        asyncio.run(attacks[name](host, port, seconds))
    elif mode == "probe":
        host, port, target, connections, seconds = (sys.argv[2], int(sys.argv[3]), sys.argv[4], int(sys.argv[5]),
                                                    float(sys.argv[6]))
        asyncio.run(probe(host, port, target, connections, seconds))
    else:
        raise SystemExit(__doc__)


if __name__ == "__main__":
    main()
