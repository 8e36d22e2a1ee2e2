"""No account reaches another's clips, files or devices; stored names never leave the account's
folder."""

import os

import aiohttp

from harness import Server, asynctest, next_message, png_bytes


@asynctest
async def test_accounts_cannot_touch_each_other(tmp_path):
    async with Server(tmp_path) as srv:
        a = await srv.register("a@example.com")
        m = await srv.register("mallory@example.com")
        ws_a = await srv.socket(a)
        _, text = await srv.text(a, "c2VjcmV0")
        _, img = await srv.media(a, "file", png_bytes())
        for _ in range(2):
            await next_message(ws_a)
        ws_m = await srv.socket(m)

        _, listed = await srv.call("GET", "/v1/clips?kind=", m.token, expect=200)
        assert listed == []
        _, avail = await srv.call("POST", "/v1/clips/availability", m.token, expect=200,
                                  json={"ids": [text["id"], img["id"]]})
        assert avail["available_ids"] == []
        attempts = [
            ("GET", f"/v1/files/{img['file_name']}", {}),
            ("GET", f"/v1/files/{img['file_name']}/thumbnail", {}),
            ("PATCH", f"/v1/clips/{text['id']}/favorite", {"json": {"favorite": True}}),
            ("DELETE", f"/v1/clips/{text['id']}", {}),
            ("PATCH", f"/v1/devices/{a.device_id}", {"json": {"name": "pwned"}}),
            ("DELETE", f"/v1/devices/{a.device_id}", {}),
        ]
        for method, path, kwargs in attempts:
            status, body = await srv.call(method, path, m.token, **kwargs)
            assert status == 404, (method, path, status)
            assert isinstance(body, dict) and body["detail"]
        # Bulk deletion and export only ever see the caller's own clips.
        _, gone = await srv.call("DELETE", "/v1/clips?kind=", m.token, expect=200)
        assert gone["deleted_ids"] == []
        _, clips = await srv.call("GET", "/v1/clips?kind=", a.token, expect=200)
        assert {c["id"] for c in clips} == {text["id"], img["id"]}
        _, devices = await srv.call("GET", "/v1/devices", m.token, expect=200)
        assert [d["id"] for d in devices] == [m.device_id] and devices[0]["is_current"]
        await srv.call("GET", "/v1/account/limits", a.token, expect=200)
        # Mallory's socket heard nothing of Ann's account; Ann's heard nothing of Mallory's call.
        await srv.text(m, "bWluZQ==")
        assert (await next_message(ws_m))["source_device_id"] == m.device_id
        await srv.text(a, "b3Ro")
        assert (await next_message(ws_a))["source_device_id"] == a.device_id
        await ws_a.close()
        await ws_m.close()


TRAVERSALS = [
    "..", "...", "../server-secret.key", "..%2F..%2Fserver-secret.key", "%2E%2E",
    "%2Fetc%2Fpasswd", "..%5C..%5Cvexlo.sqlite3", "thumbnails", "vexlo.sqlite3",
    "0123456789abcdef0123456789abcdef%2F..%2F..%2Fserver-secret.key", "%00", "a%20b",
    "0123456789ABCDEF0123456789ABCDEF.png",
]


@asynctest
async def test_file_names_never_leave_the_account_folder(tmp_path):
    async with Server(tmp_path) as srv:
        a = await srv.register("t@example.com")
        with open(os.path.join(srv.config.data_dir, "server-secret.key"), "rb") as f:
            secret = f.read()
        for name in TRAVERSALS:
            for suffix in ("", "/thumbnail"):
                url = aiohttp.client.URL(f"{srv.url}/v1/files/{name}{suffix}", encoded=True)
                async with srv.http.get(url,
                                        headers={"Authorization": f"Bearer {a.token}"}) as resp:
                    data = await resp.read()
                    assert resp.status in (400, 404), (name, suffix, resp.status)
                assert secret not in data, name


@asynctest
async def test_stored_names_are_made_by_the_service(tmp_path):
    async with Server(tmp_path) as srv:
        a = await srv.register("n@example.com")
        _, att = await srv.media(a, "attachment", b"x", name="../../../../etc/passwd")
        assert att["original_name"] == "passwd"
        assert "/" not in att["file_name"] and ".." not in att["file_name"]
        folder = os.path.join(srv.config.data_dir, "files", a.account_id)
        assert os.path.isfile(os.path.join(folder, att["file_name"]))
