"""Image and attachment uploads: multipart bodies streamed to disk under names made here."""

import hashlib
import os
import re
import tempfile
import uuid
from dataclasses import dataclass, field

from aiohttp import web
from . import imagework, store
from .errors import ApiError, reply, within
from .sessions import require_session

CHUNK = 256 * 1024
SMALL_FIELD_MAX = 256
_CONTROL_RE = re.compile(r"[\x00-\x1f\x7f]")

MALFORMED = "Повреждённое multipart-тело запроса"


@dataclass
class Received:
    path: str = ""
    size: int = 0
    sha256: str = ""
    original_name: str = ""
    fields: dict = field(default_factory=dict)


def clean_original_name(value) -> str:
    name = value if isinstance(value, str) else ""
    name = re.split(r"[\\/]", name)[-1]
    name = _CONTROL_RE.sub("", name).strip().replace('"', "")
    return name[:255] or "file"


def _extension(name: str) -> str:
    ext = os.path.splitext(name)[1].lower()
    return ext if re.fullmatch(r"\.[a-z0-9]{1,10}", ext) else ""


async def _small_text(request, part) -> str:
    data = bytearray()
    while True:
        chunk = await within(request, part.read_chunk(1024))
        if not chunk:
            break
        data += chunk
        if len(data) > SMALL_FIELD_MAX:
            raise ApiError(422, f"Поле «{part.name}» слишком длинное")
    try:
        return data.decode("utf-8").strip()
    except UnicodeDecodeError:
        raise ApiError(422, f"Поле «{part.name}» не в UTF-8")


async def receive_multipart(state, request: web.Request, limit: int, too_big: str) -> Received:
    """Reads the parts one by one; the `file` part goes to a temporary file chunk by chunk."""
    if request.content_type != "multipart/form-data":
        raise ApiError(422, "Ожидается тело multipart/form-data")
    got = Received()
    fd, got.path = tempfile.mkstemp(dir=state.tmp_dir, prefix="upload-")
    have_file = False
    try:
        with os.fdopen(fd, "wb") as out:
            try:
                reader = await request.multipart()
                while True:
                    part = await within(request, reader.next())
                    if part is None:
                        break
                    if not hasattr(part, "read_chunk"):
                        raise ApiError(422, MALFORMED)
                    if part.name == "file":
                        if have_file:
                            raise ApiError(422, "Ожидается один файл")
                        have_file = True
                        got.original_name = clean_original_name(part.filename)
                        digest = hashlib.sha256()
                        while True:
                            chunk = await within(request, part.read_chunk(CHUNK))
                            if not chunk:
                                break
                            got.size += len(chunk)
                            if got.size > limit:
                                raise ApiError(413, too_big)
                            digest.update(chunk)
                            out.write(chunk)
                        got.sha256 = digest.hexdigest()
                    elif part.name in ("category", "favorite", "created_at"):
                        got.fields[part.name] = await _small_text(request, part)
                    else:
                        await within(request, part.release())
            except ApiError:
                raise
            except Exception:
                raise ApiError(422, MALFORMED)
        if not have_file:
            raise ApiError(422, "В запросе нет части «file»")
        return got
    except BaseException:
        _unlink(got.path)
        raise


def _unlink(path: str) -> None:
    try:
        os.unlink(path)
    except (FileNotFoundError, TypeError):
        pass


def _favorite(fields: dict) -> bool:
    return fields.get("favorite", "").lower() in ("true", "1", "yes", "on")


async def image_job(state, name: str, *args):
    """Image decoding is CPU work: it runs in the worker processes, never on the event loop."""
    return await state.workers.run_process(imagework.run_job, name, state.config.image_gate,
                                           *args)


async def _stored_duplicate(state, session, kind: str, sha256: str):
    """The clip that already holds these bytes; one whose file has vanished is dropped."""
    same = await store.find_duplicate(state.db, session.account_id, kind, sha256)
    if same is None:
        return None
    path = state.stored_path(session.account_id, same["file_name"])
    if path and os.path.isfile(path):
        return same
    await store.delete_rows(state, session.account_id, [same])
    return None


async def _finish(state, session, kind: str, got: Received, ext: str,
                  evicted: list) -> web.Response:
    created_us = store.creation_time(got.fields.get("created_at"), state.now())
    favorite = _favorite(got.fields)
    same = await _stored_duplicate(state, session, kind, got.sha256)
    done = await store.refresh_existing(state, session, same["id"], created_us, favorite) \
        if same is not None else None
    if done is not None:
        _unlink(got.path)
        rec, pushed = done
        if pushed:
            await state.hub.publish(session.account_id, rec)
        return reply(rec)
    folder = state.account_dir(session.account_id, create=True)
    stem = uuid.uuid4().hex
    name = stem + ext
    final = os.path.join(folder, name)
    os.replace(got.path, final)
    thumb_name = ""
    if kind == "file" and await image_job(
            state, "thumbnail", final, os.path.join(folder, "thumbnails", stem + ".png")):
        thumb_name = stem + ".png"
    category = "screenshot" if got.fields.get("category") == "screenshot" else "other"
    rec, pushed, new = await store.save_clip(
        state, session, kind, created_us, favorite, got.sha256,
        category=category if kind == "file" else "other", file_name=name,
        original_name=got.original_name, size_bytes=got.size, thumbnail_name=thumb_name)
    if not new:
        # The same bytes were stored meanwhile by a concurrent upload: keep that one.
        store.remove_files(state, session.account_id,
                           [{"file_name": name, "thumbnail_name": thumb_name}])
    if pushed:
        await state.hub.publish(session.account_id, rec)
    if evicted:
        # Evicted images only lose their cloud copy: devices re-check availability and keep theirs.
        await state.hub.publish(session.account_id, {"type": "account_updated",
                                                     "source_device_id": ""})
    return reply(rec)


async def upload_image(request: web.Request) -> web.Response:
    state = request.app["state"]
    session = await require_session(request)
    limit = state.config.max_image_bytes
    got = await receive_multipart(state, request, limit,
                                  f"Изображение больше допустимых {limit} байт")
    try:
        ext = await image_job(state, "check", got.path)
        if not ext:
            raise ApiError(422, "Файл не является изображением")
        evicted: list = []
        if await _stored_duplicate(state, session, "file", got.sha256) is None:
            evicted = await store.make_room_for_image(state, session.account_id, got.size)
            if evicted is None:
                raise ApiError(413, "Облачное хранилище изображений заполнено. Удалите старые "
                                    "изображения или включите автоматическое удаление")
        return await _finish(state, session, "file", got, ext, evicted)
    finally:
        _unlink(got.path)


async def upload_attachment(request: web.Request) -> web.Response:
    state = request.app["state"]
    session = await require_session(request)
    limit = state.config.max_attachment_bytes
    got = await receive_multipart(state, request, limit, f"Файл больше допустимых {limit} байт")
    try:
        return await _finish(state, session, "attachment", got, _extension(got.original_name), [])
    finally:
        _unlink(got.path)


def add_routes(app: web.Application) -> None:
    app.router.add_post("/v1/clips/file", upload_image)
    app.router.add_post("/v1/clips/attachment", upload_attachment)
