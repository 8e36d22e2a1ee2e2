"""Downloads of stored files and thumbnails, and the account export archive."""

import asyncio
import json
import mimetypes
import os
import tempfile
import zipfile
from datetime import datetime, timezone
from urllib.parse import quote

from aiohttp import web

from . import store
from .errors import ApiError
from .sessions import require_session

CHUNK = 256 * 1024


async def _clip_for_file(state, session, file_name: str):
    """The caller's clip that owns a stored name; names that are not ours are refused first."""
    path = state.stored_path(session.account_id, file_name)
    if path is None:
        raise ApiError(400, "Недопустимое имя файла")
    row = await state.db.one("SELECT * FROM clips WHERE account_id = ? AND file_name = ?",
                             (session.account_id, file_name))
    if row is None or not os.path.isfile(path):
        raise ApiError(404, "Файл не найден")
    return row, path


async def _write(request, resp, chunk: bytes) -> bool:
    """Writes a chunk of a reply; a client that reads nothing for body_timeout is cut off (False),
    so that it cannot hold a connection and a handler forever."""
    try:
        await asyncio.wait_for(resp.write(chunk), request.app["state"].config.body_timeout)
        return True
    except asyncio.TimeoutError:
        if request.transport is not None:
            request.transport.abort()
        return False


async def _send_file(request, path: str, content_type: str, download_name: str):
    """Streams the file from within the handler, so the connection counts as busy until the
    last byte is written (a slow reader is not taken for an idle connection)."""
    loop = asyncio.get_running_loop()
    try:
        handle = await loop.run_in_executor(None, open, path, "rb")
    except FileNotFoundError:
        raise ApiError(404, "Файл не найден")
    with handle:
        resp = web.StreamResponse(headers={
            "Content-Type": content_type,
            "Cache-Control": "private, no-store",
            "Content-Disposition": "attachment; filename*=UTF-8''" + quote(download_name, safe=""),
        })
        resp.content_length = os.fstat(handle.fileno()).st_size
        await resp.prepare(request)
        while True:
            chunk = await loop.run_in_executor(None, handle.read, CHUNK)
            if not chunk:
                break
            if not await _write(request, resp, chunk):
                return resp
        await resp.write_eof()
    return resp


async def download(request: web.Request) -> web.StreamResponse:
    state = request.app["state"]
    session = await require_session(request)
    row, path = await _clip_for_file(state, session, request.match_info["file_name"])
    ctype = mimetypes.guess_type(row["original_name"] or row["file_name"])[0] \
        or mimetypes.guess_type(row["file_name"])[0] or "application/octet-stream"
    return await _send_file(request, path, ctype, row["original_name"] or row["file_name"])


async def thumbnail(request: web.Request) -> web.StreamResponse:
    state = request.app["state"]
    session = await require_session(request)
    row, _ = await _clip_for_file(state, session, request.match_info["file_name"])
    thumb = state.stored_path(session.account_id, row["thumbnail_name"], thumbnail=True) \
        if row["thumbnail_name"] else None
    if thumb is None or not os.path.isfile(thumb):
        raise ApiError(404, "Миниатюра не найдена")
    return await _send_file(request, thumb, "image/png", row["thumbnail_name"])


def _write_archive(out_path: str, manifest: dict, files: list) -> None:
    with zipfile.ZipFile(out_path, "w", allowZip64=True) as zf:
        zf.writestr("manifest.json", json.dumps(manifest, ensure_ascii=False, indent=1),
                    compress_type=zipfile.ZIP_DEFLATED)
        for arcname, path in files:
            try:
                zf.write(path, arcname, compress_type=zipfile.ZIP_STORED)
            except FileNotFoundError:
                # Removed by a deletion or the retention sweep while the archive was written.
                pass


async def export(request: web.Request) -> web.StreamResponse:
    """A ZIP with manifest.json (account, devices, every clip record, texts still encrypted) and
    the stored files under files/."""
    state = request.app["state"]
    session = await require_session(request)
    account = await state.db.one("SELECT id, email FROM accounts WHERE id = ?",
                                 (session.account_id,))
    rows = await state.db.all(store.CLIP_SELECT + "WHERE c.account_id = ? "
                        "ORDER BY c.created_us DESC, c.server_sequence DESC", (session.account_id,))
    devices = await state.db.all("SELECT id, name, platform FROM devices WHERE account_id = ? "
                           "ORDER BY ordinal, created_at, id", (session.account_id,))
    files = []
    for row in rows:
        if row["file_name"]:
            path = state.stored_path(session.account_id, row["file_name"])
            if path:
                files.append(("files/" + row["file_name"], path))
    manifest = {
        "format": "vexlo-export",
        "version": 1,
        "exported_at": datetime.fromtimestamp(state.now(), tz=timezone.utc).isoformat(),
        "account": {"id": account["id"], "email": account["email"]},
        "devices": [dict(d) for d in devices],
        "clips": [store.record(r) for r in rows],
    }
    fd, tmp = tempfile.mkstemp(dir=state.tmp_dir, prefix="export-", suffix=".zip")
    os.close(fd)
    try:
        await asyncio.get_running_loop().run_in_executor(None, _write_archive, tmp, manifest, files)
        handle = open(tmp, "rb")
    finally:
        os.unlink(tmp)  # the open handle keeps the data until the reply is sent
    with handle:
        size = os.fstat(handle.fileno()).st_size
        resp = web.StreamResponse(headers={
            "Content-Type": "application/zip",
            "Content-Disposition": 'attachment; filename="vexlo-export.zip"',
            "Cache-Control": "private, no-store"})
        resp.content_length = size
        await resp.prepare(request)
        while True:
            chunk = handle.read(CHUNK)
            if not chunk:
                break
            if not await _write(request, resp, chunk):
                return resp
        await resp.write_eof()
    return resp


def add_routes(app: web.Application) -> None:
    app.router.add_get("/v1/files/{file_name}", download)
    app.router.add_get("/v1/files/{file_name}/thumbnail", thumbnail)
    app.router.add_get("/v1/account/export", export)
