"""Storage engines behind one small asynchronous interface: SQLite (embedded, one process) and
PostgreSQL (shared by several processes, with LISTEN/NOTIFY for the realtime fan-out).

Statements are written once with `?` placeholders; the PostgreSQL engine numbers them. Rows of
both engines are read by column name or position.
"""

import contextlib
import os
import re
import sqlite3
from typing import Awaitable, Callable

from . import schema


class SqliteDatabase:
    """One connection for the whole event loop. Its calls never suspend, so a transaction whose
    body awaits only this database runs without other handlers interleaving."""

    engine = "sqlite"

    def __init__(self, path: str) -> None:
        # Created private first: SQLite gives its journal files the database file's mode.
        os.close(os.open(path, os.O_WRONLY | os.O_CREAT, 0o600))
        self.path = path
        self.conn = sqlite3.connect(path, isolation_level=None)
        self.conn.row_factory = sqlite3.Row
        self.conn.execute("PRAGMA journal_mode=WAL")
        self.conn.execute("PRAGMA foreign_keys=ON")
        self.conn.execute("PRAGMA synchronous=NORMAL")
        self.conn.execute("PRAGMA busy_timeout=5000")

    async def migrate(self) -> int:
        self.conn.execute("BEGIN IMMEDIATE")
        try:
            for sql in schema.pending(self.engine, self._current_version()):
                for statement in schema.statements(sql):
                    self.conn.execute(statement)
        except BaseException:
            self.conn.execute("ROLLBACK")
            raise
        self.conn.execute("COMMIT")
        return self._current_version()

    def _current_version(self) -> int:
        has = self.conn.execute("SELECT name FROM sqlite_master WHERE type = 'table' AND "
                                "name = 'schema_version'").fetchone()
        if has is None:
            return 0
        row = self.conn.execute("SELECT version FROM schema_version").fetchone()
        return row[0] if row else 0

    async def close(self) -> None:
        self.conn.close()

    async def one(self, sql: str, params=()):
        return self.conn.execute(sql, params).fetchone()

    async def all(self, sql: str, params=()) -> list:
        return self.conn.execute(sql, params).fetchall()

    async def run(self, sql: str, params=()) -> int:
        return self.conn.execute(sql, params).rowcount

    @contextlib.asynccontextmanager
    async def transaction(self):
        self.conn.execute("BEGIN IMMEDIATE")
        try:
            yield self
        except BaseException:
            self.conn.execute("ROLLBACK")
            raise
        self.conn.execute("COMMIT")

    # One process holds every websocket: there is nobody to tell.
    async def listen(self, channel: str, callback: Callable[[str], Awaitable[None]]) -> None:
        pass

    async def notify(self, channel: str, payload: str) -> None:
        pass

    def listening(self) -> bool:
        return True


_PLACEHOLDER_RE = re.compile(r"\?")


def numbered(sql: str) -> str:
    """`?` placeholders as PostgreSQL's $1, $2, ... (no statement here has a literal `?`)."""
    counter = iter(range(1, 10 ** 6))
    return _PLACEHOLDER_RE.sub(lambda _: f"${next(counter)}", sql)


def _rowcount(status: str) -> int:
    try:
        return int(status.rsplit(" ", 1)[-1])
    except (ValueError, AttributeError):
        return 0


class _PgConnection:
    """Statements on one connection (inside a transaction)."""

    def __init__(self, con) -> None:
        self._con = con

    async def one(self, sql: str, params=()):
        return await self._con.fetchrow(numbered(sql), *params)

    async def all(self, sql: str, params=()) -> list:
        return await self._con.fetch(numbered(sql), *params)

    async def run(self, sql: str, params=()) -> int:
        return _rowcount(await self._con.execute(numbered(sql), *params))


class PostgresDatabase:
    """A connection pool; every process of the service may use the same database."""

    engine = "postgresql"

    def __init__(self, dsn: str, pool_size: int = 10) -> None:
        self.dsn = dsn
        self.pool_size = pool_size
        self.pool = None
        self._listener = None

    async def open(self) -> None:
        import asyncpg
        self.pool = await asyncpg.create_pool(self.dsn, min_size=1, max_size=self.pool_size)

    async def migrate(self) -> int:
        async with self.pool.acquire() as con:
            async with con.transaction():
                # Processes starting together migrate one after the other.
                await con.execute("SELECT pg_advisory_xact_lock(762315)")
                has = await con.fetchval("SELECT to_regclass('schema_version') IS NOT NULL")
                current = await con.fetchval("SELECT version FROM schema_version") if has else 0
                for sql in schema.pending(self.engine, current or 0):
                    await con.execute(sql)
                return await con.fetchval("SELECT version FROM schema_version")

    async def close(self) -> None:
        if self._listener is not None:
            with contextlib.suppress(Exception):
                await self._listener.close()
            self._listener = None
        if self.pool is not None:
            await self.pool.close()
            self.pool = None

    async def one(self, sql: str, params=()):
        return await self.pool.fetchrow(numbered(sql), *params)

    async def all(self, sql: str, params=()) -> list:
        return await self.pool.fetch(numbered(sql), *params)

    async def run(self, sql: str, params=()) -> int:
        return _rowcount(await self.pool.execute(numbered(sql), *params))

    @contextlib.asynccontextmanager
    async def transaction(self):
        async with self.pool.acquire() as con:
            async with con.transaction():
                yield _PgConnection(con)

    async def listen(self, channel: str, callback: Callable[[str], Awaitable[None]]) -> None:
        """Calls `callback(payload)` for every notification on `channel`, from any process."""
        import asyncio
        import asyncpg
        if self._listener is not None:
            with contextlib.suppress(Exception):
                self._listener.terminate()
        self._listener = await asyncpg.connect(self.dsn)
        loop = asyncio.get_running_loop()

        def on_notify(_con, _pid, _channel, payload) -> None:
            loop.create_task(callback(payload))

        await self._listener.add_listener(channel, on_notify)

    def listening(self) -> bool:
        return self._listener is not None and not self._listener.is_closed()

    async def notify(self, channel: str, payload: str) -> None:
        await self.pool.execute("SELECT pg_notify($1, $2)", channel, payload)


def open_database(config, data_dir: str):
    """The engine the configuration names: PostgreSQL with --database, else SQLite in DIR."""
    if config.database_url:
        return PostgresDatabase(config.database_url, config.database_pool)
    return SqliteDatabase(os.path.join(data_dir, "vexlo.sqlite3"))

