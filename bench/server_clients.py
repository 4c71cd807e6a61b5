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
      connect and send nothing).
"""
import asyncio
import os
import sys
import time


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
        if not head.startswith(b"HTTP/1.1 200"):
            counts["refused"] += 1
            settled(counts, total, ready)
            return
        counts["open"] += 1
        first = False
        while time.monotonic() < deadline:
            left = deadline - time.monotonic()
            data = await asyncio.wait_for(reader.read(65536), timeout=max(left, 0.01))
            if not data:
                break
            counts["events"] += data.count(b"event: put") + data.count(b"event: patch")
            if not first and counts["events"]:
                head += data
                if b"\n\n" in head[head.find(b"event: put"):]:
                    first = True
                    counts["first"] += 1
                    settled(counts, total, ready)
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


def main():
    mode = sys.argv[1]
    if mode == "streams":
        host, port, target, count, seconds, ready = (sys.argv[2], int(sys.argv[3]), sys.argv[4], int(sys.argv[5]),
                                                     float(sys.argv[6]), sys.argv[7])
        asyncio.run(streams(host, port, target, count, seconds, ready))
    elif mode == "attack":
        name, host, port, seconds = sys.argv[2], sys.argv[3], int(sys.argv[4]), float(sys.argv[5])
        asyncio.run({"nesting": nesting, "headers": headers, "slowloris": slowloris}[name](host, port, seconds))
    else:
        raise SystemExit(__doc__)


if __name__ == "__main__":
    main()
