"""Clip rows, their event records, and the storage rules: ordering, quota, eviction, retention."""

import os
import uuid
from datetime import datetime, timezone
from typing import Optional

KINDS = ("text", "file", "attachment")

CLIP_SELECT = (
    "SELECT c.*, COALESCE(d.name, c.source_device_name) AS device_name FROM clips c "
    "LEFT JOIN devices d ON d.id = c.source_device_id ")


def iso_from_us(us: int) -> str:
    return datetime.fromtimestamp(us / 1_000_000, tz=timezone.utc).isoformat()


def parse_time_us(value) -> Optional[int]:
    """Microseconds since the epoch of an ISO 8601 text (no offset means UTC) or of seconds."""
    try:
        if isinstance(value, bool):
            return None
        if isinstance(value, (int, float)):
            stamp = datetime.fromtimestamp(float(value), tz=timezone.utc)
        elif isinstance(value, str) and 0 < len(value) <= 64:
            stamp = datetime.fromisoformat(value.strip())
            if stamp.tzinfo is None:
                stamp = stamp.replace(tzinfo=timezone.utc)
        else:
            return None
        delta = stamp - datetime(1970, 1, 1, tzinfo=timezone.utc)
    except (ValueError, OverflowError, OSError):
        return None
    return (delta.days * 86400 + delta.seconds) * 1_000_000 + delta.microseconds


def creation_time(value, now: float) -> int:
    """A clip keeps the creation time its device gives; a missing or unreadable one means now."""
    us = parse_time_us(value) if value not in (None, "", 0) else None
    return us if us is not None and us > 0 else int(now * 1_000_000)


def record(row) -> dict:
    """The clip event record handed to clients."""
    rec = {
        "id": row["id"],
        "kind": row["kind"],
        "server_sequence": row["server_sequence"],
        "created_at": row["created_at"],
        "source_device_id": row["source_device_id"],
        "source_device_name": row["device_name"],
        "category": row["category"],
        "is_favorite": bool(row["is_favorite"]),
        "favorite_hotkey": row["favorite_hotkey"],
        "content_hash": row["content_hash"],
    }
    if row["kind"] == "text":
        rec["encrypted_payload"] = row["encrypted_payload"]
        rec["encryption_nonce"] = row["encryption_nonce"]
        rec["encryption_version"] = row["encryption_version"]
    else:
        rec["file_name"] = row["file_name"]
        rec["original_name"] = row["original_name"]
        rec["size_bytes"] = row["size_bytes"]
        rec["has_thumbnail"] = bool(row["thumbnail_name"])
    return rec


async def get_clip(db, account_id: str, clip_id):
    if not isinstance(clip_id, str):
        return None
    return await db.one(CLIP_SELECT + "WHERE c.account_id = ? AND c.id = ?", (account_id, clip_id))


async def find_duplicate(db, account_id: str, kind: str, content_hash: str):
    if not content_hash:
        return None
    return await db.one(CLIP_SELECT + "WHERE c.account_id = ? AND c.kind = ? AND "
                        "c.content_hash = ? ORDER BY c.server_sequence DESC LIMIT 1",
                        (account_id, kind, content_hash))


async def next_sequence(db, account_id: str) -> int:
    # The row lock taken here orders concurrent uploads of one account, in every process.
    row = await db.one("UPDATE accounts SET last_sequence = last_sequence + 1 WHERE id = ? "
                       "RETURNING last_sequence", (account_id,))
    return row[0]


async def save_clip(state, session, kind: str, created_us: int, favorite: bool,
                    content_hash: str, **fields) -> tuple:
    """Stores a new clip, or refreshes the clip that already holds the same content.

    Decided under the account's row lock, so that two uploads of the same content (a retry
    racing its original, possibly through two processes) never make two clips. A repeated
    upload with the same or an older creation time is a retry whose reply got lost: the stored
    record is the answer and nothing is pushed. A later time is a new copy of old content: the
    clip moves to the front (new time and sequence, this device as source) and is pushed again.
    Returns (record, pushed, new), `new` False when an existing clip answered.
    """
    clip_id = str(uuid.uuid4())
    async with state.db.transaction() as db:
        await db.run("UPDATE accounts SET last_sequence = last_sequence WHERE id = ?",
                     (session.account_id,))
        same = await find_duplicate(db, session.account_id, kind, content_hash)
        if same is not None:
            pushed = await _refresh(db, state, session, same, created_us, favorite)
            clip_id, new = same["id"], False
        else:
            seq = await next_sequence(db, session.account_id)
            values = {
                "id": clip_id, "account_id": session.account_id, "server_sequence": seq,
                "kind": kind, "created_us": created_us, "created_at": iso_from_us(created_us),
                "stored_at": state.now(), "source_device_id": session.device_id,
                "source_device_name": session.device_name, "is_favorite": int(favorite),
                "content_hash": content_hash, **fields}
            cols = ", ".join(values)
            marks = ", ".join("?" for _ in values)
            await db.run(f"INSERT INTO clips ({cols}) VALUES ({marks})", tuple(values.values()))
            pushed, new = True, True
    return record(await get_clip(state.db, session.account_id, clip_id)), pushed, new


