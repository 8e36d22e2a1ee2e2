"""Several service processes on one PostgreSQL database and one shared data folder: a client on
each, realtime notices crossing between them, and one sequence per account under concurrent
uploads."""

import asyncio
import json
import os
import subprocess

import aiohttp
import pytest

from harness import (PASSWORD, WAIT, Server, asynctest, b64url_key, database_for_test,
                     next_message, png_bytes)

SERVER = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                      "vexlo_server.py")

pytestmark = pytest.mark.engines("postgresql")


class Process:
    def __init__(self, tmp_path, database: str) -> None:
        self.mail_log = tmp_path / "mail.log"
        self.proc = subprocess.Popen(
            ["/usr/bin/python3", SERVER, "--port", "0", "--data", str(tmp_path / "data"),
             "--mail-log", str(self.mail_log), "--database", database, "--enable-test-hooks"],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.url = ""

    async def ready(self) -> "Process":
        loop = asyncio.get_running_loop()
        line = await asyncio.wait_for(loop.run_in_executor(None, self.proc.stdout.readline), 30)
        assert line.startswith("http://"), line
        self.url = line.strip()
        return self

    def stop(self) -> None:
        self.proc.terminate()
        try:
            assert self.proc.wait(timeout=10) == 0
        finally:
            if self.proc.poll() is None:
                self.proc.kill()


class Client:
    def __init__(self, http, process: Process) -> None:
        self.http = http
        self.process = process
        self.token = ""
        self.device_id = ""

    async def call(self, method: str, path: str, expect: int = 200, **kwargs):
        headers = {"Authorization": f"Bearer {self.token}"} if self.token else {}
        async with self.http.request(method, self.process.url + path, headers=headers,
                                     **kwargs) as resp:
            body = await resp.json()
            assert resp.status == expect, (method, path, resp.status, body)
            return body

    def last_code(self, email: str) -> str:
        lines = self.process.mail_log.read_text().splitlines()
        return [json.loads(x) for x in lines if json.loads(x)["email"] == email][-1]["code"]

    async def register(self, email: str) -> None:
        await self.call("POST", "/v1/auth/register", 202, json={
            "email": email, "password": PASSWORD, "device_name": "PC", "device_key": "pc",
            "encryption_key": b64url_key(b"k" * 32)})
        body = await self.call("POST", "/v1/auth/register/verify", 201,
                               json={"email": email, "code": self.last_code(email)})
        self.token, self.device_id = body["token"], body["device_id"]

    async def login(self, email: str, device: str) -> None:
        body = await self.call("POST", "/v1/auth/login", json={
            "email": email, "password": PASSWORD, "device_name": device, "device_key": device})
        self.token, self.device_id = body["token"], body["device_id"]

    async def text(self, payload: str) -> dict:
        return await self.call("POST", "/v1/clips/text", json={
            "encrypted_payload": payload, "encryption_nonce": "bm9uY2U=",
            "encryption_version": 1, "content_hash": payload[:100] + str(len(payload))})

    async def socket(self):
        return await self.http.ws_connect(f"{self.process.url}/v1/ws?token={self.token}")


async def _two_processes(tmp_path):
    database = await database_for_test()
    # Started together: both migrate the fresh database, one after the other.
    processes = [Process(tmp_path, database), Process(tmp_path, database)]
    try:
        for p in processes:
            await p.ready()
    except BaseException:
        for p in processes:
            p.stop()
        raise
    return processes


async def _next(ws) -> dict:
    msg = await ws.receive(timeout=WAIT)
    assert msg.type == aiohttp.WSMsgType.TEXT, msg
    return json.loads(msg.data)


@asynctest
async def test_realtime_notices_cross_between_processes(tmp_path):
    first, second = await _two_processes(tmp_path)
    try:
        async with aiohttp.ClientSession() as http:
            a, b = Client(http, first), Client(http, second)
            await a.register("scale@example.com")
            await b.login("scale@example.com", "phone")
            ws_a, ws_b = await a.socket(), await b.socket()
            rec = await a.text("c21hbGw=")
            assert await _next(ws_b) == rec and await _next(ws_a) == rec
            # Larger than a notification can carry.
            big = await b.text("QUJD" * 10_000)
            assert await _next(ws_a) == big and await _next(ws_b) == big
            await b.call("PATCH", f"/v1/clips/{rec['id']}/favorite",
                         json={"favorite": True, "hotkey": "Ctrl+1"})
            note = await _next(ws_a)
            assert note["type"] == "favorite_changed" and note["source_device_id"] == b.device_id
            await _next(ws_b)
            # Disconnecting the phone through the first process closes its socket on the second.
            await a.call("DELETE", f"/v1/devices/{b.device_id}")
            msg = await ws_b.receive(timeout=WAIT)
            assert msg.type == aiohttp.WSMsgType.CLOSE and msg.data == 4001, msg
            await b.call("GET", "/v1/devices", 401)
            await ws_a.close()
    finally:
        first.stop()
        second.stop()


@asynctest
async def test_concurrent_uploads_through_both_processes_get_distinct_sequences(tmp_path):
    first, second = await _two_processes(tmp_path)
    try:
        async with aiohttp.ClientSession() as http:
            a, b = Client(http, first), Client(http, second)
            await a.register("seq@example.com")
            await b.login("seq@example.com", "phone")
            ws = await a.socket()
            uploads = [dev.text(f"{name}{i:03d}") for i in range(40)
                       for dev, name in ((a, "YQ"), (b, "Yg"))]
            records = await asyncio.gather(*uploads)
            sequences = [r["server_sequence"] for r in records]
            assert sorted(sequences) == list(range(1, 81))
            page = await a.call("GET", "/v1/clips?kind=&limit=200")
            assert sorted(c["server_sequence"] for c in page) == list(range(1, 81))
            pushed = {(await _next(ws))["id"] for _ in range(80)}
            assert pushed == {r["id"] for r in records}
            await ws.close()
    finally:
        first.stop()
        second.stop()


@asynctest
async def test_a_lost_listener_is_made_again(tmp_path):
    database = await database_for_test()
    async with Server(tmp_path, database_url=database) as one, \
            Server(tmp_path, database_url=database, listen_check_interval=0.05) as two:
        a = await one.register("listen@example.com")
        b = await two.login("listen@example.com")
        ws_b = await two.socket(b)
        lost = two.state.db._listener.get_server_pid()
        await one.state.db.run("SELECT pg_terminate_backend(?)", (lost,))

        async def listening_again() -> None:
            while not (two.state.db.listening()
                       and two.state.db._listener.get_server_pid() != lost):
                await asyncio.sleep(0.01)
        await asyncio.wait_for(listening_again(), WAIT)
        _, rec = await one.text(a, "YWdhaW4=")
        assert (await next_message(ws_b))["id"] == rec["id"]
        await ws_b.close()


@asynctest
async def test_the_same_content_through_both_processes_is_one_clip(tmp_path):
    first, second = await _two_processes(tmp_path)
    try:
        async with aiohttp.ClientSession() as http:
            a, b = Client(http, first), Client(http, second)
            await a.register("once@example.com")
            await b.login("once@example.com", "phone")
            png = png_bytes((50, 40))

            async def image(dev) -> dict:
                form = aiohttp.FormData()
                form.add_field("file", png, filename="same.png")
                form.add_field("created_at", "2026-12-20T10:00:00+00:00")
                return await dev.call("POST", "/v1/clips/file", data=form)

            texts = await asyncio.gather(*(dev.text("c2FtZQ==") for dev in (a, b) * 10))
            images = await asyncio.gather(*(image(dev) for dev in (a, b) * 5))
            assert len({r["id"] for r in texts}) == 1 and len({r["id"] for r in images}) == 1
            page = await a.call("GET", "/v1/clips?kind=&limit=200")
            assert len(page) == 2
            stored = [p for p in (tmp_path / "data" / "files").rglob("*") if p.is_file()]
            assert sorted(p.parent.name == "thumbnails" for p in stored) == [False, True]
    finally:
        first.stop()
        second.stop()
