"""Connection hygiene in front of aiohttp's protocol: a cap on open connections per client
address, and closing connections on which no request is being served for a while (an idle
keep-alive connection, or one whose request head trickles in byte by byte), so that idle
sockets cannot use up the process's file descriptors."""

import asyncio
import resource

from aiohttp import web
from aiohttp.web_runner import BaseSite


class ConnectionGuard:
    """Protocol factory wrapping aiohttp's own."""

    def __init__(self, factory, idle_timeout: float, per_address: int, cap_addresses: bool) -> None:
        self._factory = factory
        self.idle_timeout = idle_timeout
        self._per_address = per_address
        # Behind a reverse proxy every connection comes from the proxy: it limits them itself.
        self._cap_addresses = cap_addresses
        self._open: dict = {}

    def __call__(self) -> "GuardedProtocol":
        return GuardedProtocol(self, self._factory())

    def open_from(self, address: str) -> int:
        return self._open.get(address, 0)

    def admit(self, address: str) -> bool:
        if self._cap_addresses and self._open.get(address, 0) >= self._per_address:
            return False
        self._open[address] = self._open.get(address, 0) + 1
        return True

    def release(self, address: str) -> None:
        left = self._open.get(address, 0) - 1
        if left > 0:
            self._open[address] = left
        else:
            self._open.pop(address, None)


class GuardedProtocol(asyncio.Protocol):
    def __init__(self, guard: ConnectionGuard, inner) -> None:
        self._guard = guard
        self._inner = inner
        self._transport = None
        self._address = None
        self._busy = 0
        self._quiet_since = 0.0
        self._timer = None
        self._loop = asyncio.get_running_loop()

    def connection_made(self, transport) -> None:
        self._transport = transport
        peer = transport.get_extra_info("peername")
        address = str(peer[0]) if peer else ""
        if not self._guard.admit(address):
            transport.abort()
            return
        self._address = address
        self._quiet_since = self._loop.time()
        self._inner.connection_made(transport)
        self._schedule(self._guard.idle_timeout)

    def data_received(self, data: bytes) -> None:
        if self._address is not None:
            self._inner.data_received(data)

    def eof_received(self):
        if self._address is not None:
            return self._inner.eof_received()
        return None

    def connection_lost(self, exc) -> None:
        if self._timer is not None:
            self._timer.cancel()
            self._timer = None
        if self._address is None:
            return
        self._guard.release(self._address)
        self._address = None
        self._inner.connection_lost(exc)

    def pause_writing(self) -> None:
        self._inner.pause_writing()

    def resume_writing(self) -> None:
        self._inner.resume_writing()

    # A request is being served from its handler's start to its end (a websocket: its lifetime).
    def begin(self) -> None:
        self._busy += 1

    def end(self) -> None:
        self._busy -= 1
        self._quiet_since = self._loop.time()

    def _schedule(self, delay: float) -> None:
        self._timer = self._loop.call_later(max(delay, 0.01), self._check)

    def _check(self) -> None:
        self._timer = None
        if self._address is None or self._transport.is_closing():
            return
        now = self._loop.time()
        if self._busy or self._transport.get_write_buffer_size() > 0:
            self._quiet_since = now
        left = self._quiet_since + self._guard.idle_timeout - now
        if left <= 0:
            self._transport.close()
            return
        self._schedule(left)


@web.middleware
async def busy_middleware(request: web.Request, handler):
    transport = request.transport
    guard = transport.get_protocol() if transport is not None else None
    if not isinstance(guard, GuardedProtocol):
        return await handler(request)
    guard.begin()
    try:
        return await handler(request)
    finally:
        guard.end()


class GuardedSite(BaseSite):
    """Serves the runner on a bound socket through a ConnectionGuard."""

    def __init__(self, runner: web.AppRunner, sock, guard_of, *, shutdown_timeout: float,
                 backlog: int = 128) -> None:
        super().__init__(runner, shutdown_timeout=shutdown_timeout, backlog=backlog)
        self._sock = sock
        self._guard_of = guard_of
        self.guard = None
        host, port = sock.getsockname()[:2]
        self._url = f"http://{host}:{port}"

    @property
    def name(self) -> str:
        return self._url

    async def start(self) -> None:
        await super().start()
        self.guard = self._guard_of(self._runner.server)
        self._server = await asyncio.get_running_loop().create_server(
            self.guard, sock=self._sock, backlog=self._backlog)


def raise_file_limit() -> int:
    """Lifts the soft limit of open files to the hard one; returns the limit in force."""
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    if hard == resource.RLIM_INFINITY or hard > soft:
        target = 1 << 20 if hard == resource.RLIM_INFINITY else hard
        try:
            resource.setrlimit(resource.RLIMIT_NOFILE, (target, hard))
            soft = target
        except (ValueError, OSError):
            pass
    return soft
