"""Limits on guessing: sign-in failures, wrong codes and mailed codes are counted per account
(the e-mail address as typed, so unknown accounts behave like known ones) and per client address.
The first few within a window are free; after that each further one must wait, twice as long as
the one before. Counters live in the database, so every process of the service shares them."""

import ipaddress
import math

from aiohttp import web

from .errors import ApiError

LOGIN = "login"  # failed sign-ins
CODE = "code"    # wrong e-mailed codes
MAIL = "mail"    # password-reset requests
REGISTER = "register"  # registration codes sent; apart from MAIL, whose count must not show
                       # whether an address registered recently


def client_address(request: web.Request, trust_forwarded_for: bool) -> str:
    """The client's address; IPv6 clients count per /64, which one subscriber usually holds."""
    text = request.remote or ""
    if trust_forwarded_for:
        forwarded = request.headers.get("X-Forwarded-For", "")
        if forwarded.strip():
            text = forwarded.split(",")[-1].strip()
    try:
        addr = ipaddress.ip_address(text)
    except ValueError:
        return text[:64]
    if addr.version == 4:
        return str(addr)
    if addr.ipv4_mapped is not None:
        return str(addr.ipv4_mapped)
    return str(ipaddress.ip_network(f"{addr}/64", strict=False))


class Throttle:
    def __init__(self, state) -> None:
        self._state = state

    def _subjects(self, request: web.Request, email: str) -> list:
        cfg = self._state.config
        return [("account:" + email, cfg.throttle_account),
                ("address:" + client_address(request, cfg.trust_forwarded_for),
                 cfg.throttle_address)]

    async def check(self, scope: str, request: web.Request, email: str) -> None:
        """429 while the account or the address has to wait."""
        now = self._state.now()
        wait = 0.0
        for subject, _ in self._subjects(request, email):
            row = await self._state.db.one(
                "SELECT blocked_until FROM throttle WHERE scope = ? AND subject = ?",
                (scope, subject))
            if row is not None:
                wait = max(wait, row["blocked_until"] - now)
        if wait > 0:
            seconds = max(1, math.ceil(wait))
            raise ApiError(429, f"Слишком много попыток. Повторите через {seconds} с",
                           headers={"Retry-After": str(seconds)})

    async def record(self, scope: str, request: web.Request, email: str) -> None:
        cfg = self._state.config
        now = self._state.now()
        async with self._state.db.transaction() as db:
            for subject, free in self._subjects(request, email):
                row = await db.one("SELECT events, last_at FROM throttle "
                                   "WHERE scope = ? AND subject = ?", (scope, subject))
                fresh = row is None or now - row["last_at"] > cfg.throttle_window
                events = 1 if fresh else row["events"] + 1
                blocked = 0.0
                if events >= free:
                    blocked = now + min(cfg.throttle_max_delay,
                                        cfg.throttle_delay * 2.0 ** min(events - free, 60))
                await db.run(
                    "INSERT INTO throttle (scope, subject, events, last_at, blocked_until) "
                    "VALUES (?, ?, ?, ?, ?) ON CONFLICT (scope, subject) DO UPDATE SET "
                    "events = excluded.events, last_at = excluded.last_at, "
                    "blocked_until = excluded.blocked_until",
                    (scope, subject, events, now, blocked))

    async def forget_account(self, scope: str, email: str) -> None:
        """A success: the account's own counter starts again (the address keeps its count)."""
        await self._state.db.run("DELETE FROM throttle WHERE scope = ? AND subject = ?",
                                 (scope, "account:" + email))

    async def sweep(self) -> None:
        now = self._state.now()
        await self._state.db.run("DELETE FROM throttle WHERE last_at < ? AND blocked_until < ?",
                                 (now - self._state.config.throttle_window, now))
