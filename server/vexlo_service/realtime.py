"""Realtime channel: one websocket per connected device, fed with clips and notices of its account."""

import asyncio
import json
import logging

from aiohttp import WSMsgType, web

from .errors import ApiError
from .sessions import session_from_token

log = logging.getLogger("vexlo.server")

SEND_TIMEOUT = 10.0


class Hub:
    def __init__(self) -> None:
        self._sockets: dict = {}  # account id -> {websocket: device id}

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

    async def publish(self, account_id: str, message: dict) -> None:
        """Sends one text frame to every device of the account; a stuck peer is dropped."""
        peers = list(self._sockets.get(account_id, {}))
        if not peers:
            return
        text = json.dumps(message, ensure_ascii=False)

        async def send(ws: web.WebSocketResponse) -> None:
            try:
                await asyncio.wait_for(ws.send_str(text), SEND_TIMEOUT)
            except Exception:
                self.remove(account_id, ws)
                await ws.close()

        await asyncio.gather(*(send(ws) for ws in peers if not ws.closed))

    async def disconnect(self, account_id: str, device_id=None) -> None:
        """Closes the sockets of one device, or of the whole account when device_id is None."""
        peers = self._sockets.get(account_id, {})
        doomed = [ws for ws, dev in peers.items() if device_id is None or dev == device_id]
        for ws in doomed:
            self.remove(account_id, ws)
            await ws.close(code=4001, message=b"device disconnected")

    async def close_all(self) -> None:
        for account_id in list(self._sockets):
            await self.disconnect(account_id)


async def websocket_handler(request: web.Request) -> web.StreamResponse:
    state = request.app["state"]
    session = session_from_token(state, request.query.get("token", ""))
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
    return ws
