"""Accounts: registration with an e-mailed code, sign-in, refresh, passwords, signing out."""

import hmac
import json
import uuid

from aiohttp import web

from . import throttle
from .errors import (ApiError, email_field, json_object, password_field, reply, text_field)
from .mailer import MailError
from .security import (burn_password_time, check_password, hash_password,
                       normalise_encryption_key, valid_encryption_key)
from .sessions import clean_device_name, connect_device, issue_token, require_session, \
    session_from_token

BAD_CREDENTIALS = "Неверный email или пароль"
BAD_CODE = "Неверный или просроченный код"
TOO_MANY_WRONG = "Слишком много неверных попыток. Запросите новый код"
NO_MAIL = "Не удалось отправить письмо. Повторите попытку позже"


def _device_fields(body: dict) -> dict:
    key = body.get("encryption_key")
    return {
        "name": clean_device_name(body.get("device_name")),
        "device_key": text_field(body, "device_key", required=False, max_len=128),
        "platform": text_field(body, "platform", required=False, max_len=32) or "unknown",
        "encryption_key": normalise_encryption_key(key) if valid_encryption_key(key) else "",
    }


async def _signed_in(state, account_id: str, email: str, device: dict,
                     status: int) -> web.Response:
    """Connects the device and answers with its token and the account's key.

    The first key deposited with an account stays its key; later devices receive it.
    """
    async with state.db.transaction() as db:
        row = await db.one("SELECT encryption_key FROM accounts WHERE id = ?", (account_id,))
        key = row["encryption_key"]
        if not key and device["encryption_key"]:
            key = device["encryption_key"]
            await db.run("UPDATE accounts SET encryption_key = ? WHERE id = ?", (key, account_id))
        device_id = await connect_device(state, db, account_id, device["name"],
                                         device["device_key"], device["platform"])
    token, expires_at = issue_token(state, account_id, device_id)
    return reply({"token": token, "encryption_key": key, "account_id": account_id,
                  "device_id": device_id, "email": email, "expires_at": expires_at}, status)


async def _hash(state, password: str) -> tuple:
    return await state.workers.run(hash_password, password)


async def _check(state, password: str, salt: bytes, digest: bytes) -> bool:
    return await state.workers.run(check_password, password, bytes(salt), bytes(digest))


async def _arm_code(state, email: str, purpose: str) -> str:
    """A new code for the address. Wrong entries made against a code still alive carry over to
    its successor, so asking for codes again and again does not buy fresh guesses (and every
    wrong entry also counts towards the account's throttle)."""
    code = state.codes.new_code()
    now = state.now()
    await state.db.run(
        "INSERT INTO codes (email, purpose, code_hash, expires_at, attempts) "
        "VALUES (?, ?, ?, ?, 0) ON CONFLICT (email, purpose) DO UPDATE SET code_hash = excluded.code_hash, "
        "expires_at = excluded.expires_at, "
        "attempts = CASE WHEN codes.expires_at > ? THEN codes.attempts ELSE 0 END",
        (email, purpose, state.codes.digest(purpose, email, code), now + state.config.code_ttl,
         now))
    return code


async def _consume_code(state, request, email: str, purpose: str, code) -> None:
    """Checks an e-mailed code; it is used once and dies after too many wrong entries."""
    await state.throttle.attempt(throttle.CODE, request, email)
    row = await state.db.one("SELECT code_hash, expires_at, attempts FROM codes "
                             "WHERE email = ? AND purpose = ?", (email, purpose))
    usable = (isinstance(code, str) and row is not None and row["expires_at"] > state.now()
              and row["attempts"] < state.config.code_attempts)
    if usable and hmac.compare_digest(state.codes.digest(purpose, email, code.strip()),
                                      bytes(row["code_hash"])):
        # Used once, also when two requests bring it at the same time.
        taken = await state.db.run("DELETE FROM codes WHERE email = ? AND purpose = ? AND "
                                   "code_hash = ?", (email, purpose, row["code_hash"]))
        if taken == 1:
            await state.throttle.succeeded(throttle.CODE, request, email)
            return
    if row is None or not usable:
        raise ApiError(400, BAD_CODE)
    attempts = row["attempts"] + 1
    if attempts >= state.config.code_attempts:
        await state.db.run("DELETE FROM codes WHERE email = ? AND purpose = ?", (email, purpose))
        raise ApiError(400, TOO_MANY_WRONG)
    await state.db.run("UPDATE codes SET attempts = ? WHERE email = ? AND purpose = ?",
                       (attempts, email, purpose))
    raise ApiError(400, BAD_CODE)


async def register(request: web.Request) -> web.Response:
    state = request.app["state"]
    body = await json_object(request)
    email = email_field(body)
    password = password_field(body, "password")
    device = _device_fields(body)
    existing = await state.db.one("SELECT id, verified FROM accounts WHERE email = ?", (email,))
    if existing is not None and existing["verified"]:
        raise ApiError(409, "Аккаунт с таким email уже существует. Войдите")
    await state.throttle.attempt(throttle.REGISTER, request, email)
    salt, digest = await _hash(state, password)
    pending = json.dumps(device, ensure_ascii=False)
    if existing is None:
        await state.db.run(
            "INSERT INTO accounts (id, email, password_salt, password_hash, pending_device, "
            "created_at) VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT (email) DO UPDATE SET "
            "password_salt = excluded.password_salt, password_hash = excluded.password_hash, "
            "pending_device = excluded.pending_device WHERE accounts.verified = 0",
            (str(uuid.uuid4()), email, salt, digest, pending, state.now()))
    else:
        await state.db.run("UPDATE accounts SET password_salt = ?, password_hash = ?, "
                           "pending_device = ? WHERE id = ? AND verified = 0",
                           (salt, digest, pending, existing["id"]))
    code = await _arm_code(state, email, "verify")
    try:
        await state.mailer.send_code(email, "verify", code)
    except MailError:
        raise ApiError(503, NO_MAIL)
    return reply({"verification_required": True, "email": email,
                  "detail": "Код отправлен на email"}, 202)


