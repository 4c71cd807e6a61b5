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
      "ranking" (20 guests writing oversized ranking records while others read the board), and
      the nine patterns of one guest or of no account at all: "bodies" (300 connections holding a
      1 MiB PUT one byte short), "unread" (a guest at its quota, 1,000 connections asking for its
      record with a query and never reading), "nested" (10 guests, 30 unread listeners each at
      nested places of their record, writing 60 kB texts), "slots" (one guest opening 10,000
      listeners on Ranking, then 6,400 on TestRanking), "farm" (210 guests from 7 addresses, each
      filling its quota), "sorted" (16 clients looping a sorted query of the board), "analytics"
      (8 clients posting 0.76 MB batches), "held" (10,000 connections, each holding 30 kB of an
      unfinished header) and "storm" (wrong passwords from 200 addresses). The ones with accounts
      sign up with the key in the environment variable TUMBRA_API_KEY.
  server_clients.py honest NAME HOST PORT SECONDS
      one honest player beside an attack: signs up (or, for "storm", signs in with the right
      password), then in turn writes its user record, opens a listener and waits for its first
      event; prints how many of these succeeded.
  server_clients.py listeners HOST PORT TARGET COUNT SECONDS READY
      as streams, but the listeners never read after their first head (for writers beside them).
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
    answered = False
    try:
        while b"\r\n\r\n" not in head:
            chunk = await asyncio.wait_for(reader.read(4096), timeout=30)
            if not chunk:
                raise ConnectionResetError("closed before its head")
            head += chunk
        # The first event may come in the same read as the head.
        head, _, data = head.partition(b"\r\n\r\n")
        answered = True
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
        if not answered:
            # Closed or silent before its head: a stream that did not open.
            counts["failed"] += 1
            settled(counts, total, ready)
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
                    # From an address of its own: the attacks come from 127.0.0.1, and an honest
                    # client is not the attacker's neighbour.
                    reader, writer = await connect_from(host, port, "127.0.9.8")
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


async def connect_from(host, port, source=None):
    return await asyncio.open_connection(host, port, local_addr=(source, 0) if source else None)


async def hold_many(count, opener, seconds):
    """Opens `count` connections with `opener` (which returns the writer or None) and keeps them."""
    writers = []
    for i in range(count):
        try:
            writer = await opener(i)
            if writer is not None:
                writers.append(writer)
        except (OSError, asyncio.TimeoutError, asyncio.IncompleteReadError):
            pass
        if i % 200 == 199:
            await asyncio.sleep(0.01)
    await asyncio.sleep(seconds)
    for writer in writers:
        writer.close()
    print("held %d of %d" % (len(writers), count))


async def bodies(host, port, seconds):
    async def open_one(i):
        reader, writer = await asyncio.open_connection(host, port)
        writer.write(b"PUT /open/%d.json?ns=Common HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
                     b"Content-Length: 1048576\r\n\r\n" % i)
        writer.write(b"1" * (1048576 - 1))
        try:
            await asyncio.wait_for(writer.drain(), timeout=1)
        except asyncio.TimeoutError:
            pass
        return writer

    await hold_many(300, open_one, seconds)


def fill_record(host, port, guest, ns="User0", pieces=4):
    """Writes 60 kB texts into the guest's record until its quota refuses them."""
    blob = json.dumps("x" * 60000).encode()
    for i in range(pieces):
        request = urllib.request.Request(
            f"http://{host}:{port}/users/{guest['localId']}/b{i}.json?ns={ns}&auth={guest['idToken']}&print=silent",
            data=blob, method="PUT")
        try:
            urllib.request.urlopen(request, timeout=30).close()
        except OSError:
            break


