"""Accounts: registration with an e-mailed code, sign-in, refresh, passwords, signing out."""

import hmac
import json
import uuid

from aiohttp import web

from .errors import (ApiError, email_field, json_object, password_field, reply, text_field)
from .security import (burn_password_time, check_password, hash_password,
                       normalise_encryption_key, valid_encryption_key)
from .sessions import clean_device_name, connect_device, issue_token, require_session, \
    session_from_token

BAD_CREDENTIALS = "Неверный email или пароль"
BAD_CODE = "Неверный или просроченный код"


def _device_fields(body: dict) -> dict:
    key = body.get("encryption_key")
    return {
        "name": clean_device_name(body.get("device_name")),
        "device_key": text_field(body, "device_key", required=False, max_len=128),
        "platform": text_field(body, "platform", required=False, max_len=32) or "unknown",
        "encryption_key": normalise_encryption_key(key) if valid_encryption_key(key) else "",
    }


def _signed_in(state, account_id: str, email: str, device: dict, status: int) -> web.Response:
    """Connects the device and answers with its token and the account's key.

    The first key deposited with an account stays its key; later devices receive it.
    """
    with state.db.transaction() as db:
        row = db.one("SELECT encryption_key FROM accounts WHERE id = ?", (account_id,))
        key = row["encryption_key"]
        if not key and device["encryption_key"]:
            key = device["encryption_key"]
            db.run("UPDATE accounts SET encryption_key = ? WHERE id = ?", (key, account_id))
        device_id = connect_device(state, account_id, device["name"], device["device_key"],
                                   device["platform"])
    token, expires_at = issue_token(state, account_id, device_id)
    return reply({"token": token, "encryption_key": key, "account_id": account_id,
                  "device_id": device_id, "email": email, "expires_at": expires_at}, status)


def _send_code(state, email: str, purpose: str) -> None:
    code = state.codes.new_code()
    state.db.run(
        "INSERT INTO codes (email, purpose, code_hash, expires_at, attempts) VALUES (?, ?, ?, ?, 0) "
        "ON CONFLICT (email, purpose) DO UPDATE SET code_hash = excluded.code_hash, "
        "expires_at = excluded.expires_at, attempts = 0",
        (email, purpose, state.codes.digest(purpose, email, code),
         state.now() + state.config.code_ttl))
    state.mailer.send_code(email, purpose, code)


def _consume_code(state, email: str, purpose: str, code) -> None:
    """Checks an e-mailed code; it is used once and dies after too many wrong entries."""
    row = state.db.one("SELECT code_hash, expires_at, attempts FROM codes "
                       "WHERE email = ? AND purpose = ?", (email, purpose))
    if not isinstance(code, str) or row is None or row["expires_at"] <= state.now():
        raise ApiError(400, BAD_CODE)
    if not hmac.compare_digest(state.codes.digest(purpose, email, code.strip()), row["code_hash"]):
        attempts = row["attempts"] + 1
        if attempts >= state.config.code_attempts:
            state.db.run("DELETE FROM codes WHERE email = ? AND purpose = ?", (email, purpose))
            raise ApiError(400, "Слишком много неверных попыток. Запросите новый код")
        state.db.run("UPDATE codes SET attempts = ? WHERE email = ? AND purpose = ?",
                     (attempts, email, purpose))
        raise ApiError(400, BAD_CODE)
    state.db.run("DELETE FROM codes WHERE email = ? AND purpose = ?", (email, purpose))


async def register(request: web.Request) -> web.Response:
    state = request.app["state"]
    body = await json_object(request)
    email = email_field(body)
    password = password_field(body, "password")
    device = _device_fields(body)
    existing = state.db.one("SELECT id, verified FROM accounts WHERE email = ?", (email,))
    if existing is not None and existing["verified"]:
        raise ApiError(409, "Аккаунт с таким email уже существует. Войдите")
    salt, digest = hash_password(password)
    pending = json.dumps(device, ensure_ascii=False)
    if existing is None:
        state.db.run(
            "INSERT INTO accounts (id, email, password_salt, password_hash, pending_device, "
            "created_at) VALUES (?, ?, ?, ?, ?, ?)",
            (str(uuid.uuid4()), email, salt, digest, pending, state.now()))
    else:
        state.db.run("UPDATE accounts SET password_salt = ?, password_hash = ?, pending_device = ? "
                     "WHERE id = ?", (salt, digest, pending, existing["id"]))
    _send_code(state, email, "verify")
    return reply({"verification_required": True, "email": email,
                  "detail": "Код отправлен на email"}, 202)


