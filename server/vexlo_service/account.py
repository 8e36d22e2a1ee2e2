"""Account services: limits, key deposit, settings, devices, pairing and diagnostics."""

import asyncio
import functools
import secrets
import shutil

from aiohttp import web

from . import store, throttle
from .errors import ApiError, bool_field, json_object, password_field, reply, text_field
from .security import check_password, normalise_encryption_key, valid_encryption_key
from .sessions import clean_device_name, connect_device, issue_token, require_session

SETTINGS = ("auto_evict_images", "rich_clipboard_enabled")
DIAGNOSTIC_MESSAGE_MAX = 8000
DIAGNOSTICS_KEPT = 1000


async def limits_record(state, account_id: str) -> dict:
    cfg = state.config
    acc = await state.db.one("SELECT email, encryption_key, auto_evict_images, "
                             "rich_clipboard_enabled FROM accounts WHERE id = ?", (account_id,))
    counts = {r["kind"]: r["n"] for r in await state.db.all(
        "SELECT kind, COUNT(*) AS n FROM clips WHERE account_id = ? GROUP BY kind", (account_id,))}
    return {
        "max_attachment_bytes": cfg.max_attachment_bytes,
        "max_image_bytes": cfg.max_image_bytes,
        "max_text_bytes": cfg.max_text_bytes,
        "image_quota_bytes": cfg.image_quota_bytes,
        "image_used_bytes": await store.image_usage(state.db, account_id),
        "image_retention_hours": cfg.image_retention_hours,
        "auto_evict_images": bool(acc["auto_evict_images"]),
        "rich_clipboard_enabled": bool(acc["rich_clipboard_enabled"]),
        "encryption_key": acc["encryption_key"],
        "email": acc["email"],
        "clip_counts": {kind: counts.get(kind, 0) for kind in store.KINDS},
    }


async def get_limits(request: web.Request) -> web.Response:
    session = await require_session(request)
    return reply(await limits_record(request.app["state"], session.account_id))


async def account_updated(state, session) -> None:
    await state.hub.publish(session.account_id, {"type": "account_updated",
                                                 "source_device_id": session.device_id})


async def deposit_key(request: web.Request) -> web.Response:
    """The first key deposited stays the account's key; the answer is always the stored key."""
    state = request.app["state"]
    session = await require_session(request)
    body = await json_object(request)
    key = body.get("encryption_key")
    if not valid_encryption_key(key):
        raise ApiError(422, "Ключ шифрования должен быть 32 байтами в URL-safe Base64")
    async with state.db.transaction() as db:
        stored = (await db.one("SELECT encryption_key FROM accounts WHERE id = ?",
                               (session.account_id,)))["encryption_key"]
        if not stored:
            stored = normalise_encryption_key(key)
            await db.run("UPDATE accounts SET encryption_key = ? WHERE id = ?",
                         (stored, session.account_id))
            changed = True
        else:
            changed = False
    if changed:
        await account_updated(state, session)
    return reply({"encryption_key": stored})


async def update_settings(request: web.Request) -> web.Response:
    state = request.app["state"]
    session = await require_session(request)
    body = await json_object(request)
    unknown = [k for k in body if k not in SETTINGS]
    if unknown or not body:
        raise ApiError(422, "Известные настройки: " + ", ".join(SETTINGS))
    values = {name: bool_field(body, name, required=True) for name in body}
    for name, value in values.items():
        # Column names come from the fixed SETTINGS tuple, never from the request.
        await state.db.run(f"UPDATE accounts SET {SETTINGS[SETTINGS.index(name)]} = ? WHERE id = ?",
                           (int(value), session.account_id))
    await account_updated(state, session)
    return reply(await limits_record(state, session.account_id))


def _device_record(row, current_id: str) -> dict:
    return {"id": row["id"], "name": row["name"], "platform": row["platform"],
            "is_current": row["id"] == current_id, "created_at": store.iso_from_us(
                int(row["created_at"] * 1_000_000)),
            "last_seen_at": store.iso_from_us(int(row["last_seen_at"] * 1_000_000))}


async def list_devices(request: web.Request) -> web.Response:
    state = request.app["state"]
    session = await require_session(request)
    rows = await state.db.all("SELECT * FROM devices WHERE account_id = ? "
                              "ORDER BY ordinal, created_at, id", (session.account_id,))
    return reply([_device_record(r, session.device_id) for r in rows])


async def _own_device(state, session, device_id: str):
    row = await state.db.one("SELECT * FROM devices WHERE id = ? AND account_id = ?",
                             (device_id, session.account_id))
    if row is None:
        raise ApiError(404, "Устройство не найдено")
    return row


async def rename_device(request: web.Request) -> web.Response:
    state = request.app["state"]
    session = await require_session(request)
    body = await json_object(request)
    name = clean_device_name(text_field(body, "name", max_len=1000), default="")
    if not name:
        raise ApiError(422, "Имя устройства не может быть пустым")
    row = await _own_device(state, session, request.match_info["device_id"])
    await state.db.run("UPDATE devices SET name = ? WHERE id = ?", (name, row["id"]))
    return reply(_device_record(await _own_device(state, session, row["id"]), session.device_id))


