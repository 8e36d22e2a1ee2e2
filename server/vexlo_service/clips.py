"""Clip calls: text uploads, history pages, availability, favourites and deletions."""

import re

from aiohttp import web

from . import store
from .errors import ApiError, bool_field, json_object, reply, text_field
from .sessions import require_session

CATEGORY_RE = re.compile(r"^[a-z_]{1,32}$")
HASH_MAX = 128
MAX_PAGE = 200
MAX_AVAILABILITY_IDS = 500


def clean_category(value, default: str = "other") -> str:
    return value if isinstance(value, str) and CATEGORY_RE.match(value) else default


async def upload_text(request: web.Request) -> web.Response:
    state = request.app["state"]
    session = await require_session(request)
    body = await json_object(request)
    # Only the encrypted form is stored; a plaintext `text` member is never read.
    payload = text_field(body, "encrypted_payload", max_len=2 ** 31)
    if len(payload) > state.config.max_text_bytes:
        raise ApiError(413, f"Текст больше допустимых {state.config.max_text_bytes} байт")
    nonce = text_field(body, "encryption_nonce", max_len=64)
    if not payload or not nonce:
        raise ApiError(422, "Текст должен быть зашифрован")
    version = body.get("encryption_version", 1)
    if not isinstance(version, int) or isinstance(version, bool) or not 1 <= version <= 1000:
        raise ApiError(422, "Поле «encryption_version» должно быть целым числом")
    content_hash = text_field(body, "content_hash", required=False, max_len=HASH_MAX)
    favorite = bool_field(body, "favorite")
    category = clean_category(body.get("category"))
    created_us = store.creation_time(body.get("created_at"), state.now())
    rec, pushed, _ = await store.save_clip(
        state, session, "text", created_us, favorite, content_hash, category=category,
        encrypted_payload=payload, encryption_nonce=nonce, encryption_version=version)
    if pushed:
        await state.hub.publish(session.account_id, rec)
    return reply(rec)


def _int_param(query, name: str, default: int, low: int, high: int) -> int:
    raw = query.get(name)
    if raw is None or raw == "":
        return default
    try:
        value = int(raw)
    except ValueError:
        raise ApiError(422, f"Параметр «{name}» должен быть целым числом")
    if not low <= value <= high:
        raise ApiError(422, f"Параметр «{name}» вне допустимого диапазона")
    return value


def _kind_param(query) -> str:
    kind = query.get("kind", "")
    if kind not in ("",) + store.KINDS:
        raise ApiError(422, "Неизвестный вид записей")
    return kind


async def list_clips(request: web.Request) -> web.Response:
    """Newest first: by creation time, then by sequence; the cursor continues after a given clip."""
    state = request.app["state"]
    session = await require_session(request)
    q = request.query
    kind = _kind_param(q)
    limit = min(_int_param(q, "limit", 50, 1, 2 ** 62), MAX_PAGE)
    where = ["c.account_id = ?"]
    params: list = [session.account_id]
    if kind:
        where.append("c.kind = ?")
        params.append(kind)
    offset = 0
    if "before_at" in q or "before_sequence" in q:
        before_at = q.get("before_at", "")
        before_us = store.parse_time_us(before_at)
        if before_us is None:
            # An offset "+" sent without percent-encoding arrives as a space.
            before_us = store.parse_time_us(before_at.replace(" ", "+"))
        if before_us is None:
            raise ApiError(422, "Параметр «before_at» должен быть датой ISO 8601")
        before_seq = _int_param(q, "before_sequence", 2 ** 62, 0, 2 ** 62)
        where.append("(c.created_us < ? OR (c.created_us = ? AND c.server_sequence < ?))")
        params += [before_us, before_us, before_seq]
    else:
        offset = _int_param(q, "offset", 0, 0, 10 ** 9)
    sql = (store.CLIP_SELECT + "WHERE " + " AND ".join(where) +
           " ORDER BY c.created_us DESC, c.server_sequence DESC LIMIT ? OFFSET ?")
    rows = await state.db.all(sql, tuple(params) + (limit, offset))
    return reply([store.record(r) for r in rows])


