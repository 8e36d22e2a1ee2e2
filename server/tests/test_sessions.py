"""Session tokens, their checks on every call and on the websocket, and the account calls that
end or renew sessions."""

import base64
import json

import aiohttp
import pytest

from harness import PASSWORD, Server, asynctest, token_claims


def _b64(obj) -> str:
    raw = json.dumps(obj, separators=(",", ":")).encode()
    return base64.urlsafe_b64encode(raw).rstrip(b"=").decode()


def _forge(token: str, case: str) -> str:
    head, sig = token.split(".", 1)
    claims = token_claims(token)
    if case == "signature flipped":
        return head + "." + ("A" if sig[0] != "A" else "B") + sig[1:]
    if case == "payload changed":
        return _b64({**claims, "exp": claims["exp"] + 10 ** 6}) + "." + sig
    if case == "other account":
        return _b64({**claims, "u": "00000000-0000-4000-8000-000000000000"}) + "." + sig
    if case == "unsigned":
        return head
    if case == "empty signature":
        return head + "."
    if case == "garbage":
        return "not a token at all"
    if case == "non-ascii":
        return head + ".подпись"
    raise AssertionError(case)


FORGERIES = ["signature flipped", "payload changed", "other account", "unsigned",
             "empty signature", "garbage", "non-ascii"]


@asynctest
async def test_forged_tokens_get_401_on_calls_and_websocket(tmp_path):
    async with Server(tmp_path) as srv:
        a = await srv.register("forge@example.com")
        for case in FORGERIES:
            bad = _forge(a.token, case)
            status, body = await srv.call("GET", "/v1/clips?kind=", bad)
            assert status == 401 and body["detail"], case
            with pytest.raises(aiohttp.WSServerHandshakeError) as err:
                await srv.http.ws_connect(f"{srv.url}/v1/ws?token={bad}")
            assert err.value.status == 401, case
            status, _ = await srv.call("POST", "/v1/auth/refresh", json={"token": bad})
            assert status == 401, case
        await srv.call("GET", "/v1/clips?kind=", a.token, expect=200)


@asynctest
async def test_missing_or_malformed_authorization_header(tmp_path):
    async with Server(tmp_path) as srv:
        a = await srv.register("hdr@example.com")
        for headers in ({}, {"Authorization": a.token}, {"Authorization": "Basic " + a.token},
                        {"Authorization": "Bearer "}):
            status, body = await srv.call("GET", "/v1/account/limits", headers=headers)
            assert status == 401 and isinstance(body["detail"], str)
        await srv.call("GET", "/v1/account/limits",
                       headers={"Authorization": "bearer " + a.token}, expect=200)


@asynctest
async def test_expiry_refresh_and_refresh_grace(tmp_path):
    async with Server(tmp_path, token_ttl=3600, refresh_grace=600) as srv:
        a = await srv.register("exp@example.com")
        assert token_claims(a.token)["exp"] == int(srv.clock()) + 3600
        srv.clock.advance(3601)
        await srv.call("GET", "/v1/devices", a.token, expect=401)
        with pytest.raises(aiohttp.WSServerHandshakeError):
            await srv.socket(a)
        # An expired token is still refreshable for a while, for the same device.
        _, body = await srv.call("POST", "/v1/auth/refresh", json={"token": a.token}, expect=200)
        fresh = body["token"]
        assert token_claims(fresh)["d"] == a.device_id
        assert token_claims(fresh)["exp"] == int(srv.clock()) + 3600
        await srv.call("GET", "/v1/devices", fresh, expect=200)
        srv.clock.advance(3600 + 601)
        status, body = await srv.call("POST", "/v1/auth/refresh", json={"token": fresh})
        assert status == 401 and body["detail"]


@asynctest
async def test_disconnected_device_loses_token_and_socket(tmp_path):
    async with Server(tmp_path) as srv:
        a = await srv.register("rev@example.com")
        b = await srv.login("rev@example.com")
        ws_b = await srv.socket(b)
        await srv.call("DELETE", f"/v1/devices/{b.device_id}", a.token, expect=200)
        msg = await ws_b.receive(timeout=5)
        assert msg.type in (aiohttp.WSMsgType.CLOSE, aiohttp.WSMsgType.CLOSED)
        await srv.call("GET", "/v1/clips", b.token, expect=401)
        await srv.call("POST", "/v1/auth/refresh", json={"token": b.token}, expect=401)
        with pytest.raises(aiohttp.WSServerHandshakeError):
            await srv.socket(b)
        await srv.call("GET", "/v1/clips", a.token, expect=200)
        # Signing in again from that computer connects it anew.
        b2 = await srv.login("rev@example.com")
        await srv.call("GET", "/v1/clips", b2.token, expect=200)


