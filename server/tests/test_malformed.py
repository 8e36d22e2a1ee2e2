"""Hostile and broken requests get a 4xx reply with a JSON `detail` and change nothing."""

import json
import os
from datetime import datetime, timezone

import aiohttp

from harness import PASSWORD, Server, asynctest, next_message, png_bytes

BOUNDARY = "XyZzY"


def _multipart(*parts, close=True) -> bytes:
    out = b""
    for headers, body in parts:
        out += f"--{BOUNDARY}\r\n{headers}\r\n\r\n".encode() + body + b"\r\n"
    if close:
        out += f"--{BOUNDARY}--\r\n".encode()
    return out


FILE_PART = ('Content-Disposition: form-data; name="file"; filename="a.png"', png_bytes())
MP_TYPE = {"Content-Type": f"multipart/form-data; boundary={BOUNDARY}"}

JSON_CASES = [
    ("POST", "/v1/clips/text", b"{not json"),
    ("POST", "/v1/clips/text", b"[1, 2]"),
    ("POST", "/v1/clips/text", b'"text"'),
    ("POST", "/v1/clips/text", b"\xff\xfe{}"),
    ("POST", "/v1/clips/text", b"{}"),
    ("POST", "/v1/clips/text", json.dumps({"text": "plain", "category": "other"}).encode()),
    ("POST", "/v1/clips/text", json.dumps({"encrypted_payload": 5,
                                           "encryption_nonce": "x"}).encode()),
    ("POST", "/v1/clips/text", json.dumps({"encrypted_payload": "eA==", "encryption_nonce": "x",
                                           "favorite": "yes"}).encode()),
    ("POST", "/v1/clips/text", json.dumps({"encrypted_payload": "eA==", "encryption_nonce": "x",
                                           "encryption_version": "1"}).encode()),
    ("POST", "/v1/clips/availability", json.dumps({"ids": "abc"}).encode()),
    ("POST", "/v1/clips/availability", json.dumps({"ids": [1, 2]}).encode()),
    ("POST", "/v1/clips/availability", json.dumps({"ids": ["x"] * 501}).encode()),
    ("PATCH", "/v1/account/settings", json.dumps({"auto_evict_images": "true"}).encode()),
    ("PATCH", "/v1/account/settings", json.dumps({"is_admin": True}).encode()),
    ("PATCH", "/v1/account/settings", b"{}"),
    ("PATCH", "/v1/account/encryption-key", json.dumps({"encryption_key": "short"}).encode()),
    ("PATCH", "/v1/account/encryption-key",
     json.dumps({"encryption_key": "QUFB" * 11}).encode()),
    ("POST", "/v1/diagnostics/error", json.dumps({"message": ["x"]}).encode()),
    ("POST", "/v1/auth/login", b"\x00\x01"),
    ("POST", "/v1/auth/register", json.dumps({"email": ["a@b"], "password": "12345678"}).encode()),
    ("POST", "/v1/auth/register/verify", json.dumps({"email": "a@b.c", "code": 123456}).encode()),
    # Text no database can store: NUL (PostgreSQL) and a lone surrogate (not UTF-8).
    ("POST", "/v1/diagnostics/error", json.dumps({"message": "a\u0000b"}).encode()),
    ("POST", "/v1/clips/text", json.dumps({"encrypted_payload": "eA==", "encryption_nonce": "x",
                                           "content_hash": "\ud800"}).encode()),
    ("PATCH", "/v1/clips/x/favorite", json.dumps({"favorite": True,
                                                  "hotkey": "Ctrl+\u0000"}).encode()),
    # Nesting deeper than the parser's stack.
    ("POST", "/v1/clips/text", b"[" * 100_000 + b"]" * 100_000),
    ("POST", "/v1/clips/availability", b'{"ids": ' + b'{"a": ' * 100_000 + b"1" + b"}" * 100_001),
]

MULTIPART_CASES = [
    ("not multipart", {"Content-Type": "application/json"}, b"{}"),
    ("no boundary", {"Content-Type": "multipart/form-data"}, _multipart(FILE_PART)),
    ("no file part", MP_TYPE, _multipart(('Content-Disposition: form-data; name="favorite"',
                                          b"true"))),
    ("two file parts", MP_TYPE, _multipart(FILE_PART, FILE_PART)),
    ("truncated", MP_TYPE, _multipart(FILE_PART, close=False)[:-40]),
    ("garbage", MP_TYPE, b"\x00" * 500),
    ("huge field", MP_TYPE, _multipart(FILE_PART, ('Content-Disposition: form-data; '
                                                   'name="category"', b"x" * 5000))),
    ("not an image", MP_TYPE, _multipart(('Content-Disposition: form-data; name="file"; '
                                          'filename="a.png"', b"<html>not png</html>"))),
    ("empty image", MP_TYPE, _multipart(('Content-Disposition: form-data; name="file"; '
                                         'filename="a.png"', b""))),
]