async def unread(host, port, seconds):
    guest = sign_up(host, port, {"returnSecureToken": True})
    fill_record(host, port, guest)
    target = f"/users/{guest['localId']}.json?ns=User0&auth={guest['idToken']}&orderBy=%22%24key%22"

    async def open_one(i):
        reader, writer = await asyncio.open_connection(host, port)
        writer.write(f"GET {target}&limitToFirst={10 + i % 50} HTTP/1.1\r\nHost: x\r\n\r\n".encode())
        return writer

    await hold_many(1000, open_one, seconds)


async def nested(host, port, seconds):
    guests = [sign_up(host, port, {"returnSecureToken": True}) for _ in range(10)]
    writers = []
    for guest in guests:
        path = f"/users/{guest['localId']}"
        for depth in range(30):
            try:
                reader, writer = await asyncio.open_connection(host, port)
                writer.write(f"GET {path}.json?ns=User0&auth={guest['idToken']} HTTP/1.1\r\nHost: x\r\n"
                             "Accept: text/event-stream\r\n\r\n".encode())
                writers.append(writer)
            except OSError:
                pass
            path += "/n"
    blob = json.dumps({"n": {"n": "y" * 60000}}).encode()
    deadline = time.monotonic() + seconds
    statuses = {}
    while time.monotonic() < deadline:
        for guest in guests:
            put = post(f"/users/{guest['localId']}.json?ns=User0&auth={guest['idToken']}&print=silent", blob)
            status = await send(host, port, put.replace(b"POST", b"PUT", 1))
            statuses[status] = statuses.get(status, 0) + 1
    for writer in writers:
        writer.close()
    print("answers " + " ".join("%s:%d" % (k or "none", v) for k, v in sorted(statuses.items())))


async def slots(host, port, seconds):
    guest = sign_up(host, port, {"returnSecureToken": True})
    opened = {"Ranking": 0, "TestRanking": 0}

    async def open_on(ns):
        async def open_one(i):
            reader, writer = await asyncio.open_connection(host, port)
            writer.write(f"GET /ranking.json?ns={ns}&auth={guest['idToken']} HTTP/1.1\r\nHost: x\r\n"
                         "Accept: text/event-stream\r\n\r\n".encode())
            head = await asyncio.wait_for(reader.readuntil(b"\r\n\r\n"), timeout=10)
            if head.startswith(b"HTTP/1.1 200"):
                opened[ns] += 1
            return writer
        return open_one

    await asyncio.gather(hold_many(10000, await open_on("Ranking"), seconds),
                         hold_many(6400, await open_on("TestRanking"), seconds))
    print("listeners opened %d on Ranking, %d on TestRanking" % (opened["Ranking"], opened["TestRanking"]))


async def farm(host, port, seconds):
    guests, refused = [], 0
    for i in range(210):
        source = "127.0.0.%d" % (2 + i % 7)
        key = os.environ["TUMBRA_API_KEY"]
        body = json.dumps({"returnSecureToken": True}).encode()
        status = 0
        try:
            reader, writer = await connect_from(host, port, source)
            writer.write(post(f"/v1/accounts:signUp?key={key}", body))
            await writer.drain()
            head = await asyncio.wait_for(reader.readuntil(b"\r\n\r\n"), timeout=30)
            length = int([l for l in head.split(b"\r\n") if l.lower().startswith(b"content-length:")][0].split(b":")[1])
            answer = json.loads(await reader.readexactly(length))
            writer.close()
            status = int(head.split()[1])
            if status == 200:
                guests.append(answer)
        except (OSError, asyncio.TimeoutError, ValueError, IndexError, asyncio.IncompleteReadError):
            pass
        refused += status != 200
    loop = asyncio.get_running_loop()
    await asyncio.gather(*(loop.run_in_executor(None, fill_record, host, port, g, "User%d" % (n % 10))
                           for n, g in enumerate(guests)))
    print("guests %d (refused %d)" % (len(guests), refused))
    await asyncio.sleep(max(seconds - 2, 0))


