"""Devices, pairing, account settings, the key deposit, diagnostics and the test hooks."""

from harness import Server, asynctest, b64url_key, next_message


@asynctest
async def test_devices_list_rename_and_current_flag(tmp_path):
    async with Server(tmp_path) as srv:
        a = await srv.register("dev@example.com", device="Рабочий ПК")
        b = await srv.login("dev@example.com", device="Phone", platform="android")
        _, devices = await srv.call("GET", "/v1/devices", b.token, expect=200)
        assert [(d["id"], d["name"], d["platform"], d["is_current"]) for d in devices] == [
            (a.device_id, "Рабочий ПК", "windows", False), (b.device_id, "Phone", "android", True)]
        _, renamed = await srv.call("PATCH", f"/v1/devices/{a.device_id}", b.token, expect=200,
                                    json={"name": "  Домашний   ноутбук " + "x" * 100})
        assert renamed["name"].startswith("Домашний ноутбук ") and len(renamed["name"]) == 80
        status, _ = await srv.call("PATCH", f"/v1/devices/{a.device_id}", b.token,
                                   json={"name": "   "})
        assert status == 422
        # Clips show the device's current name.
        _, rec = await srv.text(a, "eA==")
        assert rec["source_device_name"] == renamed["name"]
        # The same computer signing in again is the same device.
        again = await srv.login("dev@example.com", device="Phone", platform="android")
        assert again.device_id == b.device_id


@asynctest
async def test_settings_and_key_deposit_notify_other_devices(tmp_path):
    async with Server(tmp_path) as srv:
        _, body = await srv.call("POST", "/v1/auth/register", expect=202, json={
            "email": "k@example.com", "password": "12345678", "encryption_key": "bad"})
        _, body = await srv.call("POST", "/v1/auth/register/verify", expect=201, json={
            "email": "k@example.com", "code": srv.last_code("k@example.com")})
        assert body["encryption_key"] == ""
        a = srv._device(body, "k@example.com")
        b = await srv.login("k@example.com", "12345678", key=b"\x00" * 32)
        # The account had no key: the second sign-in's key became its key.
        assert b.encryption_key == b64url_key(b"\x00" * 32)
        ws_a = await srv.socket(a)
        # Later deposits do not replace it; padding is accepted.
        _, body = await srv.call("PATCH", "/v1/account/encryption-key", a.token, expect=200,
                                 json={"encryption_key": b64url_key(b"\x01" * 32) + "="})
        assert body["encryption_key"] == b.encryption_key

        _, limits = await srv.call("PATCH", "/v1/account/settings", b.token, expect=200,
                                   json={"rich_clipboard_enabled": True})
        assert limits["rich_clipboard_enabled"] is True and limits["auto_evict_images"] is False
        assert await next_message(ws_a) == {"type": "account_updated",
                                            "source_device_id": b.device_id}
        _, limits = await srv.call("GET", "/v1/account/limits", a.token, expect=200)
        assert limits["rich_clipboard_enabled"] is True
        assert limits["encryption_key"] == b.encryption_key
        await ws_a.close()


@asynctest
async def test_pairing_tokens_are_one_time_and_expire(tmp_path):
    async with Server(tmp_path, pairing_ttl=120) as srv:
        a = await srv.register("pair@example.com")
        _, pairing = await srv.call("POST", "/v1/pairing/create", a.token, expect=200, json={})
        assert pairing["expires_in"] == 120 and len(pairing["pair_token"]) >= 32
        _, phone = await srv.call("POST", "/v1/pairing/claim", expect=200, json={
            "pair_token": pairing["pair_token"], "device_name": "Pixel"})
        _, devices = await srv.call("GET", "/v1/devices", phone["token"], expect=200)
        assert {d["name"]: d["platform"] for d in devices}["Pixel"] == "android"
        await srv.call("POST", "/v1/pairing/claim", expect=400,
                       json={"pair_token": pairing["pair_token"]})
        _, late = await srv.call("POST", "/v1/pairing/create", a.token, expect=200, json={})
        srv.clock.advance(121)
        await srv.call("POST", "/v1/pairing/claim", expect=400,
                       json={"pair_token": late["pair_token"]})


@asynctest
async def test_diagnostics_are_kept_per_account(tmp_path):
    async with Server(tmp_path) as srv:
        a = await srv.register("diag@example.com")
        await srv.call("POST", "/v1/diagnostics/error", a.token, expect=200, json={
            "platform": "windows", "app_version": "1.4.50", "message": "Ошибка " * 3000})
        row = await srv.state.db.one("SELECT * FROM diagnostics")
        assert row["account_id"] == a.account_id and row["device_id"] == a.device_id
        assert len(row["message"]) == 8000 and row["app_version"] == "1.4.50"
        await srv.call("POST", "/v1/diagnostics/error", expect=401, json={"message": "x"})


@asynctest
async def test_fail_next_hook(tmp_path):
    async with Server(tmp_path) as srv:
        a = await srv.register("hook@example.com")
        await srv.call("POST", "/v1/test/fail-next", expect=200, json={
            "count": 2, "status": 500, "detail": "boom", "path_prefix": "/v1/clips"})
        await srv.call("GET", "/v1/account/limits", a.token, expect=200)
        for _ in range(2):
            status, body = await srv.call("GET", "/v1/clips", a.token)
            assert (status, body) == (500, {"detail": "boom"})
        await srv.call("GET", "/v1/clips", a.token, expect=200)


@asynctest
async def test_hooks_are_absent_by_default(tmp_path):
    srv = Server(tmp_path)
    srv.config.test_hooks = False
    async with srv:
        await srv.call("POST", "/v1/test/fail-next", expect=404, json={"count": 1})
        await srv.call("POST", "/v1/test/sweep", expect=404, json={})