QUERY_CASES = [
    "/v1/clips?kind=images", "/v1/clips?limit=0", "/v1/clips?limit=abc", "/v1/clips?limit=-5",
    "/v1/clips?offset=-1", "/v1/clips?before_at=yesterday&before_sequence=3",
    "/v1/clips?before_at=2026-12-20T10:00:00%2B00:00&before_sequence=x",
]


@asynctest
async def test_broken_requests_are_refused_cleanly(tmp_path):
    async with Server(tmp_path) as srv:
        a = await srv.register("m@example.com")
        for method, path, raw in JSON_CASES:
            status, body = await srv.call(method, path, a.token, data=raw,
                                          headers={"Content-Type": "application/json"})
            assert 400 <= status < 500 and status != 401, (path, raw, status)
            assert isinstance(body, dict) and body["detail"], (path, raw)
        for name, headers, raw in MULTIPART_CASES:
            status, body = await srv.call("POST", "/v1/clips/file", a.token, data=raw,
                                          headers=dict(headers))
            assert status == 422, (name, status, body)
            assert isinstance(body, dict) and body["detail"], name
        for path in QUERY_CASES:
            status, body = await srv.call("GET", path, a.token)
            assert status == 422 and body["detail"], path
        status, body = await srv.call("DELETE", "/v1/clips", a.token)
        assert status == 422 and body["detail"]
        status, body = await srv.call("GET", "/v1/no/such/path", a.token)
        assert status == 404 and body["detail"]
        status, body = await srv.call("PUT", "/v1/clips/text", a.token)
        assert status == 405 and body["detail"]

        # Nothing was stored, nothing was left behind, and the service still works.
        _, clips = await srv.call("GET", "/v1/clips?kind=", a.token, expect=200)
        assert clips == []
        assert os.listdir(srv.state.tmp_dir) == []
        # The shape Qt sends: quoted boundary, raw UTF-8 file name.
        status, body = await srv.call(
            "POST", "/v1/clips/file", a.token,
            headers={"Content-Type": f'multipart/form-data; boundary="{BOUNDARY}"'},
            data=_multipart(('Content-Disposition: form-data; name="file"; '
                             'filename="снимок.png"', png_bytes()),
                            ('Content-Disposition: form-data; name="category"', b"screenshot")))
        assert status == 200 and body["category"] == "screenshot", body
        assert body["original_name"] == "снимок.png"


@asynctest
async def test_unknown_created_at_falls_back_to_now(tmp_path):
    async with Server(tmp_path) as srv:
        a = await srv.register("ts@example.com")
        for value in ("not a date", "", None, 0, "2026-13-45T99:00:00"):
            status, rec = await srv.text(a, f"eA{value}", created_at=value)
            assert status == 200, value
            now = datetime.fromtimestamp(srv.clock(), timezone.utc)
            assert rec["created_at"] == now.isoformat(), value


@asynctest
async def test_websocket_ignores_what_clients_send(tmp_path):
    async with Server(tmp_path) as srv:
        a = await srv.register("ws@example.com")
        ws = await srv.socket(a)
        await ws.send_str("{not json")
        await ws.send_bytes(b"\x00\xff")
        await ws.send_str(json.dumps({"type": "clip_deleted", "id": "x"}))
        _, rec = await srv.text(a, "eA==")
        assert await next_message(ws) == rec
        # A frame over the size limit ends only that connection.
        await ws.send_str("x" * 100_000)
        msg = await ws.receive(timeout=5)
        assert msg.type in (aiohttp.WSMsgType.CLOSE, aiohttp.WSMsgType.CLOSED)
        ws2 = await srv.socket(a)
        _, rec = await srv.text(a, "eQ==")
        assert await next_message(ws2) == rec
        await ws2.close()


@asynctest
async def test_device_names_lose_characters_no_database_can_store(tmp_path):
    async with Server(tmp_path) as srv:
        await srv.register("nul@example.com")
        _, body = await srv.call("POST", "/v1/auth/login", expect=200, json={
            "email": "nul@example.com", "password": PASSWORD, "device_name": "Tab\u0000let\ud800",
            "device_key": "tablet"})
        _, devices = await srv.call("GET", "/v1/devices", body["token"], expect=200)
        assert sorted(d["name"] for d in devices) == ["PC-1", "Tablet"]