async def sorted_board(host, port, seconds):
    guest = sign_up(host, port, {"returnSecureToken": True})
    target = f"/ranking.json?ns=Ranking&auth={guest['idToken']}&orderBy=%22%24value%22&limitToLast=100"
    request = f"GET {target} HTTP/1.1\r\nHost: x\r\n\r\n".encode()
    await hammer(host, port, seconds, 16, lambda w, n: request)


async def analytics(host, port, seconds):
    now = int(time.time() * 1000)
    # Typed parameters as the game sends them; 500 events of about 1.5 kB: a 0.76 MB batch.
    events = [{"name": "ingame_end", "timeMillis": now,
               "params": dict({"score": {"long": i}, "bestScore": {"long": i}},
                              **{"p%d" % k: {"string": "n" * 90} for k in range(13)})} for i in range(500)]

    def request(worker, n):
        body = json.dumps({"appInstanceId": "bench-%d-%d" % (worker, n), "events": events}).encode()
        return post("/analytics/v1/batch", body)

    await hammer(host, port, seconds, 8, request)


async def held(host, port, seconds):
    async def open_one(i):
        reader, writer = await asyncio.open_connection(host, port)
        writer.write(b"GET /time HTTP/1.1\r\nHost: x\r\nX-Pad: " + b"a" * 30000)
        return writer

    await hold_many(10000, open_one, seconds)