async def availability(request: web.Request) -> web.Response:
    state = request.app["state"]
    session = await require_session(request)
    body = await json_object(request)
    ids = body.get("ids")
    if not isinstance(ids, list) or not all(isinstance(i, str) for i in ids):
        raise ApiError(422, "Поле «ids» должно быть массивом строк")
    if len(ids) > MAX_AVAILABILITY_IDS:
        raise ApiError(422, f"Не больше {MAX_AVAILABILITY_IDS} идентификаторов за запрос")
    wanted = list(dict.fromkeys(i for i in ids if i))
    found = set()
    if wanted:
        marks = ", ".join("?" for _ in wanted)
        rows = await state.db.all(f"SELECT id FROM clips WHERE account_id = ? AND id IN ({marks})",
                                  (session.account_id, *wanted))
        found = {r["id"] for r in rows}
    return reply({"available_ids": [i for i in wanted if i in found]})


async def set_favorite(request: web.Request) -> web.Response:
    state = request.app["state"]
    session = await require_session(request)
    body = await json_object(request)
    favorite = bool_field(body, "favorite", required=True)
    hotkey = text_field(body, "hotkey", required=False, max_len=64).strip()
    clip_id = request.match_info["clip_id"]
    row = await store.get_clip(state.db, session.account_id, clip_id)
    if row is None:
        raise ApiError(404, "Запись не найдена")
    if not favorite:
        hotkey = ""
    elif body.get("hotkey") is None:
        # Pinning without naming a hotkey keeps the one the favourite already has.
        hotkey = row["favorite_hotkey"] if row["is_favorite"] else ""
    await state.db.run("UPDATE clips SET is_favorite = ?, favorite_hotkey = ? WHERE id = ?",
                       (int(favorite), hotkey, clip_id))
    await state.hub.publish(session.account_id, {
        "type": "favorite_changed", "id": clip_id, "favorite": favorite, "hotkey": hotkey,
        "source_device_id": session.device_id})
    return reply(store.record(await store.get_clip(state.db, session.account_id, clip_id)))


async def delete_clip(request: web.Request) -> web.Response:
    state = request.app["state"]
    session = await require_session(request)
    clip_id = request.match_info["clip_id"]
    row = await store.get_clip(state.db, session.account_id, clip_id)
    if row is None:
        raise ApiError(404, "Запись не найдена")
    await store.delete_rows(state, session.account_id, [row])
    await state.hub.publish(session.account_id, {
        "type": "clip_deleted", "id": clip_id, "source_device_id": session.device_id})
    return reply({"deleted_ids": [clip_id]})


async def delete_clips(request: web.Request) -> web.Response:
    """Bulk deletion of one kind, or of every kind for an empty `kind`; favourites stay."""
    state = request.app["state"]
    session = await require_session(request)
    if "kind" not in request.query:
        raise ApiError(422, "Параметр «kind» обязателен (пустой — все виды)")
    kind = _kind_param(request.query)
    sql = ("SELECT id, file_name, thumbnail_name FROM clips WHERE account_id = ? "
           "AND is_favorite = 0")
    params: tuple = (session.account_id,)
    if kind:
        sql += " AND kind = ?"
        params += (kind,)
    rows = await state.db.all(sql, params)
    ids = await store.delete_rows(state, session.account_id, rows)
    await state.hub.publish(session.account_id, {
        "type": "clips_deleted", "ids": ids, "kind": kind, "source_device_id": session.device_id})
    return reply({"deleted_ids": ids, "kind": kind})


def add_routes(app: web.Application) -> None:
    app.router.add_post("/v1/clips/text", upload_text)
    app.router.add_get("/v1/clips", list_clips)
    app.router.add_delete("/v1/clips", delete_clips)
    app.router.add_post("/v1/clips/availability", availability)
    app.router.add_patch("/v1/clips/{clip_id}/favorite", set_favorite)
    app.router.add_delete("/v1/clips/{clip_id}", delete_clip)