async def verify(request: web.Request) -> web.Response:
    state = request.app["state"]
    body = await json_object(request)
    email = email_field(body)
    account = await state.db.one("SELECT id, verified, pending_device FROM accounts "
                                 "WHERE email = ?", (email,))
    if account is None or account["verified"]:
        await state.throttle.attempt(throttle.CODE, request, email)
        raise ApiError(400, BAD_CODE)
    await _consume_code(state, request, email, "verify", body.get("code"))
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
    await state.db.run("UPDATE accounts SET verified = 1, pending_device = '' WHERE id = ?",
                       (account["id"],))
    return await _signed_in(state, account["id"], email, device, 201)


async def login(request: web.Request) -> web.Response:
    state = request.app["state"]
    body = await json_object(request)
    email = email_field(body)
    password = password_field(body, "password", check_length=False)
    device = _device_fields(body)
    # Counted by the address typed, so an unknown account is limited exactly like a known one.
    await state.throttle.attempt(throttle.LOGIN, request, email)
    account = await state.db.one("SELECT id, verified, password_salt, password_hash FROM accounts "
                                 "WHERE email = ?", (email,))
    if account is None:
        await state.workers.run(burn_password_time, password)
        ok = False
    else:
        ok = await _check(state, password, account["password_salt"], account["password_hash"])
    if not ok:
        raise ApiError(403, BAD_CREDENTIALS)
    await state.throttle.succeeded(throttle.LOGIN, request, email)
    if not account["verified"]:
        raise ApiError(403, "Email не подтверждён. Зарегистрируйтесь снова, чтобы получить код")
    return await _signed_in(state, account["id"], email, device, 200)


async def refresh(request: web.Request) -> web.Response:
    state = request.app["state"]
    body = await json_object(request)
    session = await session_from_token(state, body.get("token"),
                                       allow_expired_for=state.config.refresh_grace)
    if session is None:
        raise ApiError(401, "Сессия истекла. Войдите снова")
    token, expires_at = issue_token(state, session.account_id, session.device_id)
    return reply({"token": token, "expires_at": expires_at})


async def change_password(request: web.Request) -> web.Response:
    state = request.app["state"]
    session = await require_session(request)
    body = await json_object(request)
    current = password_field(body, "current_password", check_length=False)
    new = password_field(body, "new_password")
    account = await state.db.one("SELECT email, password_salt, password_hash FROM accounts "
                                 "WHERE id = ?", (session.account_id,))
    # The current password can be guessed through a stolen session as well.
    await state.throttle.attempt(throttle.LOGIN, request, account["email"])
    # 403, not 401: a wrong current password must not look like an expired session.
    if not await _check(state, current, account["password_salt"], account["password_hash"]):
        raise ApiError(403, "Текущий пароль неверен")
    await state.throttle.succeeded(throttle.LOGIN, request, account["email"])
    salt, digest = await _hash(state, new)
    await state.db.run("UPDATE accounts SET password_salt = ?, password_hash = ? WHERE id = ?",
                       (salt, digest, session.account_id))
    return reply({"detail": "Пароль изменён"})


async def reset_request(request: web.Request) -> web.Response:
    state = request.app["state"]
    body = await json_object(request)
    email = email_field(body)
    # Limited by the address typed, whether an account has it or not.
    await state.throttle.attempt(throttle.MAIL, request, email)
    account = await state.db.one("SELECT verified FROM accounts WHERE email = ?", (email,))
    if account is not None and account["verified"]:
        code = await _arm_code(state, email, "reset")
        try:
            await state.mailer.send_code(email, "reset", code)
        except MailError:
            pass  # a different answer would tell who has an account
    # The same answer for unknown addresses, so the call does not reveal who has an account.
    return reply({"detail": "Если аккаунт существует, код отправлен на email"}, 202)


async def end_all_sessions(state, db, account_id: str) -> None:
    """Every device and every pairing token of the account stop working (inside `db`'s
    transaction); the caller closes the websockets after it commits."""
    await db.run("DELETE FROM pairings WHERE account_id = ?", (account_id,))
    await db.run("DELETE FROM devices WHERE account_id = ?", (account_id,))


async def reset_confirm(request: web.Request) -> web.Response:
    state = request.app["state"]
    body = await json_object(request)
    email = email_field(body)
    new = password_field(body, "new_password")
    account = await state.db.one("SELECT id FROM accounts WHERE email = ? AND verified = 1",
                                 (email,))
    if account is None:
        await state.throttle.attempt(throttle.CODE, request, email)
        raise ApiError(400, BAD_CODE)
    await _consume_code(state, request, email, "reset", body.get("code"))
    salt, digest = await _hash(state, new)
    async with state.db.transaction() as db:
        await db.run("UPDATE accounts SET password_salt = ?, password_hash = ? WHERE id = ?",
                     (salt, digest, account["id"]))
        # Whoever knew the old password may hold a session or a pairing token: a reset ends
        # all of them.
        await end_all_sessions(state, db, account["id"])
    await state.hub.disconnect(account["id"])
    return reply({"detail": "Новый пароль сохранён"})


async def logout_all(request: web.Request) -> web.Response:
    state = request.app["state"]
    session = await require_session(request)
    async with state.db.transaction() as db:
        await end_all_sessions(state, db, session.account_id)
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
