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
    """The client's address; IPv6 clients count per /64, which one subscriber usually holds.

    Behind a reverse proxy every connection comes from the proxy: its X-Forwarded-For (the last
    entry, the one the proxy added) names the client. It is believed from a proxy on this
    machine (a loopback peer), and from any peer with --trust-forwarded-for.
    """
    text = request.remote or ""
    forwarded = request.headers.get("X-Forwarded-For", "")
    if forwarded.strip() and (trust_forwarded_for or _is_loopback(text)):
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


def _is_loopback(text: str) -> bool:
    try:
        return ipaddress.ip_address(text).is_loopback
    except ValueError:
        return False


class Throttle:
    def __init__(self, state) -> None:
        self._state = state

    def _subjects(self, request: web.Request, email: str) -> list:
        cfg = self._state.config
        return [("account:" + email, cfg.throttle_account),
                ("address:" + client_address(request, cfg.trust_forwarded_for),
                 cfg.throttle_address)]

    async def attempt(self, scope: str, request: web.Request, email: str) -> None:
        """Counts one attempt for the account and the address, or refuses it with 429 while
        either has to wait. Counted before the attempt is judged, under the counters' row
        locks, so that a burst of parallel guesses cannot all slip through before the first
        failure is recorded; a success gives its count back (succeeded)."""
        cfg = self._state.config
        now = self._state.now()
        wait = 0.0
        async with self._state.db.transaction() as db:
            rows = []
            for subject, free in self._subjects(request, email):
                await db.run("INSERT INTO throttle (scope, subject, events, last_at, "
                             "blocked_until) VALUES (?, ?, 0, 0, 0) ON CONFLICT DO NOTHING",
                             (scope, subject))
                # A no-op write takes the row lock: parallel attempts are judged in turn.
                await db.run("UPDATE throttle SET events = events WHERE scope = ? AND "
                             "subject = ?", (scope, subject))
                row = await db.one("SELECT events, last_at, blocked_until FROM throttle "
                                   "WHERE scope = ? AND subject = ?", (scope, subject))
                wait = max(wait, row["blocked_until"] - now)
                rows.append((subject, free, row))
            if wait <= 0:
                for subject, free, row in rows:
                    fresh = now - row["last_at"] > cfg.throttle_window
                    events = 1 if fresh else row["events"] + 1
                    await db.run("UPDATE throttle SET events = ?, last_at = ?, "
                                 "blocked_until = ? WHERE scope = ? AND subject = ?",
                                 (events, now, self._blocked_until(now, events, free), scope,
                                  subject))
        if wait > 0:
            seconds = max(1, math.ceil(wait))
            raise ApiError(429, f"Слишком много попыток. Повторите через {seconds} с",
                           headers={"Retry-After": str(seconds)})

    def _blocked_until(self, now: float, events: int, free: int) -> float:
        cfg = self._state.config
        if events < free:
            return 0.0
        return now + min(cfg.throttle_max_delay,
                         cfg.throttle_delay * 2.0 ** min(events - free, 60))

    async def succeeded(self, scope: str, request: web.Request, email: str) -> None:
        """The attempt was right: the account's counter starts again and the address gets its
        count back."""
        subjects = self._subjects(request, email)
        async with self._state.db.transaction() as db:
            await db.run("DELETE FROM throttle WHERE scope = ? AND subject = ?",
                         (scope, subjects[0][0]))
            subject, free = subjects[1]
            row = await db.one("SELECT events, last_at FROM throttle WHERE scope = ? AND "
                               "subject = ?", (scope, subject))
            if row is not None and row["events"] > 0:
                events = row["events"] - 1
                await db.run("UPDATE throttle SET events = ?, blocked_until = ? WHERE "
                             "scope = ? AND subject = ?",
                             (events, self._blocked_until(row["last_at"], events, free)
                              if events >= free else 0.0, scope, subject))

    async def sweep(self) -> None:
        now = self._state.now()
        await self._state.db.run("DELETE FROM throttle WHERE last_at < ? AND blocked_until < ?",
                                 (now - self._state.config.throttle_window, now))
