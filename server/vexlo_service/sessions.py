"""Session tokens bound to connected devices, and the bearer check of every authenticated call."""

import uuid
from dataclasses import dataclass
from typing import Optional

from aiohttp import web

from .errors import ApiError, without_unstorable

DEVICE_NAME_MAX = 80
LAST_SEEN_STEP = 60.0


@dataclass
class Session:
    account_id: str
    device_id: str
    device_name: str


async def session_from_token(state, token, *, allow_expired_for: float = 0.0) -> Optional[Session]:
    """A session for a token that is signed by us, not expired and whose device is still connected.

    `allow_expired_for` accepts tokens that expired at most that many seconds ago (refresh).
    """
    claims = state.signer.read(token)
    if claims is None:
        return None
    now = state.now()
    if claims.expires_at + allow_expired_for <= now:
        return None
    row = await state.db.one(
        "SELECT d.name, d.last_seen_at FROM devices d JOIN accounts a ON a.id = d.account_id "
        "WHERE d.id = ? AND d.account_id = ? AND a.verified = 1",
        (claims.device_id, claims.account_id))
    if row is None:
        return None
    if now - row["last_seen_at"] > LAST_SEEN_STEP:
        await state.db.run("UPDATE devices SET last_seen_at = ? WHERE id = ?",
                           (now, claims.device_id))
    return Session(claims.account_id, claims.device_id, row["name"])


async def require_session(request: web.Request) -> Session:
    header = request.headers.get("Authorization", "")
    scheme, _, token = header.partition(" ")
    if scheme.lower() != "bearer" or not token.strip():
        raise ApiError(401, "Требуется вход в аккаунт")
    session = await session_from_token(request.app["state"], token.strip())
    if session is None:
        raise ApiError(401, "Сессия недействительна или истекла")
    return session


def issue_token(state, account_id: str, device_id: str) -> tuple:
    expires_at = int(state.now()) + state.config.token_ttl
    return state.signer.issue(account_id, device_id, expires_at), expires_at


def clean_device_name(value, default: str = "Устройство") -> str:
    name = " ".join(without_unstorable(value).split()) if isinstance(value, str) else ""
    return name[:DEVICE_NAME_MAX] or default


async def connect_device(state, db, account_id: str, name: str, device_key: str,
                         platform: str) -> str:
    """The device of this computer (same device_key) is reused; anything else becomes a new one.

    `db` is the database or an open transaction of it.
    """
    now = state.now()
    if device_key:
        row = await db.one("SELECT id FROM devices WHERE account_id = ? AND device_key = ?",
                           (account_id, device_key))
        if row is not None:
            await db.run("UPDATE devices SET name = ?, platform = ?, last_seen_at = ? WHERE id = ?",
                         (name, platform, now, row["id"]))
            return row["id"]
    device_id = str(uuid.uuid4())
    await db.run(
        "INSERT INTO devices (id, account_id, name, device_key, platform, created_at, "
        "last_seen_at, ordinal) VALUES (?, ?, ?, ?, ?, ?, ?, "
        "(SELECT COALESCE(MAX(ordinal), 0) + 1 FROM devices))",
        (device_id, account_id, name, device_key, platform, now, now))
    return device_id
