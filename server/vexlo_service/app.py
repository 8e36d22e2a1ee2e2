"""Application assembly, the periodic retention sweep and serving on a socket."""

import asyncio
import contextlib
import logging
import signal
import socket
import sys
from typing import Optional

from aiohttp import web
from aiohttp.abc import AbstractAccessLogger

from . import account, auth, clips, files, testhooks, uploads
from .config import Config
from .connections import ConnectionGuard, GuardedSite, busy_middleware, raise_file_limit
from .errors import error_middleware
from .realtime import websocket_handler
from .state import ServiceState
from .sweeper import sweep_forever

log = logging.getLogger("vexlo.server")


class AccessLogger(AbstractAccessLogger):
    """Logs the path without its query: the websocket's query carries the session token."""

    def log(self, request, response, time):
        self.logger.info("%s %s %s %.1fms", request.method, request.path, response.status,
                         time * 1000)


async def _start_background(app: web.Application) -> None:
    await app["state"].open()
    app["sweeper"] = asyncio.get_running_loop().create_task(sweep_forever(app["state"]))


async def _stop_background(app: web.Application) -> None:
    app["sweeper"].cancel()
    with contextlib.suppress(asyncio.CancelledError):
        await app["sweeper"]
    await app["state"].hub.stop()


async def _close_state(app: web.Application) -> None:
    await app["state"].close()


def create_app(config: Config) -> web.Application:
    middlewares = [busy_middleware, error_middleware]
    if config.test_hooks:
        middlewares.append(testhooks.fail_middleware)
    state = ServiceState(config)
    app = web.Application(middlewares=middlewares, client_max_size=state.body_limit)
    app["state"] = state
    auth.add_routes(app)
    clips.add_routes(app)
    uploads.add_routes(app)
    files.add_routes(app)
    account.add_routes(app)
    app.router.add_get("/v1/ws", websocket_handler)
    if config.test_hooks:
        testhooks.add_routes(app)
    app.on_startup.append(_start_background)
    app.on_shutdown.append(_stop_background)
    app.on_cleanup.append(_close_state)
    return app


async def start(config: Config, shutdown_timeout: float = 10.0) -> tuple:
    """Starts listening; returns (runner, base URL).

    `shutdown_timeout` bounds how long stopping waits for requests still running.
    """
    app = create_app(config)
    runner = web.AppRunner(app, access_log_class=AccessLogger,
                           access_log=log if config.access_log else None,
                           keepalive_timeout=config.idle_timeout)
    try:
        await runner.setup()
    except BaseException:
        await runner.cleanup()
        raise
    family = socket.AF_INET6 if ":" in config.host else socket.AF_INET
    sock = socket.socket(family, socket.SOCK_STREAM)
    sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    sock.bind((config.host, config.port))
    sock.listen(128)
    sock.setblocking(False)
    site = GuardedSite(runner, sock, lambda factory: ConnectionGuard(
        factory, config.idle_timeout, config.connections_per_address,
        cap_addresses=not config.trust_forwarded_for), shutdown_timeout=shutdown_timeout)
    await site.start()
    app["state"].site = site
    host, port = sock.getsockname()[:2]
    shown = f"[{host}]" if family == socket.AF_INET6 else host
    return runner, f"http://{shown}:{port}"


async def serve(config: Config, ready_out=None) -> None:
    runner, url = await start(config)
    out = ready_out or sys.stdout
    out.write(url + "\n")
    out.flush()
    stop = asyncio.Event()
    loop = asyncio.get_running_loop()
    for sig in (signal.SIGINT, signal.SIGTERM):
        with contextlib.suppress(NotImplementedError):
            loop.add_signal_handler(sig, stop.set)
    try:
        await stop.wait()
    finally:
        await runner.cleanup()


def main(argv: Optional[list] = None) -> int:
    from .config import parse_args
    config = parse_args(argv)
    raise_file_limit()
    logging.basicConfig(level=logging.INFO, stream=sys.stderr,
                        format="%(asctime)s %(levelname)s %(message)s")
    asyncio.run(serve(config))
    return 0
