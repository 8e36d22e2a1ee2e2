#!/usr/bin/python3
"""Throughput and latency of the reference sync service, on loopback only.

Figures: list calls/s and text uploads/s with 50 concurrent clients on one process with SQLite,
one with PostgreSQL and two processes sharing PostgreSQL; p50/p99 of an unrelated call while
idle, during an image-upload flood and during a wrong-password flood. Every phase is bounded in
time and in requests. Each figure is printed on one line.
"""

import argparse
import asyncio
import io
import json
import os
import statistics
import struct
import subprocess
import sys
import tempfile
import time
import zlib

import aiohttp

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SERVER = os.path.join(ROOT, "server", "vexlo_server.py")
sys.path.insert(0, os.path.join(ROOT, "server", "tests"))

import pgcluster  # noqa: E402

PASSWORD = "bench password 1"
# Throughput is measured, not the guessing limits: those would refuse the floods early.
OPEN_LIMITS = ["--throttle-account", "1000000000", "--throttle-address", "1000000000",
               "--connections-per-address", "100000"]


def figure(name: str, value: float, unit: str) -> None:
    print(f"{name}: {value:.1f} {unit}", flush=True)


class Service:
    def __init__(self, folder: str, database: str = "", extra=()) -> None:
        self.mail_log = os.path.join(folder, "mail.log")
        args = ["/usr/bin/python3", SERVER, "--port", "0", "--data", os.path.join(folder, "data"),
                "--mail-log", self.mail_log] + OPEN_LIMITS + list(extra)
        if database:
            args += ["--database", database, "--database-pool", "20"]
        self.proc = subprocess.Popen(args, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                     text=True)
        self.url = ""

    def ready(self) -> "Service":
        self.url = self.proc.stdout.readline().strip()
        if not self.url.startswith("http://"):
            raise RuntimeError("the service did not start")
        return self

    def codes(self) -> dict:
        with open(self.mail_log, encoding="utf-8") as f:
            return {m["email"]: m["code"] for m in map(json.loads, f)}

    def stop(self) -> None:
        self.proc.terminate()
        try:
            self.proc.wait(timeout=15)
        except subprocess.TimeoutExpired:
            self.proc.kill()


async def _json(http, method, url, token="", **kw):
    headers = {"Authorization": f"Bearer {token}"} if token else {}
    async with http.request(method, url, headers=headers, **kw) as resp:
        body = await resp.read()
        return resp.status, body


async def make_accounts(http, services, count: int, tag: str) -> list:
    """`count` accounts; client i talks to services[i % len(services)]."""
    first = services[0]
    emails = [f"{tag}{i}@bench.example" for i in range(count)]
    await asyncio.gather(*(_json(http, "POST", first.url + "/v1/auth/register", json={
        "email": e, "password": PASSWORD, "device_name": "bench"}) for e in emails))
    codes = first.codes()
    tokens = []
    for i, e in enumerate(emails):
        _, body = await _json(http, "POST", first.url + "/v1/auth/register/verify",
                              json={"email": e, "code": codes[e]})
        tokens.append((services[i % len(services)].url, json.loads(body)["token"]))
    return tokens


async def rate(clients: list, make_request, seconds: float, max_requests: int) -> tuple:
    """Requests/s of all clients hammering together; (rate, errors)."""
    done = errors = 0
    deadline = time.monotonic() + seconds

    async def client(index: int) -> None:
        nonlocal done, errors
        n = 0
        while time.monotonic() < deadline and done < max_requests:
            status = await make_request(index, n)
            n += 1
            done += 1
            if status != 200:
                errors += 1

    start = time.monotonic()
    await asyncio.gather(*(client(i) for i in range(len(clients))))
    return done / (time.monotonic() - start), errors


async def throughput(label: str, services, clients: int, seconds: float) -> None:
    connector = aiohttp.TCPConnector(limit=0)
    async with aiohttp.ClientSession(connector=connector) as http:
        tag = "".join(c for c in label.lower() if c.isalnum())
        accounts = await make_accounts(http, services, clients, tag + "-")

        async def upload(i: int, n: int) -> int:
            url, token = accounts[i]
            payload = f"cGF5bG9hZA{i:03d}{n:06d}"
            status, _ = await _json(http, "POST", url + "/v1/clips/text", token, json={
                "encrypted_payload": payload, "encryption_nonce": "bm9uY2U=",
                "encryption_version": 1, "content_hash": payload})
            return status

        async def listing(i: int, n: int) -> int:
            url, token = accounts[i]
            status, _ = await _json(http, "GET", url + "/v1/clips?kind=&limit=50", token)
            return status

        per_s, errors = await rate(accounts, upload, seconds, 200_000)
        figure(f"text uploads/s, {clients} clients, {label}", per_s, f"req/s ({errors} errors)")
        per_s, errors = await rate(accounts, listing, seconds, 500_000)
        figure(f"list calls/s, {clients} clients, {label}", per_s, f"req/s ({errors} errors)")