@asynctest
async def test_logout_all_ends_every_session(tmp_path):
    async with Server(tmp_path) as srv:
        a = await srv.register("all@example.com")
        b = await srv.login("all@example.com")
        ws_a = await srv.socket(a)
        await srv.call("POST", "/v1/auth/logout-all", b.token, expect=200, json={})
        assert (await ws_a.receive(timeout=5)).type in (aiohttp.WSMsgType.CLOSE,
                                                        aiohttp.WSMsgType.CLOSED)
        for dev in (a, b):
            await srv.call("GET", "/v1/account/limits", dev.token, expect=401)
        c = await srv.login("all@example.com")
        _, devices = await srv.call("GET", "/v1/devices", c.token, expect=200)
        assert [d["id"] for d in devices] == [c.device_id]


@asynctest
async def test_registration_rules(tmp_path):
    # Enough free wrong entries that the throttle (tested on its own) stays out of the way.
    async with Server(tmp_path, code_attempts=3, throttle_account=10) as srv:
        reg = {"email": "new@example.com", "password": PASSWORD, "device_name": "PC"}
        status, body = await srv.call("POST", "/v1/auth/register", json={**reg, "password": "short"})
        assert status == 422 and body["detail"]
        status, _ = await srv.call("POST", "/v1/auth/register", json={**reg, "email": "no-at"})
        assert status == 422
        await srv.call("POST", "/v1/auth/register", json=reg, expect=202)
        # Not signed in before the code is confirmed.
        status, body = await srv.call("POST", "/v1/auth/login", json=reg)
        assert status == 403 and body["detail"]
        code = srv.last_code("new@example.com")
        wrong = "000000" if code != "000000" else "111111"
        for _ in range(2):
            await srv.call("POST", "/v1/auth/register/verify", expect=400,
                           json={"email": "new@example.com", "code": wrong})
        # The third wrong entry kills the code, so the right one no longer works either.
        await srv.call("POST", "/v1/auth/register/verify", expect=400,
                       json={"email": "new@example.com", "code": wrong})
        await srv.call("POST", "/v1/auth/register/verify", expect=400,
                       json={"email": "new@example.com", "code": code})
        # A new registration sends a new code; an expired one is refused.
        await srv.call("POST", "/v1/auth/register", json=reg, expect=202)
        srv.clock.advance(srv.config.code_ttl + 1)
        await srv.call("POST", "/v1/auth/register/verify", expect=400,
                       json={"email": "new@example.com", "code": srv.last_code("new@example.com")})
        await srv.call("POST", "/v1/auth/register", json=reg, expect=202)
        await srv.call("POST", "/v1/auth/register/verify", expect=201,
                       json={"email": "new@example.com", "code": srv.last_code("new@example.com")})
        status, body = await srv.call("POST", "/v1/auth/register", json=reg)
        assert status == 409 and body["detail"]
        # Codes are used once.
        await srv.call("POST", "/v1/auth/register/verify", expect=400,
                       json={"email": "new@example.com", "code": srv.last_code("new@example.com")})


@asynctest
async def test_passwords_are_hashed_and_checked(tmp_path):
    async with Server(tmp_path) as srv:
        a = await srv.register("pw@example.com")
        for email, password in (("pw@example.com", "wrong password"),
                                ("nobody@example.com", PASSWORD)):
            status, body = await srv.call("POST", "/v1/auth/login",
                                          json={"email": email, "password": password})
            assert status == 403 and body["detail"]
        row = await srv.state.db.one("SELECT * FROM accounts WHERE email = 'pw@example.com'")
        assert PASSWORD.encode() not in bytes(row["password_hash"]) + bytes(row["password_salt"])
        paths = [srv.config.mail_log]
        if srv.state.db.engine == "sqlite":
            paths += [srv.state.db.path, srv.state.db.path + "-wal"]
        for path in paths:
            with open(path, "rb") as f:
                assert PASSWORD.encode() not in f.read()

        status, body = await srv.call("POST", "/v1/auth/password/change", a.token, json={
            "current_password": "not it", "new_password": "brand new pass"})
        assert status == 403 and body["detail"]
        await srv.call("POST", "/v1/auth/password/change", a.token, expect=200, json={
            "current_password": PASSWORD, "new_password": "brand new pass"})
        await srv.login("pw@example.com", "brand new pass")
        await srv.call("POST", "/v1/auth/login", expect=403,
                       json={"email": "pw@example.com", "password": PASSWORD})


@asynctest
async def test_password_reset_ends_old_sessions(tmp_path):
    async with Server(tmp_path) as srv:
        a = await srv.register("rs@example.com")
        # Unknown addresses get the same answer and no mail.
        await srv.call("POST", "/v1/auth/password/reset/request", expect=202,
                       json={"email": "ghost@example.com"})
        assert not [m for m in srv.mails() if m["email"] == "ghost@example.com"]
        await srv.call("POST", "/v1/auth/password/reset/request", expect=202,
                       json={"email": "RS@example.com"})
        code = srv.last_code("rs@example.com", "reset")
        await srv.call("POST", "/v1/auth/password/reset/confirm", expect=400, json={
            "email": "rs@example.com", "code": "12345x", "new_password": "another pass 1"})
        await srv.call("POST", "/v1/auth/password/reset/confirm", expect=200, json={
            "email": "rs@example.com", "code": code, "new_password": "another pass 1"})
        await srv.call("GET", "/v1/clips", a.token, expect=401)
        await srv.login("rs@example.com", "another pass 1")
