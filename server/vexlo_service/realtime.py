"""Realtime channel: one websocket per connected device, fed with clips and notices of its account.

With PostgreSQL several processes hold websockets; every notice is delivered to this process's
own sockets at once and handed to the others through LISTEN/NOTIFY. A notice too large for a
notification waits in the `events` table and the notification carries its id.
"""

import asyncio
import json
import logging

from aiohttp import WSMsgType, web

from .errors import ApiError
from .sessions import session_from_token

log = logging.getLogger("vexlo.server")

SEND_TIMEOUT = 10.0
CHANNEL = "vexlo_events"
# PostgreSQL refuses notification payloads of 8000 bytes and more.
INLINE_MAX = 7000
# Events kept for peers that have not read them yet.
EVENT_KEEP_SECONDS = 300.0
DEVICE_GONE = 4001
GOING_AWAY = 1001


class Hub:
    def __init__(self, state) -> None:
        self._state = state
        self._sockets: dict = {}  # account id -> {websocket: device id}
        self._close_codes: dict = {}  # websocket -> code it is being closed with
        self._inbox: asyncio.Queue = None
        self._reader = None
        self._watch = None

    @property
    def _shared(self) -> bool:
        return self._state.db.engine == "postgresql"

    async def start(self) -> None:
        if not self._shared:
            return
        self._inbox = asyncio.Queue()
        # One reader, so that the notices of one peer reach the sockets in their order.
        self._reader = asyncio.get_running_loop().create_task(self._read_inbox())
        await self._state.db.listen(CHANNEL, self._inbox.put)
        self._watch = asyncio.get_running_loop().create_task(self._keep_listening())

    async def _keep_listening(self) -> None:
        """A lost listening connection (database restart, network) is made again; notices sent
        in between are missed, as while a device is offline."""
        while True:
            await asyncio.sleep(self._state.config.listen_check_interval)
            try:
                if not self._state.db.listening():
                    log.warning("realtime listener lost; listening again")
                    await self._state.db.listen(CHANNEL, self._inbox.put)
            except Exception:
                log.exception("realtime listener could not be restored")

    async def stop(self) -> None:
        for task in (self._watch, self._reader):
            if task is not None:
                task.cancel()
                try:
                    await task
                except asyncio.CancelledError:
                    pass
        self._watch = self._reader = None
        await self.close_all()

    def add(self, account_id: str, device_id: str, ws: web.WebSocketResponse) -> None:
        self._sockets.setdefault(account_id, {})[ws] = device_id

    def remove(self, account_id: str, ws: web.WebSocketResponse) -> None:
        peers = self._sockets.get(account_id)
        if peers is not None:
            peers.pop(ws, None)
            if not peers:
                del self._sockets[account_id]

    def count(self, account_id: str) -> int:
        return len(self._sockets.get(account_id, {}))

    def close_code(self, ws: web.WebSocketResponse):
        return self._close_codes.get(ws)

    def forget(self, ws: web.WebSocketResponse) -> None:
        self._close_codes.pop(ws, None)

    async def publish(self, account_id: str, message: dict) -> None:
        """Sends one text frame to every device of the account, wherever its socket is held."""
        await self._deliver(account_id, message)
        await self._tell_peers({"a": account_id, "m": message})

    async def disconnect(self, account_id: str, device_id=None) -> None:
        """Closes the sockets of one device, or of the whole account when device_id is None."""
        await self._close(account_id, device_id)
        await self._tell_peers({"a": account_id, "close": device_id or ""})

    async def close_all(self) -> None:
        """On shutdown: "going away" (1001), not "device disconnected", so clients reconnect."""
        for account_id in list(self._sockets):
            await self._close(account_id, None, code=GOING_AWAY, reason=b"service stopping")

    async def _deliver(self, account_id: str, message: dict) -> None:
        peers = list(self._sockets.get(account_id, {}))
        if not peers:
            return
        text = json.dumps(message, ensure_ascii=False)

        async def send(ws: web.WebSocketResponse) -> None:
            try:
                await asyncio.wait_for(ws.send_str(text), SEND_TIMEOUT)
            except Exception:
                # A stuck peer is dropped.
                self.remove(account_id, ws)
                await ws.close()

        await asyncio.gather(*(send(ws) for ws in peers if not ws.closed))

    async def _close(self, account_id: str, device_id, code: int = DEVICE_GONE,
                     reason: bytes = b"device disconnected") -> None:
        peers = self._sockets.get(account_id, {})
        doomed = [ws for ws, dev in peers.items() if device_id is None or dev == device_id]
        for ws in doomed:
            self.remove(account_id, ws)
            self._close_codes[ws] = (code, reason)
            await ws.close(code=code, message=reason)

    async def _tell_peers(self, note: dict) -> None:
        if not self._shared:
            return
        db = self._state.db
        note["p"] = self._state.process_id
        text = json.dumps(note, ensure_ascii=False)
        try:
            if len(text.encode("utf-8")) > INLINE_MAX:
                row = await db.one("INSERT INTO events (body, created_at) VALUES (?, ?) "
                                   "RETURNING id", (text, self._state.now()))
                text = json.dumps({"p": self._state.process_id, "e": row["id"]})
            await db.notify(CHANNEL, text)
        except Exception:
            log.exception("realtime notice to the other processes failed")

    async def _read_inbox(self) -> None:
        while True:
            payload = await self._inbox.get()
            try:
                await self._receive(payload)
            except Exception:
                log.exception("realtime notice from another process dropped")

    async def _receive(self, payload: str) -> None:
        note = json.loads(payload)
        if note.get("p") == self._state.process_id:
            return
        if "e" in note:
            row = await self._state.db.one("SELECT body FROM events WHERE id = ?", (note["e"],))
            if row is None:
                return
            note = json.loads(row["body"])
        if "m" in note:
            await self._deliver(note["a"], note["m"])
        elif "close" in note:
            await self._close(note["a"], note["close"] or None)

    async def sweep(self) -> None:
        if self._shared:
            await self._state.db.run("DELETE FROM events WHERE created_at < ?",
                                     (self._state.now() - EVENT_KEEP_SECONDS,))


async def websocket_handler(request: web.Request) -> web.StreamResponse:
    state = request.app["state"]
    session = await session_from_token(state, request.query.get("token", ""))
    if session is None:
        # Refused before the upgrade, so the client sees a plain 401.
        raise ApiError(401, "Недействительный токен")
    ws = web.WebSocketResponse(heartbeat=30.0, max_msg_size=64 * 1024)
    await ws.prepare(request)
    state.hub.add(session.account_id, session.device_id, ws)
    try:
        async for msg in ws:
            if msg.type == WSMsgType.ERROR:
                break
            # Clients send nothing meaningful; frames are read only to notice closing.
    finally:
        state.hub.remove(session.account_id, ws)
        closing = state.hub.close_code(ws)
        state.hub.forget(ws)
        if closing is not None:
            # Closed by the hub while this loop was reading: the reply's own close would
            # otherwise win with a plain 1000.
            await ws.close(code=closing[0], message=closing[1])
    return ws