async def delete_device(request: web.Request) -> web.Response:
    """Disconnecting a device ends its sessions at once: its tokens and websockets stop working."""
    state = request.app["state"]
    session = await require_session(request)
    row = await _own_device(state, session, request.match_info["device_id"])
    async with state.db.transaction() as db:
        # Its pairing codes would otherwise still bring new devices in.
        await db.run("DELETE FROM pairings WHERE created_by = ?", (row["id"],))
        await db.run("DELETE FROM devices WHERE id = ?", (row["id"],))
    await state.hub.disconnect(session.account_id, row["id"])
    return reply({"deleted_id": row["id"]})


async def create_pairing(request: web.Request) -> web.Response:
    state = request.app["state"]
    session = await require_session(request)
    token = secrets.token_urlsafe(32)
    now = state.now()
    await state.db.run("DELETE FROM pairings WHERE expires_at <= ?", (now,))
    await state.db.run("INSERT INTO pairings (token_hash, account_id, created_by, expires_at) "
                 "VALUES (?, ?, ?, ?)", (state.codes.pairing_digest(token), session.account_id,
                                         session.device_id, now + state.config.pairing_ttl))
    return reply({"pair_token": token, "expires_in": state.config.pairing_ttl})


async def claim_pairing(request: web.Request) -> web.Response:
    """The phone trades a scanned pairing token (once, before it expires) for its own session."""
    state = request.app["state"]
    body = await json_object(request)
    token = text_field(body, "pair_token", max_len=128)
    name = clean_device_name(body.get("device_name"), "Телефон")
    device_key = text_field(body, "device_key", required=False, max_len=128)
    platform = text_field(body, "platform", required=False, max_len=32) or "android"
    digest = state.codes.pairing_digest(token)
    now = state.now()
    async with state.db.transaction() as db:
        # Taken by deleting it, so that two claims of one token cannot both succeed.
        row = await db.one("DELETE FROM pairings WHERE token_hash = ? RETURNING account_id, "
                           "expires_at", (digest,))
        await db.run("DELETE FROM pairings WHERE expires_at <= ?", (now,))
        if row is None or row["expires_at"] <= now:
            raise ApiError(400, "Код привязки недействителен или истёк")
        device_id = await connect_device(state, db, row["account_id"], name, device_key,
                                         platform)
    token_text, expires_at = issue_token(state, row["account_id"], device_id)
    return reply({"token": token_text, "device_id": device_id, "account_id": row["account_id"],
                  "expires_at": expires_at})


async def report_error(request: web.Request) -> web.Response:
    state = request.app["state"]
    session = await require_session(request)
    body = await json_object(request)
    message = text_field(body, "message", max_len=10 ** 6)[:DIAGNOSTIC_MESSAGE_MAX]
    platform = text_field(body, "platform", required=False, max_len=32)
    version = text_field(body, "app_version", required=False, max_len=64)
    async with state.db.transaction() as db:
        await db.run("INSERT INTO diagnostics (account_id, device_id, platform, app_version, "
                     "message, created_at) VALUES (?, ?, ?, ?, ?, ?)",
               (session.account_id, session.device_id, platform, version, message, state.now()))
        await db.run("DELETE FROM diagnostics WHERE account_id = ? AND id NOT IN (SELECT id FROM "
               "diagnostics WHERE account_id = ? ORDER BY id DESC LIMIT ?)",
               (session.account_id, session.account_id, DIAGNOSTICS_KEPT))
    return reply({"detail": "Отчёт получен"})


async def delete_account(request: web.Request) -> web.Response:
    """Deletes the account with everything it holds: devices, clips, stored files, pairing
    tokens, diagnostics and codes. The current password confirms it."""
    state = request.app["state"]
    session = await require_session(request)
    body = await json_object(request)
    password = password_field(body, "password", check_length=False)
    account = await state.db.one("SELECT email, password_salt, password_hash FROM accounts "
                                 "WHERE id = ?", (session.account_id,))
    email = account["email"]
    await state.throttle.attempt(throttle.LOGIN, request, email)
    if not await state.workers.run(check_password, password, bytes(account["password_salt"]),
                                   bytes(account["password_hash"])):
        raise ApiError(403, "Неверный пароль")
    async with state.db.transaction() as db:
        await db.run("DELETE FROM codes WHERE email = ?", (email,))
        await db.run("DELETE FROM accounts WHERE id = ?", (session.account_id,))
    await state.hub.disconnect(session.account_id)
    folder = state.account_dir(session.account_id)
    await asyncio.get_running_loop().run_in_executor(
        None, functools.partial(shutil.rmtree, folder, ignore_errors=True))
    return reply({"deleted_id": session.account_id})


def add_routes(app: web.Application) -> None:
    app.router.add_delete("/v1/account", delete_account)
    app.router.add_get("/v1/account/limits", get_limits)
    app.router.add_patch("/v1/account/encryption-key", deposit_key)
    app.router.add_patch("/v1/account/settings", update_settings)
    app.router.add_get("/v1/devices", list_devices)
    app.router.add_patch("/v1/devices/{device_id}", rename_device)
    app.router.add_delete("/v1/devices/{device_id}", delete_device)
    app.router.add_post("/v1/pairing/create", create_pairing)
    app.router.add_post("/v1/pairing/claim", claim_pairing)
    app.router.add_post("/v1/diagnostics/error", report_error)