async def verify(request: web.Request) -> web.Response:
    state = request.app["state"]
    body = await json_object(request)
    email = email_field(body)
    account = state.db.one("SELECT id, verified, pending_device FROM accounts WHERE email = ?",
                           (email,))
    if account is None or account["verified"]:
        raise ApiError(400, BAD_CODE)
    _consume_code(state, email, "verify", body.get("code"))
    try:
        device = json.loads(account["pending_device"])
    except ValueError:
        device = {}
    if not isinstance(device, dict):
        device = {}
    device = {"name": clean_device_name(device.get("name")),
              "device_key": str(device.get("device_key") or ""),
              "platform": str(device.get("platform") or "unknown"),
              "encryption_key": str(device.get("encryption_key") or "")}
    state.db.run("UPDATE accounts SET verified = 1, pending_device = '' WHERE id = ?",
                 (account["id"],))
    return _signed_in(state, account["id"], email, device, 201)


async def login(request: web.Request) -> web.Response:
    state = request.app["state"]
    body = await json_object(request)
    email = email_field(body)
    password = password_field(body, "password", check_length=False)
    device = _device_fields(body)
    account = state.db.one("SELECT id, verified, password_salt, password_hash FROM accounts "
                           "WHERE email = ?", (email,))
    if account is None:
        burn_password_time(password)
        raise ApiError(403, BAD_CREDENTIALS)
    if not check_password(password, account["password_salt"], account["password_hash"]):
        raise ApiError(403, BAD_CREDENTIALS)
    if not account["verified"]:
        raise ApiError(403, "Email не подтверждён. Зарегистрируйтесь снова, чтобы получить код")
    return _signed_in(state, account["id"], email, device, 200)


async def refresh(request: web.Request) -> web.Response:
    state = request.app["state"]
    body = await json_object(request)
    session = session_from_token(state, body.get("token"),
                                 allow_expired_for=state.config.refresh_grace)
    if session is None:
        raise ApiError(401, "Сессия истекла. Войдите снова")
    token, expires_at = issue_token(state, session.account_id, session.device_id)
    return reply({"token": token, "expires_at": expires_at})


async def change_password(request: web.Request) -> web.Response:
    state = request.app["state"]
    session = require_session(request)
    body = await json_object(request)
    current = password_field(body, "current_password", check_length=False)
    new = password_field(body, "new_password")
    account = state.db.one("SELECT password_salt, password_hash FROM accounts WHERE id = ?",
                           (session.account_id,))
    # 403, not 401: a wrong current password must not look like an expired session.
    if not check_password(current, account["password_salt"], account["password_hash"]):
        raise ApiError(403, "Текущий пароль неверен")
    salt, digest = hash_password(new)
    state.db.run("UPDATE accounts SET password_salt = ?, password_hash = ? WHERE id = ?",
                 (salt, digest, session.account_id))
    return reply({"detail": "Пароль изменён"})


async def reset_request(request: web.Request) -> web.Response:
    state = request.app["state"]
    body = await json_object(request)
    email = email_field(body)
    account = state.db.one("SELECT verified FROM accounts WHERE email = ?", (email,))
    if account is not None and account["verified"]:
        _send_code(state, email, "reset")
    # The same answer for unknown addresses, so the call does not reveal who has an account.
    return reply({"detail": "Если аккаунт существует, код отправлен на email"}, 202)


async def reset_confirm(request: web.Request) -> web.Response:
    state = request.app["state"]
    body = await json_object(request)
    email = email_field(body)
    new = password_field(body, "new_password")
    account = state.db.one("SELECT id FROM accounts WHERE email = ? AND verified = 1", (email,))
    if account is None:
        raise ApiError(400, BAD_CODE)
    _consume_code(state, email, "reset", body.get("code"))
    salt, digest = hash_password(new)
    with state.db.transaction() as db:
        db.run("UPDATE accounts SET password_salt = ?, password_hash = ? WHERE id = ?",
               (salt, digest, account["id"]))
        # Whoever knew the old password may hold a session: a reset ends all of them.
        db.run("DELETE FROM devices WHERE account_id = ?", (account["id"],))
    await state.hub.disconnect(account["id"])
    return reply({"detail": "Новый пароль сохранён"})


async def logout_all(request: web.Request) -> web.Response:
    state = request.app["state"]
    session = require_session(request)
    state.db.run("DELETE FROM devices WHERE account_id = ?", (session.account_id,))
    await state.hub.disconnect(session.account_id)
    return reply({"detail": "Все устройства отключены"})


def add_routes(app: web.Application) -> None:
    app.router.add_post("/v1/auth/register", register)
    app.router.add_post("/v1/auth/register/verify", verify)
    app.router.add_post("/v1/auth/login", login)
    app.router.add_post("/v1/auth/refresh", refresh)
    app.router.add_post("/v1/auth/password/change", change_password)
    app.router.add_post("/v1/auth/password/reset/request", reset_request)
    app.router.add_post("/v1/auth/password/reset/confirm", reset_confirm)
    app.router.add_post("/v1/auth/logout-all", logout_all)