async def refresh_existing(state, session, clip_id: str, created_us: int, favorite: bool):
    """Like save_clip for content known to be stored as `clip_id`: (record, pushed), or None
    when that clip was deleted meanwhile."""
    async with state.db.transaction() as db:
        await db.run("UPDATE accounts SET last_sequence = last_sequence WHERE id = ?",
                     (session.account_id,))
        row = await get_clip(db, session.account_id, clip_id)
        if row is None:
            return None
        pushed = await _refresh(db, state, session, row, created_us, favorite)
    return record(await get_clip(state.db, session.account_id, clip_id)), pushed


async def _refresh(db, state, session, row, created_us: int, favorite: bool) -> bool:
    newer = created_us > row["created_us"]
    if newer:
        seq = await next_sequence(db, session.account_id)
        await db.run("UPDATE clips SET created_us = ?, created_at = ?, server_sequence = ?, "
                     "stored_at = ?, source_device_id = ?, source_device_name = ? WHERE id = ?",
                     (created_us, iso_from_us(created_us), seq, state.now(), session.device_id,
                      session.device_name, row["id"]))
    if favorite and not row["is_favorite"]:
        await db.run("UPDATE clips SET is_favorite = 1 WHERE id = ?", (row["id"],))
    return newer


async def image_usage(db, account_id: str) -> int:
    row = await db.one("SELECT CAST(COALESCE(SUM(size_bytes), 0) AS BIGINT) FROM clips "
                       "WHERE account_id = ? AND kind = 'file'", (account_id,))
    return row[0]


def remove_files(state, account_id: str, rows) -> None:
    for row in rows:
        for name, thumb in ((row["file_name"], False), (row["thumbnail_name"], True)):
            path = state.stored_path(account_id, name, thumbnail=thumb) if name else None
            if path:
                try:
                    os.unlink(path)
                except FileNotFoundError:
                    pass


async def delete_rows(state, account_id: str, rows) -> list:
    ids = [row["id"] for row in rows]
    async with state.db.transaction() as db:
        for clip_id in ids:
            await db.run("DELETE FROM clips WHERE account_id = ? AND id = ?", (account_id, clip_id))
    remove_files(state, account_id, rows)
    return ids


async def make_room_for_image(state, account_id: str, size: int) -> Optional[list]:
    """Ids evicted so that an image of `size` bytes fits the quota, or None when it cannot fit.

    Eviction happens only when the account enabled it, and takes the oldest non-favourite images.
    """
    quota = state.config.image_quota_bytes
    used = await image_usage(state.db, account_id)
    if used + size <= quota:
        return []
    account = await state.db.one("SELECT auto_evict_images FROM accounts WHERE id = ?",
                                 (account_id,))
    if not account["auto_evict_images"] or size > quota:
        return None
    candidates = await state.db.all(
        "SELECT id, size_bytes, file_name, thumbnail_name FROM clips WHERE account_id = ? "
        "AND kind = 'file' AND is_favorite = 0 ORDER BY created_us, server_sequence",
        (account_id,))
    chosen = []
    for row in candidates:
        if used + size <= quota:
            break
        chosen.append(row)
        used -= row["size_bytes"]
    if used + size > quota:
        return None
    return await delete_rows(state, account_id, chosen)


async def sweep_expired_images(state) -> dict:
    """Removes non-favourite images stored longer than the retention time.

    Age counts from the upload by the service's clock, not from the device's `created_at`: a
    device whose clock runs late would otherwise see its fresh images vanish and upload them
    again and again. Returns account id -> removed ids.
    """
    limit = state.now() - state.config.image_retention_hours * 3600
    rows = await state.db.all("SELECT account_id, id, file_name, thumbnail_name FROM clips "
                        "WHERE kind = 'file' AND is_favorite = 0 AND stored_at < ?", (limit,))
    by_account: dict = {}
    for row in rows:
        by_account.setdefault(row["account_id"], []).append(row)
    return {account: await delete_rows(state, account, group)
            for account, group in by_account.items()}