async def storm(host, port, seconds):
    # Each address guesses at accounts of its own, so that no account's limit is what holds.
    key = os.environ["TUMBRA_API_KEY"]
    deadline = time.monotonic() + seconds
    statuses = {}

    async def one(n):
        source = "127.0.%d.%d" % (1 + n // 250, 1 + n % 250)
        body = json.dumps({"email": "storm-%d@example.com" % n, "password": "a-wrong-guess",
                           "returnSecureToken": True}).encode()
        while time.monotonic() < deadline:
            status = 0
            try:
                reader, writer = await connect_from(host, port, source)
                writer.write(post(f"/v1/accounts:signInWithPassword?key={key}", body))
                await writer.drain()
                status = int((await read_answer(reader)).split()[1])
                writer.close()
            except (OSError, asyncio.TimeoutError, ValueError, asyncio.IncompleteReadError):
                await asyncio.sleep(0.01)
            statuses[status] = statuses.get(status, 0) + 1

    await asyncio.gather(*(one(n) for n in range(int(os.environ.get("STORM_ADDRESSES", "200")))))
    print("answers " + " ".join("%s:%d" % (k or "none", v) for k, v in sorted(statuses.items())))


async def honest(name, host, port, seconds):
    """An honest player's operations beside an attack, each counted as it succeeds or not."""
    key = os.environ["TUMBRA_API_KEY"]
    done = {"ok": 0, "tried": 0}
    deadline = time.monotonic() + seconds
    source = "127.0.9.9"
    # Signed up from its own address, as a player is: the attacker's address may be at its share.
    reader, writer = await connect_from(host, port, source)
    writer.write(post(f"/v1/accounts:signUp?key={key}", json.dumps({"returnSecureToken": True}).encode()))
    await writer.drain()
    head = await asyncio.wait_for(reader.readuntil(b"\r\n\r\n"), timeout=30)
    length = int([l for l in head.split(b"\r\n") if l.lower().startswith(b"content-length:")][0].split(b":")[1])
    account = json.loads(await reader.readexactly(length))
    writer.close()

    async def request(raw):
        reader, writer = await connect_from(host, port, source)
        writer.write(raw)
        await writer.drain()
        head = await read_answer(reader)
        writer.close()
        return int(head.split()[1])

    async def step(i):
        if name == "storm":
            body = json.dumps({"email": os.environ["TUMBRA_STORM_EMAIL"], "password": "the-right-one",
                               "returnSecureToken": True}).encode()
            return await request(post(f"/v1/accounts:signInWithPassword?key={key}", body)) == 200
        if i % 2 == 0:
            # A player writes its own user record; the board is the verifier's to write.
            put = post(f"/users/{account['localId']}/state/bestScore.json?ns=TestUser&auth={account['idToken']}"
                       "&print=silent", json.dumps(i).encode())
            return await request(put.replace(b"POST", b"PUT", 1)) in (200, 204)
        reader, writer = await connect_from(host, port, source)
        writer.write(f"GET /ranking/{account['localId']}.json?ns=Ranking&auth={account['idToken']} HTTP/1.1\r\n"
                     "Host: x\r\nAccept: text/event-stream\r\n\r\n".encode())
        data = b""
        while b"event: put" not in data or b"\n\n" not in data[data.find(b"event: put"):]:
            chunk = await asyncio.wait_for(reader.read(65536), timeout=5)
            if not chunk:
                break
            data += chunk
        writer.close()
        return data.startswith(b"HTTP/1.1 200") and b"event: put" in data

    i = 0
    while time.monotonic() < deadline or i == 0:
        done["tried"] += 1
        try:
            done["ok"] += 1 if await asyncio.wait_for(step(i), timeout=10) else 0
        except (OSError, asyncio.TimeoutError, ValueError, asyncio.IncompleteReadError):
            pass
        i += 1
        # A player signs in now and then; at this pace the sign-in limits never refuse it.
        await asyncio.sleep(2 if name == "storm" else 0.1)
    print("honest %d of %d" % (done["ok"], done["tried"]))


async def listeners(host, port, target, count, seconds, ready):
    async def open_one(i):
        reader, writer = await asyncio.open_connection(host, port)
        writer.write(f"GET {target} HTTP/1.1\r\nHost: x\r\nAccept: text/event-stream\r\n\r\n".encode())
        await asyncio.wait_for(reader.readuntil(b"\r\n\r\n"), timeout=30)
        return writer

    writers = []
    for i in range(count):
        try:
            writers.append(await open_one(i))
        except (OSError, asyncio.TimeoutError, asyncio.IncompleteReadError):
            pass
    open(ready, "w").close()
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline and not os.path.exists(ready + ".stop"):
        await asyncio.sleep(0.2)
    for writer in writers:
        writer.close()
    print("listeners %d of %d" % (len(writers), count))


def main():
    mode = sys.argv[1]
    if mode == "streams":
        host, port, target, count, seconds, ready = (sys.argv[2], int(sys.argv[3]), sys.argv[4], int(sys.argv[5]),
                                                     float(sys.argv[6]), sys.argv[7])
        asyncio.run(streams(host, port, target, count, seconds, ready))
    elif mode == "attack":
        name, host, port, seconds = sys.argv[2], sys.argv[3], int(sys.argv[4]), float(sys.argv[5])
        attacks = {"nesting": nesting, "headers": headers, "slowloris": slowloris, "signin": signin, "quota": quota,
                   "ranking": ranking, "bodies": bodies, "unread": unread, "nested": nested, "slots": slots,
                   "farm": farm, "sorted": sorted_board, "analytics": analytics, "held": held, "storm": storm}
        asyncio.run(attacks[name](host, port, seconds))
    elif mode == "honest":
        name, host, port, seconds = sys.argv[2], sys.argv[3], int(sys.argv[4]), float(sys.argv[5])
        asyncio.run(honest(name, host, port, seconds))
    elif mode == "listeners":
        host, port, target, count, seconds, ready = (sys.argv[2], int(sys.argv[3]), sys.argv[4], int(sys.argv[5]),
                                                     float(sys.argv[6]), sys.argv[7])
        asyncio.run(listeners(host, port, target, count, seconds, ready))
    elif mode == "probe":
        host, port, target, connections, seconds = (sys.argv[2], int(sys.argv[3]), sys.argv[4], int(sys.argv[5]),
                                                    float(sys.argv[6]))
        asyncio.run(probe(host, port, target, connections, seconds))
    else:
        raise SystemExit(__doc__)


if __name__ == "__main__":
    main()
