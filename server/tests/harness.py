"""Test harness: the service on a real loopback socket in the test's event loop, with an injected
clock, and a small client built on aiohttp."""

import asyncio
import base64
import functools
import io
import json
import os
import sys
import time
from dataclasses import dataclass

import aiohttp
from PIL import Image

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

from vexlo_service.app import start  # noqa: E402
from vexlo_service.config import Config  # noqa: E402

PASSWORD = "correct horse 1"
WAIT = 5.0  # upper bound for anything awaited; never a delay


class _Engine:
    """The storage engine tests run on; conftest.py switches it per test."""
    name = "sqlite"
    cluster = None  # pgcluster.PgCluster for "postgresql"


ENGINE = _Engine()


async def database_for_test() -> str:
    """An empty database of the current engine: "" for SQLite (in the data folder)."""
    if ENGINE.cluster is None:
        return ""
    return await ENGINE.cluster.new_database()


def asynctest(fn):
    """Runs an async test function in its own event loop (fixtures pass through)."""
    @functools.wraps(fn)
    def wrapper(*args, **kwargs):
        asyncio.run(asyncio.wait_for(fn(*args, **kwargs), 60))
    return wrapper


class FakeClock:
    def __init__(self) -> None:
        self.value = float(int(time.time()))

    def __call__(self) -> float:
        return self.value

    def advance(self, seconds: float) -> None:
        self.value += seconds


def b64url_key(raw: bytes) -> str:
    return base64.urlsafe_b64encode(raw).rstrip(b"=").decode()


def png_bytes(size=(64, 48), color=(200, 30, 30)) -> bytes:
    buf = io.BytesIO()
    Image.new("RGB", size, color).save(buf, "PNG")
    return buf.getvalue()


def token_claims(token: str) -> dict:
    head = token.split(".", 1)[0]
    return json.loads(base64.urlsafe_b64decode(head + "=" * (-len(head) % 4)))


@dataclass
class Device:
    token: str
    device_id: str
    account_id: str
    encryption_key: str
    email: str


class Server:
    def __init__(self, tmp_path, **options) -> None:
        self.clock = FakeClock()
        self.tmp_path = tmp_path
        self.config = Config(data_dir=str(tmp_path / "data"), mail_log=str(tmp_path / "mail.log"),
                             port=0, clock=self.clock, test_hooks=True, **options)

    async def __aenter__(self) -> "Server":
        if not self.config.database_url:
            self.config.database_url = await database_for_test()
        # Stopping does not wait for a refused upload's body that a client never finishes sending.
        self.runner, self.url = await start(self.config, shutdown_timeout=0.2)
        self.http = aiohttp.ClientSession()
        return self

    async def __aexit__(self, *exc) -> None:
        await self.http.close()
        await self.runner.cleanup()

    @property
    def state(self):
        return self.runner.app["state"]

    def mails(self) -> list:
        try:
            with open(self.config.mail_log, encoding="utf-8") as f:
                return [json.loads(line) for line in f if line.strip()]
        except FileNotFoundError:
            return []

    def last_code(self, email: str, purpose: str = "verify") -> str:
        codes = [m["code"] for m in self.mails() if m["email"] == email and m["purpose"] == purpose]
        assert codes, f"no {purpose} mail for {email}"
        return codes[-1]

    async def call(self, method: str, path: str, token=None, expect=None, **kwargs):
        headers = kwargs.pop("headers", {})
        if token is not None:
            headers["Authorization"] = f"Bearer {token}"
        async with self.http.request(method, self.url + path, headers=headers, **kwargs) as resp:
            raw = await resp.read()
            status = resp.status
            ctype = resp.content_type
        body = json.loads(raw) if ctype == "application/json" else raw
        if expect is not None:
            assert status == expect, f"{method} {path}: {status} {body!r}"[:500]
        return status, body

    async def register(self, email: str, password: str = PASSWORD, device: str = "PC-1",
                       key: bytes = b"k" * 32) -> Device:
        await self.call("POST", "/v1/auth/register", expect=202, json={
            "email": email, "password": password, "device_name": device,
            "device_key": device.lower(), "platform": "windows",
            "encryption_key": b64url_key(key)})
        _, body = await self.call("POST", "/v1/auth/register/verify", expect=201,
                                  json={"email": email, "code": self.last_code(email)})
        return self._device(body, email)

    async def login(self, email: str, password: str = PASSWORD, device: str = "PC-2",
                    key: bytes = b"z" * 32, platform: str = "windows") -> Device:
        _, body = await self.call("POST", "/v1/auth/login", expect=200, json={
            "email": email, "password": password, "device_name": device,
            "device_key": device.lower(), "platform": platform,
            "encryption_key": b64url_key(key)})
        return self._device(body, email)

    @staticmethod
    def _device(body: dict, email: str) -> Device:
        claims = token_claims(body["token"])
        return Device(body["token"], claims["d"], claims["u"], body["encryption_key"], email)

    async def text(self, dev: Device, payload: str = "Y2lwaGVy", content_hash: str = "", **extra):
        body = {"encrypted_payload": payload, "encryption_nonce": "bm9uY2Vub25jZTEy",
                "encryption_version": 1, "content_hash": content_hash or payload,
                "favorite": False, "category": "other", **extra}
        return await self.call("POST", "/v1/clips/text", dev.token, json=body)

    async def media(self, dev: Device, kind: str, data: bytes, name: str = "pic.png",
                    favorite: bool = False, category: str = "other", created_at=None):
        form = aiohttp.FormData(quote_fields=False)
        form.add_field("file", data, filename=name, content_type="application/octet-stream")
        if kind == "file":
            form.add_field("category", category)
        form.add_field("favorite", "true" if favorite else "false")
        if created_at:
            form.add_field("created_at", created_at)
        return await self.call("POST", f"/v1/clips/{kind}", dev.token, data=form)

    async def socket(self, dev: Device):
        return await self.http.ws_connect(f"{self.url}/v1/ws?token={dev.token}")


async def next_message(ws) -> dict:
    msg = await asyncio.wait_for(ws.receive(), WAIT)
    assert msg.type == aiohttp.WSMsgType.TEXT, msg
    return json.loads(msg.data)