def big_png(side: int) -> bytes:
    from PIL import Image
    buf = io.BytesIO()
    Image.new("RGB", (side, side), (30, 90, 160)).save(buf, "PNG", compress_level=1)
    return buf.getvalue()


def numbered_png(png: bytes, n: int) -> bytes:
    """The same picture with a text chunk making its bytes (and content hash) unique."""
    data = b"n\0" + str(n).encode()
    chunk = struct.pack(">I", len(data)) + b"tEXt" + data + struct.pack(
        ">I", zlib.crc32(b"tEXt" + data) & 0xFFFFFFFF)
    return png[:33] + chunk + png[33:]


async def latency_under(label: str, service: Service, flood, seconds: float) -> None:
    async with aiohttp.ClientSession(connector=aiohttp.TCPConnector(limit=0)) as http:
        tag = "".join(c for c in label.lower() if c.isalnum())[:12]
        (url, token), = await make_accounts(http, [service], 1, "probe" + tag + "-")
        stop = asyncio.Event()
        flooders = [asyncio.create_task(f(http, stop)) for f in flood]
        samples = []
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline and len(samples) < 20_000:
            t0 = time.perf_counter()
            await _json(http, "GET", url + "/v1/devices", token)
            samples.append((time.perf_counter() - t0) * 1000)
            await asyncio.sleep(0.005)
        stop.set()
        await asyncio.gather(*flooders, return_exceptions=True)
    samples.sort()
    p99 = samples[min(len(samples) - 1, int(len(samples) * 0.99))]
    figure(f"unrelated call p50, {label}", statistics.median(samples), "ms")
    figure(f"unrelated call p99, {label}", p99, f"ms ({len(samples)} calls)")


async def latency(folder: str, seconds: float, side: int) -> None:
    service = Service(os.path.join(folder, "latency"), extra=[
        "--max-image-bytes", str(200 << 20), "--image-quota-bytes", str(1 << 40)]).ready()
    try:
        await latency_under("idle", service, [], seconds)
        png = big_png(side)
        async with aiohttp.ClientSession() as http:
            (url, token), = await make_accounts(http, [service], 1, "flood-")
        counter = iter(range(10 ** 9))
        uploaded = []

        async def image_flooder(http, stop) -> None:
            while not stop.is_set():
                form = aiohttp.FormData()
                form.add_field("file", numbered_png(png, next(counter)), filename="big.png")
                status, _ = await _json(http, "POST", url + "/v1/clips/file", token, data=form)
                uploaded.append(status)

        await latency_under(f"4 uploaders of {side * side / 1e6:.0f}-megapixel PNGs", service,
                            [image_flooder] * 4, seconds)
        figure("images uploaded during that flood", len(uploaded),
               f"({sum(s != 200 for s in uploaded)} refused)")
        tries = []

        async def password_flooder(http, stop) -> None:
            while not stop.is_set():
                status, _ = await _json(http, "POST", service.url + "/v1/auth/login", json={
                    "email": "flood-0@bench.example", "password": "wrong password"})
                tries.append(status)

        await latency_under("50 clients flooding wrong passwords", service,
                            [password_flooder] * 50, seconds)
        figure("wrong passwords tried during that flood", len(tries), "")
    finally:
        service.stop()


async def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--seconds", type=float, default=3.0, help="length of each phase")
    parser.add_argument("--clients", type=int, default=50)
    parser.add_argument("--image-side", type=int, default=8000, help="PNG side in pixels")
    args = parser.parse_args()
    print(f"# server_bench on {os.cpu_count()} cores", flush=True)
    with tempfile.TemporaryDirectory(prefix="vexlo-bench-") as folder:
        one = Service(os.path.join(folder, "sqlite")).ready()
        try:
            await throughput("1 process, SQLite", [one], args.clients, args.seconds)
        finally:
            one.stop()
        if pgcluster.binaries() and pgcluster.asyncpg_available():
            cluster = pgcluster.PgCluster().start()
            try:
                database = await cluster.new_database()
                one = Service(os.path.join(folder, "pg1"), database).ready()
                try:
                    await throughput("1 process, PostgreSQL", [one], args.clients, args.seconds)
                finally:
                    one.stop()
                database = await cluster.new_database()
                two = [Service(os.path.join(folder, "pg2"), database) for _ in range(2)]
                try:
                    for s in two:
                        s.ready()
                    await throughput("2 processes, PostgreSQL", two, args.clients, args.seconds)
                finally:
                    for s in two:
                        s.stop()
            finally:
                cluster.stop()
        else:
            print("# PostgreSQL figures skipped: postgresql-15 or python3-asyncpg missing")
        await latency(folder, args.seconds, args.image_side)


if __name__ == "__main__":
    asyncio.run(main())
