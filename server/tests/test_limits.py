"""Size limits, the image quota with and without eviction, and the retention sweep."""

import os

from harness import Server, asynctest, next_message, png_bytes

from vexlo_service.sweeper import run_sweep


def _leftovers(srv) -> list:
    return os.listdir(srv.state.tmp_dir)


@asynctest
async def test_oversized_uploads_are_refused_with_413(tmp_path):
    async with Server(tmp_path, max_attachment_bytes=1000, max_image_bytes=2000,
                      max_text_bytes=5000) as srv:
        a = await srv.register("big@example.com")
        # A body far over the limit is refused while it is still being sent; the next request
        # on the same client must still work.
        cases = [("attachment", b"a" * 1001), ("file", png_bytes() + b"\0" * 2001),
                 ("attachment", b"b" * (8 << 20))]
        for kind, data in cases:
            status, body = await srv.media(a, kind, data, name="x.bin")
            assert status == 413 and body["detail"], (kind, status, body)
        status, body = await srv.text(a, "A" * 6000)
        assert status == 413 and body["detail"]
        # Exactly at the limit is fine.
        status, _ = await srv.media(a, "attachment", b"a" * 1000)
        assert status == 200
        _, clips = await srv.call("GET", "/v1/clips?kind=", a.token, expect=200)
        assert [c["kind"] for c in clips] == ["attachment"]
        assert _leftovers(srv) == []
        _, limits = await srv.call("GET", "/v1/account/limits", a.token, expect=200)
        assert (limits["max_attachment_bytes"], limits["max_image_bytes"]) == (1000, 2000)


@asynctest
async def test_image_quota_refuses_or_evicts_oldest_non_favourites(tmp_path):
    images = [png_bytes((20 + i, 20), (i * 40, 0, 0)) for i in range(4)]
    quota = sum(len(p) for p in images[:3]) + 10
    async with Server(tmp_path, image_quota_bytes=quota) as srv:
        a = await srv.register("q@example.com")
        b = await srv.login("q@example.com")
        stamps = [f"2026-12-20T0{i}:00:00+00:00" for i in range(4)]
        ids = []
        for i in range(3):
            _, rec = await srv.media(a, "file", images[i], created_at=stamps[i], favorite=i == 0)
            ids.append(rec["id"])
        status, body = await srv.media(a, "file", images[3], created_at=stamps[3])
        assert status == 413 and body["detail"]

        ws_b = await srv.socket(b)
        await srv.call("PATCH", "/v1/account/settings", a.token, expect=200,
                       json={"auto_evict_images": True})
        assert (await next_message(ws_b))["type"] == "account_updated"
        status, rec = await srv.media(a, "file", images[3], created_at=stamps[3])
        assert status == 200
        # The oldest image is a favourite and stays; the next oldest goes.
        _, clips = await srv.call("GET", "/v1/clips?kind=file", a.token, expect=200)
        assert [c["id"] for c in clips] == [rec["id"], ids[2], ids[0]]
        assert (await next_message(ws_b))["id"] == rec["id"]
        assert await next_message(ws_b) == {"type": "account_updated", "source_device_id": ""}
        _, limits = await srv.call("GET", "/v1/account/limits", a.token, expect=200)
        assert limits["auto_evict_images"] is True
        assert limits["image_used_bytes"] == len(images[0]) + len(images[2]) + len(images[3])
        assert limits["image_used_bytes"] <= limits["image_quota_bytes"] == quota
        folder = os.path.join(srv.config.data_dir, "files", a.account_id)
        assert len([n for n in os.listdir(folder) if n != "thumbnails"]) == 3
        assert len(os.listdir(os.path.join(folder, "thumbnails"))) == 3
        # Larger than the whole quota: refused even with eviction.
        status, _ = await srv.media(a, "file", png_bytes((900, 900)) + os.urandom(quota))
        assert status in (413,)
        await ws_b.close()


@asynctest
async def test_retention_sweep_removes_old_non_favourite_images(tmp_path):
    async with Server(tmp_path, image_retention_hours=24) as srv:
        a = await srv.register("ret@example.com")
        ws = await srv.socket(a)
        _, old = await srv.media(a, "file", png_bytes((10, 10)))
        _, old_fav = await srv.media(a, "file", png_bytes((11, 10)), favorite=True)
        _, old_text = await srv.text(a, "b2xk")
        srv.clock.advance(20 * 3600)
        # Made long ago by its device's clock, but uploaded now: the age counts from the upload.
        _, young = await srv.media(a, "file", png_bytes((12, 10)),
                                   created_at="2020-01-01T00:00:00+00:00")
        for _ in range(4):
            await next_message(ws)
        srv.clock.advance(5 * 3600)
        removed = await run_sweep(srv.state)
        assert removed == {a.account_id: [old["id"]]}
        assert await next_message(ws) == {"type": "account_updated", "source_device_id": ""}
        _, avail = await srv.call("POST", "/v1/clips/availability", a.token, expect=200, json={
            "ids": [old["id"], old_fav["id"], old_text["id"], young["id"]]})
        assert avail["available_ids"] == [old_fav["id"], old_text["id"], young["id"]]
        await srv.call("GET", f"/v1/files/{old['file_name']}", a.token, expect=404)
        # The hook endpoint runs the same sweep.
        srv.clock.advance(24 * 3600)
        _, body = await srv.call("POST", "/v1/test/sweep", expect=200, json={})
        assert body["removed_ids"] == [young["id"]]
        await ws.close()
