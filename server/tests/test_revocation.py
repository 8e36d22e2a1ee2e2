"""Everything that ends an account's sessions also ends its pairing tokens and closes its
websockets with the documented code 4001."""

import aiohttp
import pytest

from harness import PASSWORD, Server, asynctest

DEVICE_GONE = 4001


async def _reset_password(srv, dev) -> None:
    await srv.call("POST", "/v1/auth/password/reset/request", expect=202,
                   json={"email": dev.email})
    await srv.call("POST", "/v1/auth/password/reset/confirm", expect=200, json={
        "email": dev.email, "code": srv.last_code(dev.email, "reset"),
        "new_password": "another pass 1"})


async def _logout_all(srv, dev) -> None:
    await srv.call("POST", "/v1/auth/logout-all", dev.token, expect=200, json={})


async def _delete_device(srv, dev) -> None:
    other = await srv.login(dev.email, device="Other")
    await srv.call("DELETE", f"/v1/devices/{dev.device_id}", other.token, expect=200)


async def _delete_account(srv, dev) -> None:
    await srv.call("DELETE", "/v1/account", dev.token, expect=200, json={"password": PASSWORD})


ENDINGS = {"password reset": _reset_password, "log out everywhere": _logout_all,
           "device deleted": _delete_device, "account deleted": _delete_account}


@pytest.mark.parametrize("ending", sorted(ENDINGS))
@asynctest
async def test_pairing_tokens_die_with_the_sessions(tmp_path, ending):
    async with Server(tmp_path) as srv:
        a = await srv.register("pairs@example.com")
        _, pairing = await srv.call("POST", "/v1/pairing/create", a.token, expect=200, json={})
        await ENDINGS[ending](srv, a)
        status, body = await srv.call("POST", "/v1/pairing/claim", json={
            "pair_token": pairing["pair_token"], "device_name": "Pixel"})
        assert status == 400 and body["detail"], (ending, status, body)


@pytest.mark.parametrize("ending", sorted(ENDINGS))
@asynctest
async def test_websockets_close_with_4001(tmp_path, ending):
    async with Server(tmp_path) as srv:
        a = await srv.register("ws4001@example.com")
        ws = await srv.socket(a)
        await ENDINGS[ending](srv, a)
        msg = await ws.receive(timeout=5)
        assert msg.type == aiohttp.WSMsgType.CLOSE, (ending, msg)
        assert msg.data == DEVICE_GONE, (ending, msg)
        await srv.call("GET", "/v1/clips", a.token, expect=401)


@asynctest
async def test_pairing_of_other_devices_survives_a_device_deletion(tmp_path):
    async with Server(tmp_path) as srv:
        a = await srv.register("keep@example.com")
        b = await srv.login("keep@example.com")
        _, pairing = await srv.call("POST", "/v1/pairing/create", a.token, expect=200, json={})
        await srv.call("DELETE", f"/v1/devices/{b.device_id}", a.token, expect=200)
        await srv.call("POST", "/v1/pairing/claim", expect=200,
                       json={"pair_token": pairing["pair_token"]})


@asynctest
async def test_stopping_the_service_says_going_away_not_device_gone(tmp_path):
    srv = Server(tmp_path)
    await srv.__aenter__()
    try:
        a = await srv.register("stop@example.com")
        ws = await srv.socket(a)
        await srv.runner.cleanup()
        msg = await ws.receive(timeout=5)
        assert msg.type == aiohttp.WSMsgType.CLOSE and msg.data == 1001, msg
    finally:
        await srv.http.close()
