"""Uniform error replies (a JSON object with `detail`) and request-body validation helpers."""

import asyncio
import json
import re
import logging
from typing import Any

from aiohttp import web

log = logging.getLogger("vexlo.server")


class ApiError(Exception):
    def __init__(self, status: int, detail: str, headers=None) -> None:
        super().__init__(detail)
        self.status = status
        self.detail = detail
        self.headers = headers or {}


def reply(data: Any, status: int = 200) -> web.Response:
    return web.json_response(data, status=status,
                             dumps=lambda v: json.dumps(v, ensure_ascii=False))


def error_reply(status: int, detail: str) -> web.Response:
    return reply({"detail": detail}, status)


_STATUS_TEXT = {
    404: "Не найдено",
    405: "Метод не поддерживается",
    413: "Запрос слишком большой",
}


def _refusal(request: web.Request, status: int, detail: str, headers=None) -> web.Response:
    resp = error_reply(status, detail)
    resp.headers.update(headers or {})
    if not request.content.is_eof():
        # The rest of a refused body is read and dropped, and the connection is not reused:
        # a client that stopped sending on our early reply must not have its next request
        # taken for the remainder of this body.
        resp.force_close()
    return resp


@web.middleware
async def error_middleware(request: web.Request, handler):
    try:
        return await handler(request)
    except ApiError as e:
        return _refusal(request, e.status, e.detail, e.headers)
    except web.HTTPException as e:
        if e.status < 400:
            raise
        return _refusal(request, e.status, _STATUS_TEXT.get(e.status, e.reason))
    except Exception:
        log.exception("unhandled error in %s %s", request.method, request.path)
        return _refusal(request, 500, "Внутренняя ошибка сервера")


BODY_STALLED = "Тело запроса не поступает"


async def within(request: web.Request, awaitable):
    """A read of the request body that fails when the client sends nothing for body_timeout."""
    try:
        return await asyncio.wait_for(awaitable, request.app["state"].config.body_timeout)
    except asyncio.TimeoutError:
        raise ApiError(408, BODY_STALLED)


async def read_body(request: web.Request) -> bytes:
    """The whole body, at most client_max_size bytes; each read waits at most body_timeout."""
    limit = request.app["state"].body_limit
    if request.content_length is not None and request.content_length > limit:
        raise ApiError(413, "Запрос слишком большой")
    data = bytearray()
    while True:
        chunk = await within(request, request.content.readany())
        if not chunk:
            return bytes(data)
        data += chunk
        if len(data) > limit:
            raise ApiError(413, "Запрос слишком большой")


async def json_object(request: web.Request) -> dict:
    """The body as a JSON object; anything else is the client's fault (422)."""
    raw = await read_body(request)
    if not raw.strip():
        return {}
    try:
        value = json.loads(raw.decode("utf-8"))
    except (UnicodeDecodeError, ValueError, RecursionError):
        # RecursionError: nesting deeper than the parser's stack, still the client's fault.
        raise ApiError(422, "Тело запроса не является корректным JSON")
    if not isinstance(value, dict):
        raise ApiError(422, "Ожидается JSON-объект")
    return value


_UNSTORABLE_RE = re.compile("[\x00\ud800-\udfff]")


def storable(text: str) -> bool:
    """False for NUL (PostgreSQL text cannot hold it) and lone surrogates (not UTF-8)."""
    return _UNSTORABLE_RE.search(text) is None


def without_unstorable(text: str) -> str:
    return _UNSTORABLE_RE.sub("", text)


def text_field(body: dict, name: str, *, required: bool = True, max_len: int = 256,
               default: str = "") -> str:
    value = body.get(name)
    if value is None:
        if required:
            raise ApiError(422, f"Поле «{name}» обязательно")
        return default
    if not isinstance(value, str):
        raise ApiError(422, f"Поле «{name}» должно быть строкой")
    if not storable(value):
        raise ApiError(422, f"Поле «{name}» содержит недопустимые символы")
    if len(value) > max_len:
        raise ApiError(422, f"Поле «{name}» слишком длинное")
    return value


def bool_field(body: dict, name: str, *, default: bool = False, required: bool = False) -> bool:
    value = body.get(name)
    if value is None:
        if required:
            raise ApiError(422, f"Поле «{name}» обязательно")
        return default
    if not isinstance(value, bool):
        raise ApiError(422, f"Поле «{name}» должно быть true или false")
    return value


def email_field(body: dict) -> str:
    email = text_field(body, "email", max_len=254).strip().lower()
    local, at, domain = email.partition("@")
    if not at or not local or not domain or any(c.isspace() for c in email):
        raise ApiError(422, "Некорректный email")
    return email


def password_field(body: dict, name: str, *, check_length: bool = True) -> str:
    password = text_field(body, name, max_len=1024)
    if check_length and len(password) < 8:
        raise ApiError(422, "Пароль должен быть не короче 8 символов")
    if not password:
        raise ApiError(422, f"Поле «{name}» обязательно")
    return password
