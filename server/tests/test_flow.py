"""The whole client journey against one service: account, uploads, pages, live push, notices,
export."""

import hashlib
import io
import json
import re
import zipfile
from urllib.parse import quote

from PIL import Image

from harness import Server, asynctest, b64url_key, next_message, png_bytes, token_claims


@asynctest
async def test_account_uploads_pages_push_notices_export(tmp_path):
    async with Server(tmp_path) as srv:
        # Registration: the code goes to the mail log only.
        status, body = await srv.call("POST", "/v1/auth/register", json={
            "email": " Ann@Example.com ", "password": "12345678", "device_name": "Ноутбук",
            "device_key": "aa", "platform": "windows", "encryption_key": b64url_key(b"1" * 32)})
        assert status == 202 and body["verification_required"] is True
        code = srv.last_code("ann@example.com")
        assert re.fullmatch(r"\d{6}", code) and code not in json.dumps(body)
        _, body = await srv.call("POST", "/v1/auth/register/verify", expect=201,
                                 json={"email": "ann@example.com", "code": code})
        claims = token_claims(body["token"])
        assert re.fullmatch(r"[0-9a-f-]+", claims["u"]) and isinstance(claims["exp"], int)
        assert body["encryption_key"] == b64url_key(b"1" * 32)
        a = srv._device(body, "ann@example.com")
        # A second device adopts the stored key, not its own.
        b = await srv.login("ann@example.com", "12345678", device="Phone", key=b"2" * 32,
                            platform="android")
        assert b.account_id == a.account_id and b.device_id != a.device_id
        assert b.encryption_key == a.encryption_key

        ws_b = await srv.socket(b)
        ws_a = await srv.socket(a)
        # Text: stored and echoed as opaque encrypted fields, pushed to every device.
        status, t1 = await srv.text(a, "cGF5bG9hZDE=", created_at="2026-12-20T10:00:00+03:00",
                                    category="code")
        assert status == 200 and t1["kind"] == "text" and "text" not in t1
        assert t1["encrypted_payload"] == "cGF5bG9hZDE=" and t1["category"] == "code"
        assert t1["created_at"] == "2026-12-20T07:00:00+00:00"
        assert t1["source_device_id"] == a.device_id and t1["source_device_name"] == "Ноутбук"
        for ws in (ws_a, ws_b):
            assert await next_message(ws) == t1

        # Image: content hash of the bytes, a thumbnail that decodes.
        png = png_bytes((800, 600))
        status, img = await srv.media(b, "file", png, name='sh"ot.png', category="screenshot",
                                      created_at="2026-12-20T08:00:00+00:00")
        assert status == 200, img
        assert img["content_hash"] == hashlib.sha256(png).hexdigest()
        assert img["category"] == "screenshot" and img["original_name"] == "shot.png"
        assert img["file_name"] != "shot.png" and img["source_device_name"] == "Phone"
        assert [(await next_message(ws))["id"] for ws in (ws_a, ws_b)] == [img["id"]] * 2
        _, data = await srv.call("GET", f"/v1/files/{img['file_name']}", a.token, expect=200)
        assert data == png
        _, thumb = await srv.call("GET", f"/v1/files/{img['file_name']}/thumbnail", a.token,
                                  expect=200)
        assert max(Image.open(io.BytesIO(thumb)).size) <= 400

        # Attachment: any bytes, stored as given.
        blob = bytes(range(256)) * 1000
        status, att = await srv.media(a, "attachment", blob, name="C:\\docs\\отчёт.pdf",
                                      favorite=True)
        assert status == 200 and att["original_name"] == "отчёт.pdf"
        assert att["size_bytes"] == len(blob) and att["is_favorite"] is True
        assert [(await next_message(ws))["id"] for ws in (ws_a, ws_b)] == [att["id"]] * 2
        _, data = await srv.call("GET", f"/v1/files/{att['file_name']}", b.token, expect=200)
        assert data == blob

        # More texts for paging; the created_at ties are broken by server_sequence.
        same_time = "2026-12-20T09:00:00.250000+00:00"
        extra = [(await srv.text(a, f"eA{i}", created_at=same_time))[1] for i in range(5)]
        for ws in (ws_a, ws_b):
            assert [(await next_message(ws))["id"] for _ in extra] == [e["id"] for e in extra]
        seqs = [t1["server_sequence"], img["server_sequence"], att["server_sequence"]] + \
            [e["server_sequence"] for e in extra]
        assert seqs == sorted(seqs) and len(set(seqs)) == len(seqs)

        _, everything = await srv.call("GET", "/v1/clips?kind=&limit=50", b.token, expect=200)
        order = [(c["created_at"], c["server_sequence"]) for c in everything]
        assert len(everything) == 8 and everything[0]["id"] == att["id"]
        assert [c["id"] for c in everything[1:6]] == [e["id"] for e in reversed(extra)]

        _, texts = await srv.call("GET", "/v1/clips?kind=text&limit=50", b.token, expect=200)
        want = [c["id"] for c in everything if c["kind"] == "text"]
        assert [c["id"] for c in texts] == want
        by_offset, by_cursor, cursor = [], [], ""
        for offset in range(0, 8, 2):
            _, page = await srv.call("GET", f"/v1/clips?kind=text&limit=2&offset={offset}",
                                     b.token, expect=200)
            by_offset += page
            _, page = await srv.call("GET", f"/v1/clips?kind=text&limit=2{cursor}", b.token,
                                     expect=200)
            by_cursor += page
            if page:
                last = page[-1]
                cursor = (f"&before_at={quote(last['created_at'], safe='')}"
                          f"&before_sequence={last['server_sequence']}")
        assert [c["id"] for c in by_offset] == want == [c["id"] for c in by_cursor]
        # A cursor whose "+" was not percent-encoded still works; oversized limits are capped.
        first = texts[0]
        _, rest = await srv.call("GET", f"/v1/clips?kind=text&limit=99999&before_at="
                                 f"{first['created_at']}&before_sequence="
                                 f"{first['server_sequence']}", b.token, expect=200)
        assert [c["id"] for c in rest] == want[1:]
        assert order == sorted(order, reverse=True)

        _, avail = await srv.call("POST", "/v1/clips/availability", b.token, expect=200,
                                  json={"ids": [t1["id"], "missing", img["id"], t1["id"]]})
        assert avail == {"available_ids": [t1["id"], img["id"]]}

        # Favourite change: the record and a notice carrying the device that made it.
        _, fav = await srv.call("PATCH", f"/v1/clips/{t1['id']}/favorite", a.token, expect=200,
                                json={"favorite": True, "hotkey": "Ctrl+Alt+1"})
        assert fav["is_favorite"] is True and fav["favorite_hotkey"] == "Ctrl+Alt+1"
        note = await next_message(ws_b)
        assert note == {"type": "favorite_changed", "id": t1["id"], "favorite": True,
                        "hotkey": "Ctrl+Alt+1", "source_device_id": a.device_id}
        assert await next_message(ws_a) == note
        # Pinning again without a hotkey keeps it; unpinning clears it.
        _, fav = await srv.call("PATCH", f"/v1/clips/{t1['id']}/favorite", a.token, expect=200,
                                json={"favorite": True, "hotkey": None})
        assert fav["favorite_hotkey"] == "Ctrl+Alt+1"
        await next_message(ws_a), await next_message(ws_b)

        # Deleting one clip, then all texts: favourites survive the bulk deletion.
        await srv.call("DELETE", f"/v1/clips/{extra[0]['id']}", b.token, expect=200)
        note = await next_message(ws_a)
        assert note == {"type": "clip_deleted", "id": extra[0]["id"],
                        "source_device_id": b.device_id}
        await next_message(ws_b)
        _, gone = await srv.call("DELETE", "/v1/clips?kind=text", a.token, expect=200)
        note = await next_message(ws_b)
        assert note["type"] == "clips_deleted" and note["kind"] == "text"
        assert sorted(note["ids"]) == sorted(e["id"] for e in extra[1:]) == sorted(gone["deleted_ids"])
        await next_message(ws_a)
        _, texts = await srv.call("GET", "/v1/clips?kind=text", a.token, expect=200)
        assert [c["id"] for c in texts] == [t1["id"]]

        # Export: manifest with the encrypted records and the stored files.
        status, archive = await srv.call("GET", "/v1/account/export", a.token, expect=200)
        with zipfile.ZipFile(io.BytesIO(archive)) as zf:
            manifest = json.loads(zf.read("manifest.json"))
            assert zf.read(f"files/{img['file_name']}") == png
            assert zf.read(f"files/{att['file_name']}") == blob
        assert manifest["account"]["email"] == "ann@example.com"
        ids = {c["id"]: c for c in manifest["clips"]}
        assert set(ids) == {t1["id"], img["id"], att["id"]}
        assert ids[t1["id"]]["encrypted_payload"] == "cGF5bG9hZDE="
        assert a.encryption_key not in json.dumps(manifest)

        # Limits reflect what is stored.
        _, limits = await srv.call("GET", "/v1/account/limits", b.token, expect=200)
        assert limits["image_used_bytes"] == len(png)
        assert limits["encryption_key"] == a.encryption_key
        for name in ("max_attachment_bytes", "max_image_bytes", "image_quota_bytes",
                     "image_retention_hours", "auto_evict_images", "rich_clipboard_enabled"):
            assert name in limits
        await ws_a.close()
        await ws_b.close()


@asynctest
async def test_repeated_upload_is_one_clip(tmp_path):
    """A retry whose reply was lost returns the stored clip; a later copy moves it to the front."""
    async with Server(tmp_path) as srv:
        a = await srv.register("dup@example.com")
        ws = await srv.socket(a)
        png = png_bytes()
        _, first = await srv.media(a, "file", png, created_at="2026-12-20T08:00:00+00:00")
        await next_message(ws)
        _, retry = await srv.media(a, "file", png, created_at="2026-12-20T08:00:00+00:00")
        assert retry == first
        _, later = await srv.media(a, "file", png, created_at="2026-12-20T09:00:00+00:00",
                                   favorite=True)
        assert later["id"] == first["id"] and later["is_favorite"]
        assert later["server_sequence"] > first["server_sequence"]
        assert (await next_message(ws))["server_sequence"] == later["server_sequence"]
        _, clips = await srv.call("GET", "/v1/clips?kind=file", a.token, expect=200)
        assert len(clips) == 1
        _, limits = await srv.call("GET", "/v1/account/limits", a.token, expect=200)
        assert limits["image_used_bytes"] == len(png)
        await ws.close()
